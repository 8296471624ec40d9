#include "brenn/JSWrapper/JSInterface/JSC/JSCConvert.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "brenn/JSWrapper/JSInterface/JSC/JSCHolders.h"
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
    auto isLead = [](JSChar u) { return u >= 0xD800 && u <= 0xDBFF; };
    auto isTrail = [](JSChar u) { return u >= 0xDC00 && u <= 0xDFFF; };
    // The exact size first, so that only the bytes written are taken.
    size_t bytes = 0;
    for (size_t i = 0; i < count; ++i) {
        const JSChar u = units[i];
        if (u < 0x80) {
            bytes += 1;
        } else if (u < 0x800) {
            bytes += 2;
        } else if (isLead(u) && i + 1 < count && isTrail(units[i + 1])) {
            bytes += 4;
            ++i;
        } else {
            bytes += 3;
        }
    }
    out.resize(bytes);
    auto* p = reinterpret_cast<unsigned char*>(out.data());
    for (size_t i = 0; i < count; ++i) {
        uint32_t c = units[i];
        if (c < 0x80) {
            *p++ = static_cast<unsigned char>(c);
            continue;
        }
        if (c < 0x800) {
            *p++ = static_cast<unsigned char>(0xC0 | (c >> 6));
            *p++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
            continue;
        }
        if (isLead(static_cast<JSChar>(c)) && i + 1 < count && isTrail(units[i + 1])) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
            *p++ = static_cast<unsigned char>(0xF0 | (c >> 18));
            *p++ = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
            *p++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            *p++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
            continue;
        }
        if (isLead(static_cast<JSChar>(c)) || isTrail(static_cast<JSChar>(c))) c = 0xFFFD;
        *p++ = static_cast<unsigned char>(0xE0 | (c >> 12));
        *p++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        *p++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    }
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
    if (units != nullptr && std::find(units, units + count, JSChar{0}) != units + count) {
        LOGE("refused the name [%s...]: it holds a zero character", text ? text : "");
        return {};
    }
    return {text};
}

bool __TransferToCpp<char*>::is(JSValueRef value) {
    return value && JSValueIsString(__TlsData::GetCurContext(), value);
}

JSValueRef __TransferToJs<const char*>::ToJs(const char* v) {
    JSStringHolder str(JSStringCreateWithUTF8CString(v));
    return JSValueMakeString(__TlsData::GetCurContext(), str.get());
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
    std::string copy = s;
    return __TransferToJs<const char*>::ToJs(copy.c_str());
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
