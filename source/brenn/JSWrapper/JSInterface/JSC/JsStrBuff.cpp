/*
 * Turns script values into NUL-terminated UTF-8 held in pooled arrays. A value is first made a
 * JavaScriptCore string, then an entry is taken at curIdx and the engine converts into it; a
 * result that falls short is redone by utf16ToUtf8(). Callers receive a bare pointer into the
 * pool, good until the index is rewound and the entry handed out again.
 */
#include "brenn/JSWrapper/JSInterface/JSC/JsStrBuff.h"

#include <cstdint>

#include "brenn/JSWrapper/JSInterface/JSC/JSCHolders.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCTlsData.h"

namespace omsa {

namespace {
// An entry whose array grew above this is given back a fitting one at its next use.
constexpr int kKeepCapacity = 1024;
}  // namespace

std::vector<JsStrBuff> JsStrBuff::jsstrbuffs;
int JsStrBuff::curIdx = 0;

JsStrBuff& JsStrBuff::getAData() {
    // Growing the vector moves the entries but not the arrays they own, so text pointers handed
    // out earlier stay valid; a JsStrBuff reference does not survive a later call that grows it.
    if (curIdx >= static_cast<int>(jsstrbuffs.size())) jsstrbuffs.emplace_back();
    return jsstrbuffs[curIdx++];
}

size_t utf16ToUtf8(const JSChar* units, size_t count, char* out) {
    auto isLead = [](JSChar u) { return u >= 0xD800 && u <= 0xDBFF; };
    auto isTrail = [](JSChar u) { return u >= 0xDC00 && u <= 0xDFFF; };
    auto* p = reinterpret_cast<unsigned char*>(out);
    size_t bytes = 0;
    for (size_t i = 0; i < count; ++i) {
        uint32_t c = units[i];
        int n;
        if (c < 0x80) {
            n = 1;
        } else if (c < 0x800) {
            n = 2;
        } else if (isLead(static_cast<JSChar>(c)) && i + 1 < count && isTrail(units[i + 1])) {
            // A pair becomes one code point and ++i consumes its trail: D83D DE00 gives 0x10000 +
            // 0xF400 + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00u);
            n = 4;
        } else {
            if (isLead(static_cast<JSChar>(c)) || isTrail(static_cast<JSChar>(c))) c = 0xFFFD;
            n = 3;
        }
        bytes += static_cast<size_t>(n);
        if (p == nullptr) continue;
        switch (n) {
            case 1: *p++ = static_cast<unsigned char>(c); break;
            case 2:
                *p++ = static_cast<unsigned char>(0xC0 | (c >> 6));
                *p++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
                break;
            case 3:
                *p++ = static_cast<unsigned char>(0xE0 | (c >> 12));
                *p++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
                *p++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
                break;
            default:
                *p++ = static_cast<unsigned char>(0xF0 | (c >> 18));
                *p++ = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
                *p++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
                *p++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
                break;
        }
    }
    return bytes;
}

char* JsCharToC(JSStringRef str, size_t* length) {
    if (!str) return nullptr;
    // Three bytes a unit at most (a pair takes four for two), and the terminator.
    size_t maxSize = JSStringGetMaximumUTF8CStringSize(str);
    if (maxSize < 1 || maxSize > static_cast<size_t>(INT32_MAX - 1)) return nullptr;
    int need = static_cast<int>(maxSize);
    JsStrBuff& entry = JsStrBuff::getAData();
    // The null check also covers an earlier allocation that threw after the capacity had been set.
    if (entry.m_nCapacity < need || entry.m_nCapacity > kKeepCapacity || !entry.m_pData) {
        entry.m_pData.reset();
        entry.m_nCapacity = need;
        entry.m_pData = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(need) + 1);
    }
    char* text = entry.m_pData.get();
    size_t written = JSStringGetUTF8CString(str, text, static_cast<size_t>(need));
    size_t bytes = written > 0 ? written - 1 : 0;
    // The engine's conversion stops at a lone surrogate: the units its bytes stand for
    // tell whether it went the whole way, and when not the text is converted here.
    size_t units = 0;
    for (size_t i = 0; i < bytes; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        // Continuation bytes count nothing and a four-byte lead counts two units: F0 9F 98 80
        // stands for the pair D83D DE00.
        if ((b & 0xC0) != 0x80) units += b >= 0xF0 ? 2 : 1;
    }
    const size_t count = JSStringGetLength(str);
    if (units != count) {
        // The array is long enough, as three bytes a unit is also the most utf16ToUtf8() writes.
        bytes = utf16ToUtf8(JSStringGetCharactersPtr(str), count, text);
        text[bytes] = '\0';
    }
    if (length) *length = bytes;
    return text;
}

char* JsCharToC(JSValueRef value) {
    JSContextRef ctx = __TlsData::GetCurContext();
    if (!value || !ctx) return nullptr;
    JSValueRef exception = nullptr;
    // This may run a script's toString, which may call native code again, so it comes before an
    // entry is taken.
    JSStringHolder str(JSValueToStringCopy(ctx, value, &exception));
    if (exception || !str) return nullptr;
    return JsCharToC(str.get());
}

void resetJsStrBuf() { JsStrBuff::curIdx = 0; }

}  // namespace omsa
