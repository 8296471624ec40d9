#include "brenn/JSWrapper/JSInterface/JSC/JSCThrow.h"

#include "brenn/JSWrapper/JSInterface/JSC/JSCHolders.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCTlsData.h"

namespace omsa {

constinit thread_local JSValueRef* __JsThrow::s_tls_pCallSlot = nullptr;

void __JsThrow::Throw(JSValueRef* exception, const char* message) {
    if (!exception) return;
    JSContextRef ctx = __TlsData::GetCurContext();
    if (!ctx) return;
    JSStringHolder text(message ? message : "unknown error");
    *exception = JSValueMakeString(ctx, text.get());
}

JSValueRef* __JsThrow::GetInstance() {
    static JSValueRef* s_pSlot = nullptr;
    return s_pSlot;
}

}  // namespace omsa
