/*
 * Supplies the defaults behind both entry points of a callback: a subclass overrides the one
 * matching its kind, and calling the other aborts the process.
 */
#include "brenn/JSWrapper/JSInterface/JSC/JSCCallback.h"

namespace omsa {

JSValueRef IJSCCallback::call(JSContextRef, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
    jscAssertFail("false", "IJSCCallback::call", __FILE__, __LINE__, "a constructor overload called as a method");
}

JSObjectRef IJSCCallback::constructor(JSContextRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
    jscAssertFail("false", "IJSCCallback::constructor", __FILE__, __LINE__, "a method called as a constructor");
}

}  // namespace omsa
