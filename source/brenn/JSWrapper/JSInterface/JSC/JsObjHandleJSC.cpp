/*
 * Keeps a script value and decides at set time whether it can be called, so that Call and
 * IsFunction need just the cached pointer and a current context.
 */
#include "brenn/JSWrapper/JSInterface/JSC/JsObjHandleJSC.h"

namespace omsa {

void JsObjHandleJSC::set(int, JSObjBaseJSC* owner, JSValueRef value) {
    m_kFunction.set(value);
    // Cleared before the early returns, so replacing a function with a non-function leaves no old
    // callable behind.
    m_pCallable = nullptr;
    m_pOwner = owner;
    JSContextRef ctx = __TlsData::GetCurContext();
    value = m_kFunction.get();
    if (!ctx || !value || !JSValueIsObject(ctx, value)) return;
    JSObjectRef object = JSValueToObject(ctx, value, nullptr);
    if (object && JSObjectIsFunction(ctx, object)) m_pCallable = object;
}

JSObjectRef JsObjHandleJSC::functionObject() const {
    // Only called with the thread's context current: the function is kept by it.
    return __TlsData::GetCurContext() ? m_pCallable : nullptr;
}

bool JsObjHandleJSC::IsFunction() const { return m_pOwner && functionObject(); }

bool JsObjHandleJSC::tryGetStr(JSValueRef value, char** out) {
    JSContextRef ctx = __TlsData::GetCurContext();
    // Numbers and objects are refused, not converted to text.
    if (!ctx || !value || !out || !JSValueIsString(ctx, value)) return false;
    char* text = JsCharToC(value);
    if (!text) return false;
    *out = text;
    return true;
}

}  // namespace omsa
