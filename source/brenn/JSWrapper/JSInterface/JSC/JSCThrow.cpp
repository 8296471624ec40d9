#include "brenn/JSWrapper/JSInterface/JSC/JSCThrow.h"

#include "brenn/JSWrapper/JSInterface/JSC/JSCHolders.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCTlsData.h"
#include "common/util/Log.h"

namespace omsa {

constinit thread_local JSValueRef* __JsThrow::s_tls_pCallSlot = nullptr;

void __JsThrow::Throw(JSValueRef* exception, const char* message) {
    if (!exception) return;
    JSContextRef ctx = __TlsData::GetCurContext();
    if (!ctx) return;
    JSStringHolder text(message ? message : "unknown error");
    *exception = JSValueMakeString(ctx, text.get());
}

void __JsThrow::OutOfMemory(JSValueRef* exception, const char* name) {
    LOGE("%s: out of memory; the call throws an error", name != nullptr ? name : "a native function");
    Throw(exception, "out of memory");
}

JSValueRef* __JsThrow::GetInstance() {
    static JSValueRef* s_pSlot = nullptr;
    return s_pSlot;
}

}  // namespace omsa
