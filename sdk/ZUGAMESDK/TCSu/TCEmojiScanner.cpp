// Whole emoji in UTF-16 text; see TCEmojiScanner.h.
#include "sdk/ZUGAMESDK/TCSu/TCEmojiScanner.h"

namespace {

bool isHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The code point at i and its length in units (a lone surrogate is itself, one unit).
char32_t codePointAt(const std::u16string& text, size_t i, size_t& length) {
    if (isHigh(text[i]) && i + 1 < text.size() && isLow(text[i + 1])) {
        length = 2;
        return 0x10000 + ((char32_t{text[i]} - 0xD800) << 10) + (char32_t{text[i + 1]} - 0xDC00);
    }
    length = 1;
    return text[i];
}

bool isRegionalIndicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }
bool isBase(char32_t c) {
    return (c >= 0x2600 && c <= 0x27BF) || (c >= 0x1F300 && c <= 0x1F77F) || (c >= 0x1F900 && c <= 0x1F9FF);
}
bool isSkinTone(char32_t c) { return c >= 0x1F3FB && c <= 0x1F3FF; }

// The length in units of the emoji that starts at i, 0 when none does.
size_t emojiAt(const std::u16string& text, size_t i) {
    size_t first = 0;
    const char32_t c = codePointAt(text, i, first);
    const bool more = i + first < text.size();
    size_t second = 0;
    const char32_t next = more ? codePointAt(text, i + first, second) : 0;
    if (isRegionalIndicator(c) && more && isRegionalIndicator(next)) return first + second;
    if (!isBase(c)) return 0;
    if (more && (isSkinTone(next) || next == 0xFE0F)) return first + second;
    return first;
}

}  // namespace

size_t TCEmojiScanner::deleteLengthBefore(const std::u16string& text, size_t caret) {
    if (caret == 0 || caret > text.size()) return 0;
    for (size_t i = 0; i < caret;) {
        const size_t match = emojiAt(text, i);
        if (match > 0 && i + match == caret) return match;
        if (match > 0) {
            i += match;
            continue;
        }
        size_t length = 0;
        codePointAt(text, i, length);
        i += length;
    }
    // No emoji ends at the caret: one character, never half of a surrogate pair.
    return caret >= 2 && isLow(text[caret - 1]) && isHigh(text[caret - 2]) ? 2 : 1;
}
