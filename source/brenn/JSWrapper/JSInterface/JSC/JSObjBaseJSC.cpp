/*
 * Manages the script-self object and makes callbacks with it as this. Both call templates end in
 * callObject, callJsFunc by way of callConverted, which first turns the value into an object.
 * Everything depends on the calling thread's current context: without one, calls give null and
 * nothing is created or unprotected.
 */
#include "brenn/JSWrapper/JSInterface/JSC/JSObjBaseJSC.h"

#include "brenn/JSWrapper/JSInterface/JSC/JSCTypedArrayEJ.h"

using omsa::__JSRun;
using omsa::__TlsData;

JSObjBaseJSC::~JSObjBaseJSC() {
    // A weak wrapper was never protected here, so unprotecting it would unbalance the engine's
    // count.
    if (m_bWeak || !m_pJsThis) return;
    if (JSContextRef ctx = __TlsData::GetCurContext()) JSValueUnprotect(ctx, m_pJsThis);
}

void JSObjBaseJSC::createJSObj() {
    JSContextRef ctx = __TlsData::GetCurContext();
    if (!ctx) return;
    // A repeated call releases the object made earlier; a wrapper from the binding is merely
    // replaced.
    if (!m_bWeak && m_pJsThis) JSValueUnprotect(ctx, m_pJsThis);
    m_pJsThis = JSObjectMake(ctx, nullptr, nullptr);
    JSValueProtect(ctx, m_pJsThis);
    m_bWeak = false;
}

JSValueRef JSObjBaseJSC::callConverted(JSValueRef func, size_t argc, const JSValueRef* argv) {
    JSContextRef ctx = __TlsData::GetCurContext();
    if (!ctx || !func) return nullptr;
    JSValueRef exception = nullptr;
    // Null and undefined cannot become objects, so the engine throws and the error is reported.
    JSObjectRef function = JSValueToObject(ctx, func, &exception);
    if (exception || !function) {
        __JSRun::OutputException(exception);
        return nullptr;
    }
    return callObject(function, argc, argv);
}

JSValueRef JSObjBaseJSC::callObject(JSObjectRef function, size_t argc, const JSValueRef* argv) {
    JSContextRef ctx = __TlsData::GetCurContext();
    if (!ctx || !function) return nullptr;
    JSValueRef exception = nullptr;
    JSValueRef result = JSObjectCallAsFunction(ctx, function, m_pJsThis, argc, argv, &exception);
    if (exception) {
        __JSRun::OutputException(exception);
        return nullptr;
    }
    return result;
}

namespace omsa {

void AdjustAmountOfExternalAllocatedMemory(int) {}

JSValueRef getNativeObj(JSValueRef value, const char* name) {
    JSContextRef ctx = __TlsData::GetCurContext();
    if (!ctx || !value || !name || !JSValueIsObject(ctx, value)) return value;
    JSValueRef property = GetPropertyNamed(ctx, JSValueToObject(ctx, value, nullptr), name);
    // An object whose property is null or absent stands for itself.
    if (!property || JSValueIsUndefined(ctx, property) || JSValueIsNull(ctx, property)) return value;
    return property;
}

}  // namespace omsa
