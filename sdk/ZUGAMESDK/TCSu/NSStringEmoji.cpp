// Emoji and their escaped form; see NSStringEmoji.h.
#include "sdk/ZUGAMESDK/TCSu/NSStringEmoji.h"

#include <cstdio>

#include "oskit/TextView.h"

namespace {

// Converts text to an ASCII escaped form and back, one UTF-16 unit at a time. emojiText chooses
// the spelling by the size of the unit, and emojiImage reads the spellings back, giving up on the
// whole text at the first malformed escape. A surrogate pair travels as two separate escapes and
// is joined only by the final conversion to UTF-8.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::string> NSStringEmoji::emojiImage(const std::string& escaped) {
    std::u16string units;
    for (size_t i = 0; i < escaped.size(); ++i) {
        const char c = escaped[i];
        if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
        if (c != '\\') {
            units.push_back(static_cast<char16_t>(c));
            continue;
        }
        if (i + 1 < escaped.size() && escaped[i + 1] == '\\') {
            units.push_back(u'\\');
            ++i;
        } else if (i + 5 < escaped.size() && escaped[i + 1] == 'u') {
            char16_t unit = 0;
            for (size_t k = 2; k <= 5; ++k) {
                const int d = hexDigit(escaped[i + k]);
                if (d < 0) return std::nullopt;
                // Each digit shifts the earlier ones up: "4e2d" goes 0x4, 0x4e, 0x4e2, 0x4e2d.
                unit = static_cast<char16_t>(unit * 16 + d);
            }
            units.push_back(unit);
            // Five here and one from the loop step over all six characters.
            i += 5;
        } else if (i + 3 < escaped.size() && escaped[i + 1] >= '0' && escaped[i + 1] <= '3') {
            // The first digit is at most 3, so the value stays within 255: "351" goes 3, 29, 233.
            unsigned value = 0;
            for (size_t k = 1; k <= 3; ++k) {
                const char d = escaped[i + k];
                if (d < '0' || d > '7') return std::nullopt;
                value = value * 8 + static_cast<unsigned>(d - '0');
            }
            units.push_back(static_cast<char16_t>(value));
            i += 3;
        } else {
            return std::nullopt;
        }
    }
    return oskit::TextView::utf16ToUtf8(units);
}

std::string NSStringEmoji::emojiText(const std::string& text) {
    std::string out;
    for (const char16_t unit : oskit::TextView::utf8ToUtf16(text)) {
        char buf[8];
        if (unit == u'\\') {
            out += "\\\\";
        } else if (unit < 0x80) {
            out.push_back(static_cast<char>(unit));
        } else if (unit < 0x100) {
            // Units 0x80 to 0xff print as 200 to 377, always the three digits emojiImage expects.
            std::snprintf(buf, sizeof buf, "\\%03o", static_cast<unsigned>(unit));
            out += buf;
        } else {
            // Six characters and the terminator take 7 of the 8 bytes.
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(unit));
            out += buf;
        }
    }
    return out;
}
