#pragma once
// Small owners for JavaScriptCore references, so that glue code cannot leak them:
// JSStringHolder releases its JSStringRef, JSProtectedValue keeps one protection of a
// script value and gives it back in the current script context.
#include <JavaScriptCore/JavaScript.h>

#include <string_view>
#include <utility>

#include "brenn/JSWrapper/JSInterface/JSC/JSCTlsData.h"

namespace omsa {

class JSStringHolder {
public:
    JSStringHolder() = default;
    // Takes over a reference the caller owns (a Create or Copy result).
    explicit JSStringHolder(JSStringRef adopted) : m_pStr(adopted) {}
    explicit JSStringHolder(const char* utf8) : m_pStr(JSStringCreateWithUTF8CString(utf8)) {}
    ~JSStringHolder() { reset(); }
    JSStringHolder(const JSStringHolder&) = delete;
    JSStringHolder& operator=(const JSStringHolder&) = delete;
    JSStringHolder(JSStringHolder&& o) noexcept : m_pStr(std::exchange(o.m_pStr, nullptr)) {}
    JSStringHolder& operator=(JSStringHolder&& o) noexcept {
        if (this != &o) {
            reset();
            m_pStr = std::exchange(o.m_pStr, nullptr);
        }
        return *this;
    }

    JSStringRef get() const { return m_pStr; }
    explicit operator bool() const { return m_pStr != nullptr; }
    void reset(JSStringRef adopted = nullptr) {
        if (m_pStr) JSStringRelease(m_pStr);
        m_pStr = adopted;
    }

private:
    JSStringRef m_pStr = nullptr;
};

// One protection of a script value. The protection is given back only in a thread that
// has a current script context; elsewhere (a thread without script, or after the context
// is gone) the engine is not touched: release() keeps the value, the destructor drops it.
class JSProtectedValue {
public:
    JSProtectedValue() = default;
    explicit JSProtectedValue(JSValueRef v) { set(v); }
    ~JSProtectedValue() { release(); }
    JSProtectedValue(const JSProtectedValue&) = delete;
    JSProtectedValue& operator=(const JSProtectedValue&) = delete;
    JSProtectedValue(JSProtectedValue&& o) noexcept : m_pValue(std::exchange(o.m_pValue, nullptr)) {}
    JSProtectedValue& operator=(JSProtectedValue&& o) noexcept {
        if (this != &o) {
            release();
            m_pValue = std::exchange(o.m_pValue, nullptr);
        }
        return *this;
    }

    // Releases the held value, then protects and holds v in the current context.
    void set(JSValueRef v) {
        release();
        JSContextRef ctx = __TlsData::GetCurContext();
        if (v && ctx) {
            JSValueProtect(ctx, v);
            m_pValue = v;
        }
    }
    // Unprotects and clears the value when the thread has a current context; returns
    // false (and keeps the value) when it has none.
    bool release() {
        if (!m_pValue) return true;
        JSContextRef ctx = __TlsData::GetCurContext();
        if (!ctx) return false;
        JSValueUnprotect(ctx, m_pValue);
        m_pValue = nullptr;
        return true;
    }
    JSValueRef get() const { return m_pValue; }
    explicit operator bool() const { return m_pValue != nullptr; }

private:
    JSValueRef m_pValue = nullptr;
};

}  // namespace omsa
