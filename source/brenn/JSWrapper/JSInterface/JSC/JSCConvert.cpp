#include "brenn/JSWrapper/JSInterface/JSC/JSCConvert.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "brenn/JSWrapper/JSInterface/JSC/JSCHolders.h"
#include "common/util/JCCommonMethod.h"
#include "common/util/Log.h"

namespace omsa {

namespace {

// Truncates toward zero and clamps to [lo, hi]; NaN gives 0. lo and hi are exact doubles
// or, for the 64-bit maximum, the first double above it.
template <class I>
I clampToInteger(double d) {
    if (std::isnan(d)) return 0;
    constexpr double lo = static_cast<double>(std::numeric_limits<I>::min());
    // 2^bits for unsigned and 2^(bits-1) for signed types: the first value out of range.
    constexpr double hiExclusive = static_cast<double>(std::numeric_limits<I>::max() / 2 + 1) * 2.0;
    if (d <= lo) return std::numeric_limits<I>::min();
    if (d >= hiExclusive) return std::numeric_limits<I>::max();
    return static_cast<I>(std::trunc(d));
}

// A script string of the length bytes at text (followed by a zero byte): text without a
// zero goes through the engine's own conversion, which makes nothing of bytes that are
// not UTF-8; those, and text with a zero, are decoded here.
JSValueRef makeScriptString(const char* text, size_t length) {
    JSContextRef ctx = __TlsData::GetCurContext();
    if (std::memchr(text, 0, length) == nullptr) {
        JSStringHolder str(JSStringCreateWithUTF8CString(text));
        if (length == 0 || JSStringGetLength(str.get()) > 0) return JSValueMakeString(ctx, str.get());
    }
    std::u16string units;
    utf8ToUtf16(text, length, &units);
    JSStringHolder str(JSStringCreateWithCharacters(reinterpret_cast<const JSChar*>(units.data()), units.size()));
    return JSValueMakeString(ctx, str.get());
}

}  // namespace

bool JsValueToUTF8(JSValueRef value, std::string& out) {
    out.clear();
    JSContextRef ctx = __TlsData::GetCurContext();
    if (!value || !ctx) return false;
    JSValueRef exception = nullptr;
    JSStringHolder str(JSValueToStringCopy(ctx, value, &exception));
    if (exception || !str) return false;
    const JSChar* units = JSStringGetCharactersPtr(str.get());
    const size_t count = JSStringGetLength(str.get());
    // The exact size first, so that only the bytes written are taken.
    out.resize(utf16ToUtf8(units, count, nullptr));
    utf16ToUtf8(units, count, out.data());
    return true;
}

double JsValueToNumber(JSValueRef value) {
    if (!value) return std::numeric_limits<double>::quiet_NaN();
    JSValueRef exception = nullptr;
    double d = JSValueToNumber(__TlsData::GetCurContext(), value, &exception);
    return exception ? std::numeric_limits<double>::quiet_NaN() : d;
}

int __TransferToCpp<int>::ToCpp(JSValueRef value) {
    return value ? clampToInteger<int>(JsValueToNumber(value)) : 0;
}

unsigned int __TransferToCpp<unsigned int>::ToCpp(JSValueRef value) {
    return value ? clampToInteger<unsigned int>(JsValueToNumber(value)) : 0u;
}

long long __TransferToCpp<long long>::ToCpp(JSValueRef value) {
    return value ? clampToInteger<long long>(JsValueToNumber(value)) : 0ll;
}

float __TransferToCpp<float>::ToCpp(JSValueRef value) {
    if (!value) return 0.f;
    double d = JsValueToNumber(value);
    // Beyond the float range: the largest float up to half a unit in the last place past
    // it (2^103), the infinity of that sign from there on, as round-to-nearest gives.
    constexpr double kMax = static_cast<double>(std::numeric_limits<float>::max());
    constexpr double kInfinityFrom = kMax + 0x1p103;
    double magnitude = std::fabs(d);
    if (std::isfinite(d) && magnitude > kMax) {
        float f = magnitude >= kInfinityFrom ? std::numeric_limits<float>::infinity() : std::numeric_limits<float>::max();
        return std::signbit(d) ? -f : f;
    }
    return static_cast<float>(d);
}

double __TransferToCpp<double>::ToCpp(JSValueRef value) { return value ? JsValueToNumber(value) : 0.0; }

bool __TransferToCpp<bool>::ToCpp(JSValueRef value) {
    return value && JSValueToBoolean(__TlsData::GetCurContext(), value);
}

JsName __TransferToCpp<JsName>::ToCpp(JSValueRef value) {
    JSContextRef ctx = __TlsData::GetCurContext();
    if (!value || !ctx) return {};
    JSValueRef exception = nullptr;
    JSStringHolder str(JSValueToStringCopy(ctx, value, &exception));
    if (exception || !str) return {};
    const JSChar* units = JSStringGetCharactersPtr(str.get());
    const size_t count = JSStringGetLength(str.get());
    const char* text = JsCharToC(str.get());
    // Where the name stops being a file's name: a zero, or a surrogate without its pair
    // (which UTF-8 cannot say).
    for (size_t i = 0; units != nullptr && i < count; ++i) {
        const JSChar u = units[i];
        if (u == 0) {
            LOGE("refused the name [%s...]: it holds a zero character", text ? text : "");
            return {};
        }
        if (u < 0xD800 || u > 0xDFFF) continue;
        if (u <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            ++i;
            continue;
        }
        LOGE("refused the name [%s]: it holds a lone surrogate", text ? text : "");
        return {};
    }
    return {text};
}

bool __TransferToCpp<char*>::is(JSValueRef value) {
    return value && JSValueIsString(__TlsData::GetCurContext(), value);
}

JSValueRef __TransferToJs<const char*>::ToJs(const char* v) {
    return v != nullptr ? makeScriptString(v, std::strlen(v)) : makeScriptString("", 0);
}

JSValueRef __TransferToJs<std::string>::ToJs(const std::string& v) { return ToJSValue(v); }

namespace {
JSValueRef makeDate(double ms) {
    JSContextRef ctx = __TlsData::GetCurContext();
    JSValueRef arg = JSValueMakeNumber(ctx, ms);
    JSValueRef exception = nullptr;
    JSObjectRef date = JSObjectMakeDate(ctx, 1, &arg, &exception);
    return exception ? nullptr : date;
}
}  // namespace

JSValueRef __TransferToJs<long>::ToJsDate(long ms) { return makeDate(static_cast<double>(ms)); }
JSValueRef __TransferToJs<long long>::ToJsDate(long long ms) { return makeDate(static_cast<double>(ms)); }

template <>
JSValueRef ToJSValue<std::string>(const std::string& s) {
    return makeScriptString(s.c_str(), s.size());
}

JSObjectRef __JsArray<std::string>::ToJsArray(const std::vector<std::string>& items) {
    std::vector<JSValueRef> values;
    values.reserve(items.size());
    for (const std::string& s : items) values.push_back(ToJSValue(s));
    JSValueRef exception = nullptr;
    JSObjectRef array =
        JSObjectMakeArray(__TlsData::GetCurContext(), values.size(), values.empty() ? nullptr : values.data(), &exception);
    return exception ? nullptr : array;
}

}  // namespace omsa
