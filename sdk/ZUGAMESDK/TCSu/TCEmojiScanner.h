#pragma once
// Finds whole emoji in UTF-16 text, so that a delete removes an emoji in one step. The
// text is scanned from its start for, at each position and in this order: a flag (two
// regional indicators, U+1F1E6 to U+1F1FF), an emoji base followed by a skin-tone
// modifier (U+1F3FB to U+1F3FF), a base followed by U+FE0F, or a base alone; a base is
// a character of U+2600 to U+27BF, U+1F300 to U+1F77F or U+1F900 to U+1F9FF. A match is
// skipped whole; elsewhere the scan moves on by one character. Any thread.
#include <cstddef>
#include <string>

class TCEmojiScanner {
public:
    // How many UTF-16 units a delete at the caret removes: the length of the emoji that
    // ends at the caret; else the surrogate pair that ends there (2); else 1. 0 at the
    // start of the text.
    static size_t deleteLengthBefore(const std::u16string& text, size_t caret);
};
