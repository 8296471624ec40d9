#pragma once
// The callback objects behind every bound method, property accessor and constructor
// overload. Each knows one native signature: it takes the receiver from the this object,
// converts the script arguments in order, calls the native member, converts the result
// and gives back the string-pool entries it used.
#include <JavaScriptCore/JavaScript.h>

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

#include "brenn/JSWrapper/JSInterface/JSC/JSCAssert.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCConvert.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCThrow.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsStrBuff.h"

namespace omsa {

template <class T>
class JSCClass;

class IJSCCallback {
public:
    virtual ~IJSCCallback() = default;
    // As a method, getter (no function, count 0, no exception slot) or setter (no
    // function, count 1, no exception slot).
    virtual JSValueRef call(JSContextRef ctx, JSObjectRef function, JSObjectRef thisObject, size_t argumentCount,
                            const JSValueRef arguments[], JSValueRef* exception);
    // As a constructor overload: the new wrapper.
    virtual JSObjectRef constructor(JSContextRef ctx, JSObjectRef constructorObject, size_t argumentCount,
                                    const JSValueRef arguments[], JSValueRef* exception);
    // The number of native parameters (0 to 12).
    virtual int getNumArgs() const = 0;
};

namespace jsc_detail {

template <class A>
using ArgType = std::remove_cvref_t<A>;

template <class A>
ArgType<A> argument(const JSValueRef arguments[], size_t argumentCount, size_t i) {
    return __TransferToCpp<ArgType<A>>::ToCpp(i < argumentCount ? arguments[i] : nullptr);
}

// Converts arguments 0..n-1 in order (a braced list evaluates left to right), calls, and
// converts the result before the pool entries are given back.
template <class R, class... A, class Invoke, size_t... I>
JSValueRef convertAndCall(JSContextRef ctx, size_t argumentCount, const JSValueRef arguments[], Invoke&& invoke,
                          std::index_sequence<I...>) {
    static_cast<void>(argumentCount);  // unused when there are no parameters
    static_cast<void>(arguments);
    JsStrBuffScope pool;
    std::tuple<ArgType<A>...> args{argument<A>(arguments, argumentCount, I)...};
    if constexpr (std::is_void_v<R>) {
        std::apply(std::forward<Invoke>(invoke), std::move(args));
        return JSValueMakeUndefined(ctx);
    } else {
        return toJsValue(std::apply(std::forward<Invoke>(invoke), std::move(args)));
    }
}

// The receiver is the this object's native object, a T (the bound class); the member may
// be declared by a base class of T.
template <class T, class R, class Fn, class... A>
JSValueRef callMember(Fn fn, JSContextRef ctx, JSObjectRef thisObject, size_t argumentCount,
                      const JSValueRef arguments[]) {
    JSC_ASSERT_MSG(argumentCount >= sizeof...(A), "given >= expect");
    T* self = static_cast<T*>(JSObjectGetPrivate(thisObject));
    return convertAndCall<R, A...>(
        ctx, argumentCount, arguments, [self, fn](auto&&... a) -> R { return (self->*fn)(std::forward<decltype(a)>(a)...); },
        std::index_sequence_for<A...>{});
}

template <class F>
struct ClassOfMember;
template <class C, class R, class... A>
struct ClassOfMember<R (C::*)(A...)> {
    using type = C;
};
template <class C, class R, class... A>
struct ClassOfMember<R (C::*)(A...) const> {
    using type = C;
};

}  // namespace jsc_detail

// JSCCallback<R (C::*)(A...)> calls a member of C on receivers of the bound class T (C
// itself unless a binding registers a member of a base class).
template <class F, class T = typename jsc_detail::ClassOfMember<F>::type>
class JSCCallback;

namespace jsc_detail {

template <class Member, class T, class R, class... A>
class MemberCallback : public IJSCCallback {
public:
    explicit MemberCallback(Member fn) : m_pFn(fn) {}
    JSValueRef call(JSContextRef ctx, JSObjectRef, JSObjectRef thisObject, size_t argumentCount,
                    const JSValueRef arguments[], JSValueRef* exception) override {
        __JsThrow::CallScope scope(exception);
        return callMember<T, R, Member, A...>(m_pFn, ctx, thisObject, argumentCount, arguments);
    }
    int getNumArgs() const override { return static_cast<int>(sizeof...(A)); }

private:
    Member m_pFn;
};

}  // namespace jsc_detail

template <class C, class R, class... A, class T>
class JSCCallback<R (C::*)(A...), T> : public jsc_detail::MemberCallback<R (C::*)(A...), T, R, A...> {
public:
    using jsc_detail::MemberCallback<R (C::*)(A...), T, R, A...>::MemberCallback;
};

template <class C, class R, class... A, class T>
class JSCCallback<R (C::*)(A...) const, T> : public jsc_detail::MemberCallback<R (C::*)(A...) const, T, R, A...> {
public:
    using jsc_detail::MemberCallback<R (C::*)(A...) const, T, R, A...>::MemberCallback;
};

// Constructor overloads: convert the arguments, create the native object and hand it to
// its new wrapper, which owns it from then on. The class binding only picks an overload
// whose count does not exceed the arguments given.
template <class T, class A>
class JSCConstructor1 : public IJSCCallback {
public:
    JSObjectRef constructor(JSContextRef, JSObjectRef, size_t argumentCount, const JSValueRef arguments[],
                            JSValueRef*) override {
        JsStrBuffScope pool;
        auto a = jsc_detail::argument<A>(arguments, argumentCount, 0);
        return JSCClass<T>::getInstance()->transferObjPtrToJS(new T(a));
    }
    int getNumArgs() const override { return 1; }
};

template <class T, class A, class B>
class JSCConstructor2 : public IJSCCallback {
public:
    JSObjectRef constructor(JSContextRef, JSObjectRef, size_t argumentCount, const JSValueRef arguments[],
                            JSValueRef*) override {
        JsStrBuffScope pool;
        auto a = jsc_detail::argument<A>(arguments, argumentCount, 0);
        auto b = jsc_detail::argument<B>(arguments, argumentCount, 1);
        return JSCClass<T>::getInstance()->transferObjPtrToJS(new T(a, b));
    }
    int getNumArgs() const override { return 2; }
};

}  // namespace omsa
