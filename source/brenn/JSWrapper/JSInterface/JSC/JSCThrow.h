#pragma once
// Raising script exceptions from native callbacks. The exception is a plain script string
// with the message (no error object, no line or column).
#include <JavaScriptCore/JavaScript.h>

namespace omsa {

class __JsThrow {
public:
    // Stores a script string of message ("unknown error" for null) into the callback's
    // exception slot; without a slot nothing happens.
    static void Throw(JSValueRef* exception, const char* message);
    // A process-wide exception slot that nothing ever fills: a Throw through it does
    // nothing.
    static JSValueRef* GetInstance();
};

}  // namespace omsa
