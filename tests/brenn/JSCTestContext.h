#pragma once
// A script context for binding tests: made current on the test's thread for the test's
// life; at the end every class binding exported in it is reset, the thread's context is
// cleared and the context released (which finalises the remaining wrappers).
#include <JavaScriptCore/JavaScript.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unordered_map>

#include "brenn/JSWrapper/JSInterface/JSC/JSCFunction.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCHolders.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCTlsData.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSClassMgr.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsStrBuff.h"

// Exported by the engine library for tests: a full, synchronous collection.
extern "C" JS_EXPORT void JSSynchronousGarbageCollectForDebugging(JSContextRef ctx);

namespace omsa::test {

class JSCContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_ctx = JSGlobalContextCreate(nullptr);
        __TlsData::SetCurContext(m_ctx);
        resetJsStrBuf();
    }

    void TearDown() override {
        m_functions.clear();
        JSClassMgr::resetAllRegisteredClasses();
        __TlsData::SetCurContext(nullptr);
        JSGlobalContextRelease(m_ctx);
        m_ctx = nullptr;
        resetJsStrBuf();
    }

    // Evaluates src; an exception is returned through exception (or fails the test when
    // none is expected).
    JSValueRef eval(const std::string& src, JSValueRef* exception = nullptr) {
        JSStringHolder script(src.c_str());
        JSValueRef thrown = nullptr;
        JSValueRef result = JSEvaluateScript(m_ctx, script.get(), nullptr, nullptr, 1, &thrown);
        if (exception) {
            *exception = thrown;
        } else if (thrown) {
            ADD_FAILURE() << "script threw: " << text(thrown) << "\n  in: " << src;
        }
        return result;
    }

    std::string text(JSValueRef value) {
        if (!value) return "<null>";
        JSStringHolder str(JSValueToStringCopy(m_ctx, value, nullptr));
        if (!str) return "<no text>";
        std::string out(JSStringGetMaximumUTF8CStringSize(str.get()), '\0');
        out.resize(JSStringGetUTF8CString(str.get(), out.data(), out.size()) - 1);
        return out;
    }

    std::string evalString(const std::string& src) { return text(eval(src)); }
    double evalNumber(const std::string& src) { return JSValueToNumber(m_ctx, eval(src), nullptr); }
    bool evalBool(const std::string& src) { return JSValueToBoolean(m_ctx, eval(src)); }

    // The exception text that src throws, or "" when it throws nothing.
    std::string thrownBy(const std::string& src) {
        JSValueRef exception = nullptr;
        eval(src, &exception);
        return exception ? text(exception) : std::string();
    }

    // Publishes fn as the global function name, dispatched like the engine's registry.
    void defineFunction(const char* name, std::unique_ptr<IJSCFunction> fn) {
        JSStringHolder jsName(name);
        JSObjectRef function = JSObjectMakeFunctionWithCallback(m_ctx, jsName.get(), &dispatch);
        s_pCurrent = this;
        m_functions[function] = std::move(fn);
        JSObjectSetProperty(m_ctx, JSContextGetGlobalObject(m_ctx), jsName.get(), function, 0, nullptr);
    }

    void collectGarbage() { JSSynchronousGarbageCollectForDebugging(m_ctx); }

    JSGlobalContextRef m_ctx = nullptr;

private:
    static JSValueRef dispatch(JSContextRef ctx, JSObjectRef function, JSObjectRef thisObject, size_t argc,
                               const JSValueRef argv[], JSValueRef* exception) {
        auto& fns = s_pCurrent->m_functions;
        auto iter = fns.find(function);
        if (iter == fns.end()) return JSValueMakeUndefined(ctx);
        return iter->second->call(ctx, function, thisObject, argc, argv, exception);
    }

    static inline JSCContextTest* s_pCurrent = nullptr;
    std::unordered_map<JSObjectRef, std::unique_ptr<IJSCFunction>> m_functions;
};

template <class F>
std::unique_ptr<IJSCFunction> fn(F f) {
    return std::make_unique<JSCFunction<F>>(f);
}

}  // namespace omsa::test
