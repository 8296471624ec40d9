#pragma once
// The callback objects behind global functions: one free-function signature each. No
// dispatcher guarantees the argument count here, so a call with fewer arguments than the
// function takes raises a script exception and the function does not run: an Error that
// leads with kTooFewArgumentsText, names the function and its count, and carries the
// calling script's file and line.
#include <JavaScriptCore/JavaScript.h>

#include <cstddef>
#include <string>

#include "brenn/JSWrapper/JSInterface/JSC/JSCCallback.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCThrow.h"

namespace omsa {

// The script exception of a global function called with too few arguments.
inline constexpr const char* kTooFewArgumentsText = "too few arguments for a native function";

class IJSCFunction {
public:
    virtual ~IJSCFunction() = default;
    virtual JSValueRef call(JSContextRef ctx, JSObjectRef function, JSObjectRef thisObject, size_t argumentCount,
                            const JSValueRef arguments[], JSValueRef* exception) = 0;
    virtual int getNumArgs() const = 0;
    // The name the function is bound under, for its errors.
    void setName(const std::string& name) { m_sName = name; }

protected:
    // Raises the too-few-arguments error for a call with given arguments.
    void throwTooFew(JSValueRef* exception, size_t given) const {
        const int takes = getNumArgs();
        __JsThrow::ThrowAtCaller(exception, std::string(kTooFewArgumentsText) + ": " +
                                                __JsThrow::DescribeCounts(m_sName.c_str(), &takes, 1, given));
    }

private:
    std::string m_sName = "the function";
};

template <class F>
class JSCFunction;

template <class R, class... A>
class JSCFunction<R (*)(A...)> : public IJSCFunction {
public:
    using Function = R (*)(A...);
    explicit JSCFunction(Function fn) : m_pFn(fn) {}
    JSValueRef call(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argumentCount, const JSValueRef arguments[],
                    JSValueRef* exception) override {
        if (argumentCount < sizeof...(A)) {
            throwTooFew(exception, argumentCount);
            return JSValueMakeUndefined(ctx);
        }
        Function fn = m_pFn;
        return jsc_detail::convertAndCall<R, A...>(
            ctx, argumentCount, arguments, [fn](auto&&... a) -> R { return fn(std::forward<decltype(a)>(a)...); },
            std::index_sequence_for<A...>{});
    }
    int getNumArgs() const override { return static_cast<int>(sizeof...(A)); }

private:
    Function m_pFn;
};

}  // namespace omsa
