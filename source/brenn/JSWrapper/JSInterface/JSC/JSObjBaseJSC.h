#pragma once
// The root of every native object that a script sees. It holds the object's script-self
// object: the wrapper made by its class binding (weak: the wrapper owns the native object,
// not the other way round), or a plain script object of its own made by createJSObj
// (strong: protected until the native object dies). The script-self object is the this of
// every script callback the object makes.
#include <JavaScriptCore/JavaScript.h>

#include <utility>

#include "brenn/JSWrapper/JSInterface/JSC/JSCConvert.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCRun.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCTlsData.h"

class JSObjBaseJSC {
public:
    JSObjBaseJSC() = default;
    virtual ~JSObjBaseJSC();
    JSObjBaseJSC(const JSObjBaseJSC&) = delete;
    JSObjBaseJSC& operator=(const JSObjBaseJSC&) = delete;

    // Makes a plain script object in the current context as the script-self object and
    // protects it for the life of this native object.
    void createJSObj();

    JSObjectRef getJsThis() const { return m_pJsThis; }
    bool isWeakJsThis() const { return m_bWeak; }
    // The class binding stores the wrapper here; it stays unprotected.
    void setJsThis(JSObjectRef wrapper) { m_pJsThis = wrapper; }

    // Calls func with the script-self object as this and the arguments converted to script
    // values in order. An exception is reported (OutputException) and gives null; it is
    // not passed on.
    template <class... A>
    JSValueRef callJsFunc(JSValueRef func, A&&... args);
    // The same for a value already known to be a function object: one call into the
    // engine besides the conversions.
    template <class... A>
    JSValueRef callJsFuncObject(JSObjectRef function, A&&... args);

    // Kept for the callers that pair them; they have no effect.
    void retainThis() {}
    void releaseThis() {}

private:
    JSValueRef callConverted(JSValueRef func, size_t argc, const JSValueRef* argv);
    JSValueRef callObject(JSObjectRef function, size_t argc, const JSValueRef* argv);

    JSObjectRef m_pJsThis = nullptr;
    bool m_bWeak = true;
};

template <class... A>
JSValueRef JSObjBaseJSC::callJsFunc(JSValueRef func, A&&... args) {
    if constexpr (sizeof...(A) == 0) {
        return callConverted(func, 0, nullptr);
    } else {
        // A braced list converts left to right.
        const JSValueRef argv[] = {omsa::toJsValue(std::forward<A>(args))...};
        return callConverted(func, sizeof...(A), argv);
    }
}

template <class... A>
JSValueRef JSObjBaseJSC::callJsFuncObject(JSObjectRef function, A&&... args) {
    if constexpr (sizeof...(A) == 0) {
        return callObject(function, 0, nullptr);
    } else {
        const JSValueRef argv[] = {omsa::toJsValue(std::forward<A>(args))...};
        return callObject(function, sizeof...(A), argv);
    }
}

namespace omsa {

// The size report that script-visible classes make when they are created; the engine
// has no use for it, so it does nothing.
void AdjustAmountOfExternalAllocatedMemory(int bytes);

// The value's property name when the value is an object and that property is neither
// null nor undefined; otherwise the value itself.
JSValueRef getNativeObj(JSValueRef value, const char* name);

}  // namespace omsa
