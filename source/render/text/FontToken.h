#pragma once
// The keyword scanner of font strings such as "italic bold 16px Arial". A small table
// drives it: in each position a list of candidate words, tried in order, the first whose
// text starts at the cursor winning; a digit always starts a number. Every word carries
// its trailing space, and matching is exact and case-sensitive.
//
// Positions: keywords (at the start, and after any word that is not a size) and the face
// name (after a size). A number is followed by "px " (a size), " " (a weight) or "% " (a
// size); anything else is an error. In face-name position a digit or the end of the text
// ends the scan; any other character starts the face name, which runs to the end.
#include <cstddef>

namespace omsa {

class FontToken {
public:
    enum Token {
        TOKEN_ERROR = -1,
        TOKEN_END = 0,
        TOKEN_SPACE,
        TOKEN_NORMAL,
        TOKEN_ITALIC,
        TOKEN_OBLIQUE,
        TOKEN_INHERIT,
        TOKEN_SMALL_CAPS,
        TOKEN_BOLD,
        TOKEN_BOLDER,
        TOKEN_LIGHT,
        TOKEN_LIGHTER,
        TOKEN_SMALL,
        TOKEN_SMALLER,
        TOKEN_MEDIUM,
        TOKEN_LARGE,
        TOKEN_LARGER,
        // The token's text is the number's digits; the suffix is consumed with it.
        TOKEN_SIZE_PX,
        TOKEN_WEIGHT,
        TOKEN_SIZE_PERCENT,
        // The token's text is the rest of the font string.
        TOKEN_FACE_NAME,
    };

    // Scans the length bytes at text (zero bytes included), which must outlive the scanner.
    FontToken(const char* text, size_t length);

    // The next token; start and length receive its text. After an error or the end,
    // every later call gives the same again.
    Token getToken(const char*& start, int& length);

private:
    enum Position { KEYWORD, FACE_NAME, DONE };

    Token keyword(const char*& start, int& length);
    Token faceName(const char*& start, int& length);
    // Whether the bytes at the cursor begin with word.
    bool startsWith(const char* word, size_t wordLength) const;

    const char* m_pCursor;
    const char* m_pEnd;
    Position m_ePosition = KEYWORD;
    Token m_eLast = TOKEN_END;
};

}  // namespace omsa
