#pragma once
// The callback objects behind global functions: one free-function signature each. No
// dispatcher guarantees the argument count here, so a call with fewer arguments than the
// function takes raises a script exception and the function does not run.
#include <JavaScriptCore/JavaScript.h>

#include <cstddef>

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
            __JsThrow::Throw(exception, kTooFewArgumentsText);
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
