/*
 * Converts numbers, text encodings, paths and URL escapes for the rest of the engine. The UTF-8
 * readers differ in strictness: UTF8ToUnicode takes a broken lead byte as a character and goes on,
 * utf8CharBytes returns 0 and so ends paserUTF8's walk, IsTextUTF8 only counts continuation bytes,
 * and utf8ToUtf16 also rejects overlong forms and surrogates. The same malformed text can
 * therefore give different results in each. The splitting, case-folding and replacing helpers
 * change the caller's own text, and splitString's pointers stay valid only as long as that text
 * does.
 */
#include "common/util/JCCommonMethod.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/JCUrl.h"
#include "common/util/Log.h"

namespace omsa {

namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool isAsciiAlnum(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

// ---- Numbers and texts ----

int mathCeilPowerOfTwo(int n) {
    // Subtracting 1 first lets a power of two map to itself. The shifts then copy the highest set
    // bit into every lower one: 5 becomes 4 (100b), then 7 (111b), and the final + 1 gives 8. For
    // 0 the unsigned value wraps to all ones and back to 0.
    uint32_t v = static_cast<uint32_t>(n) - 1u;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return static_cast<int>(v + 1u);
}

int hexStringToInt(const char* text) {
    if (text == nullptr) return 0;
    size_t len = std::strlen(text);
    // The limit counts spaces too. It keeps shift at 28 or less when a digit is placed, within the
    // 32-bit value.
    if (len == 0 || len > 8) return 0;
    uint32_t value = 0;
    int shift = 0;
    // Reading from the right gives each digit its place without knowing the digit count, and a
    // skipped space takes no place: "1 F" puts 15 at shift 0 and 1 at shift 4, which makes 31.
    for (size_t i = len; i-- > 0;) {
        char c = text[i];
        uint32_t digit;
        if (c == ' ') continue;
        if (c >= '0' && c <= '9') digit = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f') digit = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') digit = static_cast<uint32_t>(c - 'A' + 10);
        else return 0;
        value |= digit << shift;
        shift += 4;
    }
    return static_cast<int>(value);
}

int stringToInt(const char* text) {
    if (text == nullptr) return 0;
    if (text[0] == '#') return static_cast<int>(std::strtol(text + 1, nullptr, 16));
    // In base 16 strtol accepts the "0x" itself, so the whole text is passed; only "#" has to be
    // stepped over.
    if (text[0] == '0' && text[1] == 'x') return static_cast<int>(std::strtol(text, nullptr, 16));
    return static_cast<int>(std::strtol(text, nullptr, 10));
}

float stringToFloat(const char* text) {
    if (text == nullptr) return 0.0f;
    return static_cast<float>(std::strtod(text, nullptr));
}

void splitString(std::vector<char*>& out, char* text, char sep) {
    out.clear();
    if (text == nullptr) return;
    out.push_back(text);
    // The 0 written over a separator does not end the loop, because p moves past it before the
    // next test. An empty text still yields one empty piece.
    for (char* p = text; *p != 0; ++p) {
        if (*p != sep) continue;
        *p = 0;
        if (p[1] != 0) out.push_back(p + 1);
    }
}

char* getExtName(char* path) {
    // The result points into path, not into the local vector, so it outlives this call. "a.tar.gz"
    // gives "gz", and "name." gives "name", since a separator at the end adds no piece.
    std::vector<char*> parts;
    splitString(parts, path, '.');
    return parts.empty() ? nullptr : parts.back();
}

std::string stringReplace(std::string& text, const std::string& from, const std::string& to) {
    // An empty pattern would match at every position and never advance.
    if (from.empty()) return text;
    for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos)) {
        text.replace(pos, from.size(), to);
        // Stepping over the inserted copy keeps the search from matching inside it; otherwise
        // replacing "a" with "aa" would never finish.
        pos += to.size();
    }
    return text;
}

int hashstr(const char* text) {
    if (text == nullptr) return 0;
    // "ab" gives even = 97 and odd = 98, whose low five bits are 1 and 2, so the hash is 1 * 32 +
    // 2 = 34. ASCII upper and lower case differ only in a bit that the mask drops, so "AB" hashes
    // to 34 as well.
    unsigned even = 0, odd = 0;
    for (size_t i = 0; text[i] != 0; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (i % 2 == 0) even ^= c;
        else odd ^= c;
    }
    return static_cast<int>(((even & 31u) << 5) | (odd & 31u));
}

char* UTF8ToLowercase(char* text) {
    if (text == nullptr) return nullptr;
    // Bytes of 0x80 and above pass through unchanged, so multi-byte characters stay intact and the
    // length stays the same.
    for (char* p = text; *p != 0; ++p) *p = asciiLower(*p);
    return text;
}

char* OmsaStrlwr(char* text) {
    if (text == nullptr) return nullptr;
    // The cast to unsigned char is required: tolower is undefined for negative values other than
    // EOF, which a signed char of 0x80 or above would give.
    for (char* p = text; *p != 0; ++p) *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    return text;
}

char* OmsaStrupr(char* text) {
    if (text == nullptr) return nullptr;
    for (char* p = text; *p != 0; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    return text;
}

// ---- UTF-8 and 16-bit text ----

int UTF8ToUnicode(const unsigned char* s, int* out) {
    if (s == nullptr || out == nullptr) return 0;
    const unsigned char b = s[0];
    int length;
    uint32_t value;
    if (b < 0xC0) {  // ASCII, or a stray continuation byte taken as itself
        *out = b;
        return 1;
    } else if (b < 0xE0) {
        length = 2;
        value = b & 0x1Fu;
    } else if (b < 0xF0) {
        length = 3;
        value = b & 0x0Fu;
    } else if (b < 0xF8) {
        length = 4;
        value = b & 0x07u;
    } else if (b < 0xFC) {
        length = 5;
        value = b & 0x03u;
    } else {
        length = 6;
        value = b & 0x01u;
    }
    // Every continuation byte must be there: the terminating 0 (or any other byte that
    // is not 10xxxxxx) ends the sequence early, and the lead byte then stands alone.
    for (int i = 1; i < length; ++i) {
        // Testing each byte before going to the next also stops at the terminator, so a sequence
        // cut off by the end of the text is not read past it.
        if (!isContinuation(s[i])) {
            *out = b;
            // Returning 1 makes the caller resume at the byte right after the lead, so the bytes
            // of a broken sequence are then decoded one by one.
            return 1;
        }
        // Each step appends six bits. For E4 BD A0 the value goes from 4 to 0x13D to 0x4F60.
        value = (value << 6) | (s[i] & 0x3Fu);
    }
    *out = static_cast<int>(value);
    return length;
}

int UTF8StrToUnicodeStr(const unsigned char* s, unsigned short* out, int max) {
    // This returns before anything is written, so out holds no terminator after a null or empty
    // text; callers must go by the returned count.
    if (s == nullptr || *s == 0) return 0;
    int n = 0;
    while (*s != 0) {
        // The limit is tested only while text remains, so exactly max characters return max, with
        // the closing 0 in out[max]. On overflow the first max units are still there and
        // terminated.
        if (n >= max) return max + 1;
        int cp = 0;
        s += UTF8ToUnicode(s, &cp);
        out[n++] = static_cast<unsigned short>(cp & 0xFFFF);
        out[n] = 0;
    }
    return n;
}

char* UnicodeToUTF8(unsigned int cp, char* out) {
    if (out == nullptr) return nullptr;
    int length;
    unsigned char lead;
    if (cp <= 0x7Fu) {
        *out++ = static_cast<char>(cp);
        // No 0 is written after the character; the returned position is where the caller continues
        // or terminates.
        return out;
    } else if (cp <= 0x7FFu) {
        length = 2;
        lead = static_cast<unsigned char>(0xC0 | (cp >> 6));
    } else if (cp <= 0xFFFFu) {
        length = 3;
        lead = static_cast<unsigned char>(0xE0 | (cp >> 12));
    } else if (cp <= 0x1FFFFFu) {
        length = 4;
        lead = static_cast<unsigned char>(0xF0 | (cp >> 18));
    } else if (cp <= 0x3FFFFFFu) {
        length = 5;
        lead = static_cast<unsigned char>(0xF8 | (cp >> 24));
    } else {
        length = 6;
        // The six-byte form carries 31 bits, so only bit 30 goes into the lead and bit 31 of cp is
        // left out.
        lead = static_cast<unsigned char>(0xFC | ((cp >> 30) & 1u));
    }
    *out++ = static_cast<char>(lead);
    // The lead already holds the top bits, so the shifts start one group lower. U+20AC has length
    // 3 and lead E2; shifts 6 and 0 then give 82 and AC.
    for (int shift = 6 * (length - 2); shift >= 0; shift -= 6) {
        *out++ = static_cast<char>(0x80 | ((cp >> shift) & 0x3Fu));
    }
    return out;
}

char* UnicodeStrToUTF8Str(short* in, char* buf, int cap, int& count, int& bytes) {
    count = 0;
    bytes = 0;
    if (in == nullptr || buf == nullptr) return nullptr;
    int used = 0;
    int chars = 0;
    for (; in[chars] != 0; ++chars) {
        // A unit is a code point from 0 to 0xFFFF: read it unsigned, or units from
        // U+8000 up would sign-extend into six-byte sequences.
        char encoded[6];
        unsigned cp = static_cast<unsigned short>(in[chars]);
        int length = static_cast<int>(UnicodeToUTF8(cp, encoded) - encoded);
        // The extra 1 reserves room for the terminator before the bytes are copied. On this
        // failure count and bytes are still 0, while buf may hold an unterminated beginning of the
        // text.
        if (used + length + 1 > cap) return nullptr;
        std::memcpy(buf + used, encoded, static_cast<size_t>(length));
        used += length;
    }
    // The loop has already ensured this for a text with characters; the test matters for an empty
    // one, where cap may be 0.
    if (used + 1 > cap) return nullptr;
    buf[used] = 0;
    count = chars;
    bytes = used + 1;
    return buf;
}

std::wstring utf8_unicode(const char* text) {
    if (text == nullptr) return std::wstring();
    // Each character takes at least one byte, so the byte length bounds the units.
    size_t len = std::strlen(text);
    // The extra unit takes the 0 that is written after the last character. As the text cannot hold
    // more than len characters, the overflow result len + 1 cannot occur and n stays within the
    // vector.
    std::vector<unsigned short> units(len + 1);
    int n = UTF8StrToUnicodeStr(reinterpret_cast<const unsigned char*>(text), units.data(), static_cast<int>(len));
    return std::wstring(units.begin(), units.begin() + n);
}

size_t utf8CharBytes(const unsigned char* bytes, size_t remaining) {
    if (remaining == 0) return 0;
    const unsigned char b = bytes[0];
    size_t length;
    bool checked = false;
    if (b < 0x80) return 1;
    else if (b < 0xC0) return 0;  // a stray continuation byte
    else if (b < 0xE0) length = 2, checked = true;
    else if (b < 0xF0) length = 3, checked = true;
    else if (b < 0xF8) length = 4;
    else if (b < 0xFC) length = 5;
    else length = 6;
    // This must come before the continuation check, which would otherwise read beyond the
    // remaining bytes.
    if (length > remaining) return 0;
    // Four-byte and longer sequences are accepted by length alone, without a look at the bytes
    // after the lead.
    if (checked) {
        for (size_t k = 1; k < length; ++k) {
            if (!isContinuation(bytes[k])) return 0;
        }
    }
    return length;
}

std::vector<std::string> paserUTF8(std::string text, long n) {
    std::vector<std::string> chars;
    // Never walk past the text, whatever n says.
    size_t end = n < 0 ? 0 : static_cast<size_t>(n);
    if (end > text.size()) end = text.size();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    size_t i = 0;
    while (i < end) {
        const size_t length = utf8CharBytes(bytes + i, end - i);
        // A length of 0 would leave i where it is and loop for ever. The characters collected so
        // far are still returned.
        if (length == 0) break;
        chars.emplace_back(text, i, length);
        i += length;
    }
    return chars;
}

bool IsTextUTF8(const char* text, long length) {
    if (text == nullptr || length <= 0) return true;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    // Counts the continuation bytes still owed to the last lead byte; a new character may start
    // only when it is 0.
    int expected = 0;
    for (long i = 0; i < length; ++i) {
        const unsigned char b = bytes[i];
        if (expected > 0) {
            if ((b & 0xC0) != 0x80) return false;
            --expected;
        } else if (b < 0x80) {
            // The tests below run from special to general: 0xFC and 0xFD must come before the test
            // for bytes above 0xF7, which would also match them, and each later range relies on
            // the higher ones being gone.
            continue;
        } else if (b == 0xFC || b == 0xFD) {
            expected = 5;
        } else if (b > 0xF7) {
            expected = 4;
        } else if (b >= 0xF0) {
            expected = 3;
        } else if (b >= 0xE0) {
            expected = 2;
        } else if (b >= 0xC0) {
            expected = 1;
        } else {
            return false;  // a continuation byte without its lead
        }
    }
    // A text that ends inside a character is refused: E4 BD leaves one byte owed.
    return expected == 0;
}

std::string cutUTF8(const std::string& text, size_t max) { return text.substr(0, utf8CutLength(text, max)); }

bool cutUTF8InPlace(std::string& text, size_t max) {
    const size_t kept = utf8CutLength(text, max);
    // utf8CutLength returns the full size exactly when the text fits, so equality means that
    // nothing was dropped.
    if (kept == text.size()) return false;
    text.resize(kept);
    return true;
}

bool utf8ToUtf16(const char* bytes, size_t length, std::u16string* out) {
    // With a null out the walk only validates and gives the same return value.
    if (out != nullptr) {
        out->clear();
        // One unit per byte is enough: a four-byte character makes two units, and an ill-formed
        // part of one or more bytes makes one.
        out->reserve(length);
    }
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
    bool wellFormed = true;
    size_t i = 0;
    while (i < length) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            if (out != nullptr) out->push_back(static_cast<char16_t>(c));
            ++i;
            continue;
        }
        // The continuation bytes a lead byte takes, and the range of the first of them
        // (which rules out overlong forms, surrogates and values past U+10FFFF).
        int more = 0;
        unsigned char low = 0x80, high = 0xBF;
        char32_t code = 0;
        // C0 and C1 are left out because they could only begin overlong forms of ASCII. They keep
        // more at 0 and so count as ill-formed, like stray continuation bytes.
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            code = c & 0x0F;
            // E0 followed by less than A0 would encode a value below U+0800, which fits in two
            // bytes; ED followed by more than 9F would reach the surrogates from U+D800.
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            code = c & 0x07;
            // F0 90 starts at U+10000 and F4 8F ends at U+10FFFF, so these limits cut off overlong
            // forms and values past the last code point.
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        }
        // k counts the bytes consumed, lead included, so a complete character leaves it at more +
        // 1. For E4 BD 41 the loop breaks with k = 2: one replacement character is written and
        // decoding resumes at 41.
        size_t k = 1;
        for (; more > 0 && k <= static_cast<size_t>(more) && i + k < length; ++k) {
            const unsigned char next = s[i + k];
            if (next < low || next > high) break;
            code = (code << 6) | (next & 0x3F);
            // Only the first continuation byte has a narrowed range; the later ones may be
            // anything from 80 to BF.
            low = 0x80;
            high = 0xBF;
        }
        if (more == 0 || k <= static_cast<size_t>(more)) {
            // The maximal ill-formed part: the lead and the continuation bytes that fit.
            wellFormed = false;
            if (out != nullptr) out->push_back(u'\uFFFD');
            i += k;
            continue;
        }
        if (out != nullptr) {
            if (code >= 0x10000) {
                // Values above U+FFFF need a surrogate pair. U+1F600 becomes 0xF600, whose upper
                // bits 0x3D give D83D and whose lower ten bits 0x200 give DE00.
                code -= 0x10000;
                out->push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
                out->push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
            } else {
                out->push_back(static_cast<char16_t>(code));
            }
        }
        i += k;
    }
    return wellFormed;
}

size_t utf8CutLength(std::string_view text, size_t max) {
    if (text.size() <= max) return text.size();
    // end indexes the first dropped byte, which exists because the text is longer than max.
    // Cutting 61 C3 A9 to 2 finds A9 there, steps back to C3 and keeps one byte.
    size_t end = max;
    // Back over the continuation bytes of the character that the cut would split.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return end;
}

// ---- Paths and URLs ----

bool splitPath(const char* path, std::vector<std::string>& out) {
    if (path != nullptr) {
        const char* start = path;
        for (const char* p = path;; ++p) {
            // The terminator counts as a separator, so the last component is stored by the same
            // branch. Requiring p > start drops empty ones: "/a//b" gives "a" and "b".
            if (*p == '/' || *p == '\\' || *p == 0) {
                if (p > start) out.emplace_back(start, p);
                if (*p == 0) break;
                start = p + 1;
            }
        }
    }
    return !out.empty();
}

std::string getLowercaseExtOfUrl(const char* url) {
    if (url == nullptr) return std::string();
    // Ending at the query keeps its dots out of the search: "a/B.PNG?v=1.2" gives ".png".
    const char* query = std::strchr(url, '?');
    size_t end = query != nullptr ? static_cast<size_t>(query - url) : std::strlen(url);
    // The first byte is never examined: a leading dot names a file, not an extension.
    for (size_t i = end; i-- > 1;) {
        if (url[i] != '.') continue;
        size_t length = end - i;
        // The length includes the dot, so at most 30 characters may follow it.
        if (length > 31) return std::string();
        std::string ext(url + i, length);
        for (char& c : ext) c = asciiLower(c);
        return ext;
    }
    return std::string();
}

std::string normalizePath(const char* url, bool lower, int& protocol) {
    JCUrl parsed;
    const bool ok = parsed.parse(url);
    // Set before the result is tested, so the caller receives the protocol number even when "/" is
    // returned.
    protocol = parsed.m_nProtocol;
    if (!ok) return "/";
    std::string out = parsed.m_strPath + "/" + (parsed.m_vPath.empty() ? std::string() : parsed.m_vPath.back());
    if (lower) {
        for (char& c : out) c = asciiLower(c);
    }
    // Added after the lower-casing so that the query keeps its case, and URLs that differ only in
    // the query get different keys.
    if (parsed.m_nProtocol != JCUrl::PROTOCOL_FILE) out += parsed.m_strQuery;
    return out;
}

std::string UrlEncode(const char* text) {
    std::string out;
    if (text == nullptr) return out;
    for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
        unsigned char c = *p;
        // strchr would also find the 0 that ends its set, but the loop stops before c can be 0. As
        // "%" stays, existing escapes are not encoded twice, while "/" is escaped: "a/b c" gives
        // "a%2Fb+c".
        if (isAsciiAlnum(c) || std::strchr("%&-.:=_~|", c) != nullptr) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += static_cast<char>(_ToHex(c >> 4));
            out += static_cast<char>(_ToHex(c & 0x0F));
        }
    }
    return out;
}

std::string UrlDecode(const char* text) {
    std::string out;
    if (text == nullptr) return out;
    size_t len = std::strlen(text);
    for (size_t i = 0; i < len; ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // "%41" passes with i = 0 and len = 3. "%4" does not: the "%" is dropped and the "4"
            // is then copied as an ordinary character.
            if (i + 2 < len) {  // two more bytes follow
                unsigned char high = _FromHex(static_cast<unsigned char>(text[i + 1]));
                unsigned char low = _FromHex(static_cast<unsigned char>(text[i + 2]));
                out += static_cast<char>((high * 16 + low) & 0xFF);
                // Skips the two digits; the loop's own step moves past the "%".
                i += 2;
            } else {
                LOGE("UrlDecode length error:%s", text);
            }
        } else {
            out += c;
        }
    }
    return out;
}

unsigned char _ToHex(unsigned char n) { return static_cast<unsigned char>(n > 9 ? n - 10 + 'A' : n + '0'); }

unsigned char _FromHex(unsigned char c) {
    if (c >= '0' && c <= '9') return static_cast<unsigned char>(c - '0');
    // Letters beyond F are accepted too, so a result can exceed 15; UrlDecode masks the combined
    // value to one byte.
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c - 'A' + 10);
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 10);
    LOGE("_FromHex error:%d", c);
    return 0;
}

// ---- Memory ----

long getAppUsedMem() { return 0; }

}  // namespace omsa
