#pragma once
// Conversions between script values and native values. Script-to-native conversions
// coerce by the script's own rules and never fail: undefined becomes NaN before the
// integer rules below turn it into 0, strings their numeric value, objects their
// primitive value; an exception raised on the way is discarded. A null JSValueRef stands
// for a missing value. Everything works in the calling thread's script context.
#include <JavaScriptCore/JavaScript.h>

#include <string>
#include <type_traits>
#include <vector>

#include "brenn/JSWrapper/JSInterface/JSC/JSCTlsData.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsStrBuff.h"

namespace omsa {

// The script's number conversion; NaN when it raises an exception.
double JsValueToNumber(JSValueRef value);

// ---- Script to native ----

template <class T, class Enable = void>
struct __TransferToCpp;

// Truncated toward zero and clamped to the type's range; NaN and a missing value give 0.
template <>
struct __TransferToCpp<int> {
    static int ToCpp(JSValueRef value);
};
template <>
struct __TransferToCpp<unsigned int> {
    static unsigned int ToCpp(JSValueRef value);
};
template <>
struct __TransferToCpp<long long> {
    static long long ToCpp(JSValueRef value);
};
// The nearest single-precision value (NaN and infinities stay); a missing value gives 0.
template <>
struct __TransferToCpp<float> {
    static float ToCpp(JSValueRef value);
};
// The number; a missing value gives 0.
template <>
struct __TransferToCpp<double> {
    static double ToCpp(JSValueRef value);
};
// The script's truth value; a missing value gives false.
template <>
struct __TransferToCpp<bool> {
    static bool ToCpp(JSValueRef value);
};
// The string form in a pooled UTF-8 buffer (valid until the native call returns); null
// when the string conversion throws.
template <>
struct __TransferToCpp<char*> {
    static char* ToCpp(JSValueRef value) { return JsCharToC(value); }
    // True for a script string; callers that take a string or a buffer ask first.
    static bool is(JSValueRef value);
};
template <>
struct __TransferToCpp<const char*> {
    static const char* ToCpp(JSValueRef value) { return JsCharToC(value); }
};

// The value's string form as UTF-8 in a string of its own, for long texts that native
// code takes over: unlike the pooled buffers above it is not copied again. False (out
// empty) when the string conversion throws.
bool JsValueToUTF8(JSValueRef value, std::string& out);

// A script string that names a file or a resource: a bundle file, a resource id, a
// sourceid name. m_pText is the string form as for const char*, but null (logged) for a
// string that holds U+0000 or a lone surrogate: its C text would end at the zero and name
// another file than the one the script's own checks saw ("config.ini\u0000.png"), and a
// lone surrogate has no UTF-8 form.
struct JsName {
    const char* m_pText = nullptr;
};
template <>
struct __TransferToCpp<JsName> {
    static JsName ToCpp(JSValueRef value);
};
// The value itself, neither protected nor copied.
template <>
struct __TransferToCpp<JSValueRef> {
    static JSValueRef ToCpp(JSValueRef value) { return value; }
};
// The native object of a wrapper (JSCProxyClass.h): null for anything that is not a
// wrapper made by the binding of T.

// ---- Native to script ----

// Numbers of every width (64-bit integers beyond 2^53 become the nearest double).
template <class T, class Enable = void>
struct __TransferToJs {
    static_assert(std::is_arithmetic_v<T>, "no script conversion for this native type");
    static JSValueRef ToJs(T v) {
        return JSValueMakeNumber(__TlsData::GetCurContext(), static_cast<double>(v));
    }
};
template <>
struct __TransferToJs<bool> {
    static JSValueRef ToJs(bool v) { return JSValueMakeBoolean(__TlsData::GetCurContext(), v); }
};
// A script string of the UTF-8 text; the text stays the caller's. A null text makes an
// empty string. Bytes that are not UTF-8 become U+FFFD, as a browser decodes text.
template <>
struct __TransferToJs<const char*> {
    static JSValueRef ToJs(const char* v);
};
template <>
struct __TransferToJs<char*> {
    static JSValueRef ToJs(const char* v) { return __TransferToJs<const char*>::ToJs(v); }
};
template <>
struct __TransferToJs<std::string> {
    static JSValueRef ToJs(const std::string& v);
};
template <>
struct __TransferToJs<JSValueRef> {
    static JSValueRef ToJs(JSValueRef v) { return v; }
};
template <>
struct __TransferToJs<JSObjectRef> {
    static JSValueRef ToJs(JSObjectRef v) { return v; }
};
template <>
struct __TransferToJs<long> {
    static JSValueRef ToJs(long v) { return __TransferToJs<double>::ToJs(static_cast<double>(v)); }
    // A Date ms milliseconds after 1970-01-01 00:00 UTC; null when it cannot be made.
    static JSValueRef ToJsDate(long ms);
};
template <>
struct __TransferToJs<long long> {
    static JSValueRef ToJs(long long v) { return __TransferToJs<double>::ToJs(static_cast<double>(v)); }
    static JSValueRef ToJsDate(long long ms);
};

// A script string made from a copy of s, every byte kept (a zero too), bytes that are
// not UTF-8 as U+FFFD.
template <class T>
JSValueRef ToJSValue(const T& v);
template <>
JSValueRef ToJSValue<std::string>(const std::string& s);

// A script array from a vector, in order. Vectors of native object pointers are wrapped
// by their class binding (JSCProxyClass.h).
template <class T>
struct __JsArray;
template <>
struct __JsArray<std::string> {
    static JSObjectRef ToJsArray(const std::vector<std::string>& items);
};

// The script value of a native argument or result, chosen by its type as declared.
template <class T>
JSValueRef toJsValue(T&& v) {
    using D = std::remove_cvref_t<T>;
    if constexpr (std::is_array_v<std::remove_reference_t<T>>) {
        return __TransferToJs<const char*>::ToJs(v);
    } else {
        return __TransferToJs<D>::ToJs(std::forward<T>(v));
    }
}

}  // namespace omsa
