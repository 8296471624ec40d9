#pragma once
// The registry of the global functions: each native free function is wrapped in its
// callback (JSCFunction), bound as a read-only, undeletable property of the current
// context's global object, and found again by its function object when a script calls
// it. Script thread only; reset() at the end of every script thread drops every
// callback, after which the old function objects throw when called.
#include <JavaScriptCore/JavaScript.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "brenn/JSWrapper/JSInterface/JSC/JSCAssert.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCConvert.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCFunction.h"

namespace omsa {

class JSCGlobal {
public:
    // Created on first use, destroyed at process exit.
    static JSCGlobal* getInstance();
    ~JSCGlobal() { reset(); }
    JSCGlobal(const JSCGlobal&) = delete;
    JSCGlobal& operator=(const JSCGlobal&) = delete;

    // Binds the free function under name on the global object.
    template <class F>
    void addFunction(const std::string& name, F function) {
        JSC_ASSERT_MSG(!name.empty(), "!name.empty()");
        bindFunction(name, std::make_unique<JSCFunction<F>>(function));
    }
    // Stores a constant under name on the global object, read-only and undeletable.
    template <class T>
    void addProperty(const std::string& name, T value) {
        JSC_ASSERT_MSG(!name.empty(), "!name.empty()");
        setGlobal(name, toJsValue(value));
    }

    // The native callback of every function object of the registry.
    static JSValueRef JSObjectCallAsFunctionCallback(JSContextRef ctx, JSObjectRef function, JSObjectRef thisObject,
                                                     size_t argumentCount, const JSValueRef arguments[],
                                                     JSValueRef* exception);
    // Deletes every callback.
    void reset() { m_mapFunctions.clear(); }

private:
    JSCGlobal() = default;
    void bindFunction(const std::string& name, std::unique_ptr<IJSCFunction> callback);
    static void setGlobal(const std::string& name, JSValueRef value);

    // Function object (its identity) -> its callback.
    std::unordered_map<uint64_t, std::unique_ptr<IJSCFunction>> m_mapFunctions;
};

}  // namespace omsa
