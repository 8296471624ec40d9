#pragma once
// A callback handle: a script function kept by a native object (an "onload", the frame
// callback) and called later with the owner's script-self object as this. The function
// stays protected while the handle holds it.
#include <JavaScriptCore/JavaScript.h>

#include <utility>

#include "brenn/JSWrapper/JSInterface/JSC/JSCHolders.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSObjBaseJSC.h"

namespace omsa {

class JsObjHandleJSC {
public:
    JsObjHandleJSC() = default;
    // Releases the function when the thread has a current context.
    ~JsObjHandleJSC() = default;
    JsObjHandleJSC(const JsObjHandleJSC&) = delete;
    JsObjHandleJSC& operator=(const JsObjHandleJSC&) = delete;

    // Holds value (protected, whatever it is) with owner as the this of later calls. The
    // integer is not used.
    void set(int id, JSObjBaseJSC* owner, JSValueRef value);
    // Releases the function when the thread has a current context; otherwise nothing
    // changes. The owner stays.
    void Reset() {
        if (m_kFunction.release()) m_pCallable = nullptr;
    }
    // No owner or no function.
    bool Empty() const { return !m_pOwner || !m_kFunction; }
    // There is an owner and the value is a function.
    bool IsFunction() const;

    // Calls the function with the arguments converted to script values. False when
    // nothing was called (no owner, not a function); true otherwise, also when the call
    // threw (the exception is reported, the last result is then null).
    template <class... A>
    bool Call(A&&... args);

    JSValueRef getLastResult() const { return m_pResult; }
    JSValueRef getFunction() const { return m_kFunction.get(); }
    JSObjBaseJSC* getOwner() const { return m_pOwner; }

    // A script string converted through the string pool (valid until the pool is rewound)
    // into out; false, with out unchanged, for anything else.
    static bool tryGetStr(JSValueRef value, char** out);

private:
    JSObjectRef functionObject() const;

    JSObjBaseJSC* m_pOwner = nullptr;
    JSProtectedValue m_kFunction;
    // The held value as a function object, found once when it is set (a value stays a
    // function or not for its whole life), so that a call is one call into the engine.
    JSObjectRef m_pCallable = nullptr;
    JSValueRef m_pResult = nullptr;
};

template <class... A>
bool JsObjHandleJSC::Call(A&&... args) {
    if (!m_pOwner) return false;
    JSObjectRef function = functionObject();
    if (!function) return false;
    m_pResult = m_pOwner->callJsFuncObject(function, std::forward<A>(args)...);
    return true;
}

}  // namespace omsa
