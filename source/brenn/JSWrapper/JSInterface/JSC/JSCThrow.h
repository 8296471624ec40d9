#pragma once
// Raising script exceptions from native callbacks. The exception is a plain script string
// with the message (no error object, no line or column).
#include <JavaScriptCore/JavaScript.h>

#include <string>

namespace omsa {

class __JsThrow {
public:
    // Stores a script string of message ("unknown error" for null) into the callback's
    // exception slot; without a slot nothing happens.
    static void Throw(JSValueRef* exception, const char* message);
    // Stores an Error object with the message: the engine gives it the file and line of
    // the script that made the call, which its report then names. For calls a script got
    // wrong (too few arguments), where that line is what the developer needs.
    static void ThrowAtCaller(JSValueRef* exception, const std::string& message);
    // "the call NAME takes K arguments" / "takes 1 or 3 arguments", for such messages;
    // counts lists the argument counts the call takes, in increasing order.
    static std::string DescribeCounts(const char* what, const int* counts, size_t n, size_t given);
    // The native side of the binding name could not allocate what the call needed: one
    // log line, and the call throws "out of memory". Every entry from the script engine
    // into the bindings catches std::bad_alloc with it, since an exception must not
    // unwind through the engine's C frames.
    static void OutOfMemory(JSValueRef* exception, const char* name);
    // A process-wide exception slot that nothing ever fills: a Throw through it does
    // nothing.
    static JSValueRef* GetInstance();

    // The exception slot of the bound method that runs on this thread, so that a method
    // can make its script call throw: Throw(CurrentCallSlot(), text). Null outside a
    // method call (getters and setters have none), where such a Throw does nothing.
    static JSValueRef* CurrentCallSlot() { return s_tls_pCallSlot; }

    // Makes slot the current call's exception slot for the scope's life; the binding
    // opens one around every method call. Scopes nest.
    class CallScope {
    public:
        explicit CallScope(JSValueRef* slot) : m_pPrevious(s_tls_pCallSlot) { s_tls_pCallSlot = slot; }
        ~CallScope() { s_tls_pCallSlot = m_pPrevious; }
        CallScope(const CallScope&) = delete;
        CallScope& operator=(const CallScope&) = delete;

    private:
        JSValueRef* m_pPrevious;
    };

private:
    static constinit thread_local JSValueRef* s_tls_pCallSlot;
};

}  // namespace omsa
