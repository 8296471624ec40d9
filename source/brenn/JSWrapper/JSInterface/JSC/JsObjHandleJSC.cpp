#include "brenn/JSWrapper/JSInterface/JSC/JsObjHandleJSC.h"

namespace omsa {

void JsObjHandleJSC::set(int, JSObjBaseJSC* owner, JSValueRef value) {
    m_kFunction.set(value);
    m_pOwner = owner;
}

JSObjectRef JsObjHandleJSC::functionObject() const {
    JSContextRef ctx = __TlsData::GetCurContext();
    JSValueRef value = m_kFunction.get();
    if (!ctx || !value || !JSValueIsObject(ctx, value)) return nullptr;
    JSObjectRef object = JSValueToObject(ctx, value, nullptr);
    return object && JSObjectIsFunction(ctx, object) ? object : nullptr;
}

bool JsObjHandleJSC::IsFunction() const { return m_pOwner && functionObject(); }

bool JsObjHandleJSC::tryGetStr(JSValueRef value, char** out) {
    JSContextRef ctx = __TlsData::GetCurContext();
    if (!ctx || !value || !out || !JSValueIsString(ctx, value)) return false;
    char* text = JsCharToC(value);
    if (!text) return false;
    *out = text;
    return true;
}

}  // namespace omsa
