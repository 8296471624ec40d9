/*
 * Cuts a font string into tokens, one for each call of getToken, without copying any of it.
 * getToken calls keyword or faceName according to the current position; these move the cursor past
 * what they matched and return a pointer into the caller's bytes. The token just read then decides
 * the position for the next call, so the calls depend on one another through the cursor, the
 * position and the last token.
 */
#include "render/text/FontToken.h"

#include <cstring>

namespace omsa {

namespace {

struct Word {
    const char* text;
    size_t length;
    FontToken::Token token;
};

// sizeof counts the terminating zero of the literal, hence the - 1: "px " has length 3.
#define OMSA_WORD(text, token) {text, sizeof(text) - 1, FontToken::token}

// Keyword position, after the digit entry, in the order they are tried.
constexpr Word kKeywords[] = {
    OMSA_WORD("bold ", TOKEN_BOLD),
    OMSA_WORD("italic ", TOKEN_ITALIC),
    OMSA_WORD("normal ", TOKEN_NORMAL),
    OMSA_WORD(" ", TOKEN_SPACE),
    OMSA_WORD("oblique ", TOKEN_OBLIQUE),
    OMSA_WORD("inherit ", TOKEN_INHERIT),
    OMSA_WORD("small_caps ", TOKEN_SMALL_CAPS),
    OMSA_WORD("bolder ", TOKEN_BOLDER),
    OMSA_WORD("light ", TOKEN_LIGHT),
    OMSA_WORD("lighter ", TOKEN_LIGHTER),
    OMSA_WORD("small ", TOKEN_SMALL),
    OMSA_WORD("smaller ", TOKEN_SMALLER),
    OMSA_WORD("medium ", TOKEN_MEDIUM),
    OMSA_WORD("large ", TOKEN_LARGE),
    OMSA_WORD("larger ", TOKEN_LARGER),
};

// What may follow a number's digits.
constexpr Word kNumberEnds[] = {
    OMSA_WORD("px ", TOKEN_SIZE_PX),
    OMSA_WORD(" ", TOKEN_WEIGHT),
    OMSA_WORD("% ", TOKEN_SIZE_PERCENT),
};

#undef OMSA_WORD

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Sizes are followed by the face name; every other word by more keywords.
bool isSize(FontToken::Token token) {
    switch (token) {
        case FontToken::TOKEN_SMALL:
        case FontToken::TOKEN_SMALLER:
        case FontToken::TOKEN_MEDIUM:
        case FontToken::TOKEN_LARGE:
        case FontToken::TOKEN_LARGER:
        case FontToken::TOKEN_SIZE_PX:
        case FontToken::TOKEN_SIZE_PERCENT:
            return true;
        default:
            return false;
    }
}

}  // namespace

FontToken::FontToken(const char* text, size_t length) : m_pCursor(text), m_pEnd(text + length) {
    // With a null text the range is empty whatever length says, so the first getToken gives
    // TOKEN_ERROR.
    if (text == nullptr) m_pCursor = m_pEnd = nullptr;
}

bool FontToken::startsWith(const char* word, size_t wordLength) const {
    // The length is compared first, so that memcmp reads nothing past m_pEnd; the text needs no
    // terminating zero.
    return static_cast<size_t>(m_pEnd - m_pCursor) >= wordLength && std::memcmp(m_pCursor, word, wordLength) == 0;
}

FontToken::Token FontToken::getToken(const char*& start, int& length) {
    Token token = m_eLast;
    switch (m_ePosition) {
        case KEYWORD:
            token = keyword(start, length);
            break;
        case FACE_NAME:
            token = faceName(start, length);
            break;
        case DONE:
            start = m_pCursor;
            length = 0;
            return m_eLast;
    }
    if (token == TOKEN_ERROR || token == TOKEN_END || token == TOKEN_FACE_NAME) {
        m_ePosition = DONE;
    } else {
        m_ePosition = isSize(token) ? FACE_NAME : KEYWORD;
    }
    // A face name is handed out once and remembered as the end: "16px Arial" gives TOKEN_SIZE_PX,
    // TOKEN_FACE_NAME, then TOKEN_END at every further call.
    m_eLast = token == TOKEN_FACE_NAME ? TOKEN_END : token;
    return token;
}

FontToken::Token FontToken::keyword(const char*& start, int& length) {
    start = m_pCursor;
    length = 0;
    // Text that stops before a size is an error: "bold " gives TOKEN_BOLD, then TOKEN_ERROR.
    if (m_pCursor == m_pEnd) return TOKEN_ERROR;
    if (isDigit(*m_pCursor)) {
        const char* digits = m_pCursor;
        while (m_pCursor != m_pEnd && isDigit(*m_pCursor)) ++m_pCursor;
        // The digits alone are the token's text: for "16px " length is 2, while the cursor moves 5
        // bytes.
        length = static_cast<int>(m_pCursor - digits);
        for (const Word& end : kNumberEnds) {
            if (startsWith(end.text, end.length)) {
                m_pCursor += end.length;
                return end.token;
            }
        }
        return TOKEN_ERROR;
    }
    for (const Word& word : kKeywords) {
        if (startsWith(word.text, word.length)) {
            m_pCursor += word.length;
            length = static_cast<int>(word.length);
            return word.token;
        }
    }
    return TOKEN_ERROR;
}

FontToken::Token FontToken::faceName(const char*& start, int& length) {
    start = m_pCursor;
    length = 0;
    if (m_pCursor == m_pEnd || isDigit(*m_pCursor)) return TOKEN_END;
    length = static_cast<int>(m_pEnd - m_pCursor);
    m_pCursor = m_pEnd;
    return TOKEN_FACE_NAME;
}

}  // namespace omsa
