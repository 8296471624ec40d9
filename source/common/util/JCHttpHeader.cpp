/*
 * Splits header text into pointers and lengths, then reads the cache directives from it. The
 * JCHttpHeader constructor runs request_header_parse, which takes the first line through
 * request_line_parse and then records the name: value lines. Recorded lines named Cache-Control go
 * to parseCacheControl, which walks a copy of the value with the token helpers. The constructor
 * does not look at the parse result, so directives recorded before a malformed line still count.
 */
#include "common/util/JCHttpHeader.h"

#include <climits>
#include <cstring>
#include <vector>

#include "common/util/JCBKDRHash.h"
#include "common/util/Log.h"

namespace omsa {

namespace {

// Leaves out line ends, unlike isWhite, so skipping spaces between tokens cannot run into the next
// line.
bool isSpace(char c) { return c == ' ' || c == '\t'; }
bool isWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A line ends before a carriage return and line feed, before a lone line feed, or at the
// end of the text.
bool atLineEnd(const char* p) { return *p == 0 || *p == '\n' || (p[0] == '\r' && p[1] == '\n'); }

// Moves p past the line end it stands on.
const char* skipLineEnd(const char* p) {
    if (*p == '\r') ++p;
    if (*p == '\n') ++p;
    return p;
}

bool isCacheSplit(char c) { return c == ' ' || c == ',' || c == '='; }

// A number of more than this many digits is an error.
constexpr int kMaxAgeDigits = 15;

unsigned int hashOf(const char* directive) {
    return JCBKDRHash::hashStr(reinterpret_cast<const unsigned char*>(directive));
}

}  // namespace

const char* request_line_parse(RequestHeader* header, const char* text, int) {
    const char* p = text;
    while (*p != 0 && !isWhite(*p)) ++p;
    if (*p == 0 || (p[0] == '\r' && p[1] == '\n')) return nullptr;
    // From here the tokens are recorded: "HTTP/1.1 404 Not Found" gives lengths 8, 3 and 3, and
    // the rest of the reason phrase is skipped.
    header->first = text;
    header->firstLength = static_cast<int>(p - text);

    while (isSpace(*p)) ++p;
    const char* token = p;
    while (*p != 0 && !isWhite(*p)) ++p;
    header->second = token;
    header->secondLength = static_cast<int>(p - token);
    while (isSpace(*p)) ++p;
    if (*p == 0 || *p == '\r' || *p == '\n') {
        header->third = "HTTP/1.0";
        header->thirdLength = 0;
        return p;
    }

    token = p;
    while (*p != 0 && !isWhite(*p)) ++p;
    header->third = token;
    header->thirdLength = static_cast<int>(p - token);
    while (*p != 0 && *p != '\r' && *p != '\n') ++p;
    return p;
}

int request_header_parse(RequestHeader* header, const char* text, int) {
    header->start = text;
    const char* p = request_line_parse(header, text, 0);
    // A first line that runs to the end of the text without a line end counts as malformed as
    // well.
    if (p == nullptr || *p == 0) return -1;
    // A lone line feed ends the line too: never step over the end of the text. A blank
    // line ends the header.
    p = skipLineEnd(p);
    if (atLineEnd(p)) return 0;

    // The bound protects the fixed array; lines beyond it are ignored and the result is still 0.
    while (header->lineCount < RequestHeader::kMaxHeaderLines) {
        // The count goes up before the line is checked, so a failed line is included. If it has no
        // colon its name is never set, which is why the constructor tests for null.
        RequestHeader::Line& line = header->lines[header->lineCount++];
        const char* name = p;
        while (*p != ':') {
            if (atLineEnd(p)) return -1;
            ++p;
        }
        line.name = name;
        line.nameLength = static_cast<int>(p - name);
        ++p;
        while (isSpace(*p)) ++p;
        // A name without a value stops the parse, leaving this line's value unset.
        if (atLineEnd(p)) return -1;
        const char* value = p;
        while (!atLineEnd(p)) ++p;
        line.value = value;
        line.valueLength = static_cast<int>(p - value);

        p = skipLineEnd(p);
        if (atLineEnd(p)) return 0;
    }
    return 0;
}

unsigned int _getTokeHash(const char*& p) {
    // The length is hashed, so no terminator is needed, and p is left on the separator: for
    // "max-age=60" it stands on "=".
    const char* start = p;
    while (*p != 0 && !isCacheSplit(*p)) ++p;
    return JCBKDRHash::hashMem(reinterpret_cast<const unsigned char*>(start), static_cast<int>(p - start));
}

void _getSplit(const char*& p) {
    while (*p != 0 && isCacheSplit(*p)) ++p;
}

int _getNumber(const char*& p) {
    int value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        const int digit = *p - '0';
        // The test comes before the multiplication so that it cannot overflow. 2147483647 is still
        // computed exactly, 2147483648 becomes INT_MAX, and further digits keep it there.
        value = value > (INT_MAX - digit) / 10 ? INT_MAX : value * 10 + digit;
    }
    return value;
}

JCHttpHeader::JCHttpHeader(const char* text)
    : m_kHeader{}, m_nExpires(0), m_bNoCache(false), m_bNoStore(false), m_nMaxAge(0), m_nSpare(0) {
    request_header_parse(&m_kHeader, text, 0);
    static constexpr char kCacheControl[] = "Cache-Control";
    constexpr int kCacheControlLength = sizeof kCacheControl - 1;
    // Several Cache-Control lines add up: flags stay set once seen, and a later max-age replaces
    // an earlier one.
    for (int i = 0; i < m_kHeader.lineCount; ++i) {
        const RequestHeader::Line& line = m_kHeader.lines[i];
        if (line.name != nullptr && line.nameLength == kCacheControlLength &&
            std::memcmp(line.name, kCacheControl, kCacheControlLength) == 0) {
            parseCacheControl(line.value, line.valueLength);
        }
    }
}

bool JCHttpHeader::parseCacheControl(const char* value, int length) {
    if (value == nullptr || length <= 0) return true;
    // The value inside the header text has no terminator of its own; the copy gets one, which
    // stops the token helpers at the end of the value.
    std::vector<char> text(value, value + length);
    text.push_back(0);
    // Directives are compared by hash; the known ones are hashed once, on the first call that gets
    // here.
    static const unsigned int kHashNoCache = hashOf("no-cache");
    static const unsigned int kHashNoStore = hashOf("no-store");
    static const unsigned int kHashMustRevalidate = hashOf("must-revalidate");
    static const unsigned int kHashMaxAge = hashOf("max-age");
    const char* p = text.data();
    while (*p != 0) {
        const unsigned int hash = _getTokeHash(p);
        if (hash == kHashMaxAge) {
            if (*p == 0) {
                m_nMaxAge = 0;
                break;
            }
            // Steps over the separator to the digits. In "max-age=60, no-cache" this reads 60,
            // then _getSplit skips the comma and space, and the next round sets the no-cache flag.
            ++p;
            const char* digits = p;
            m_nMaxAge = static_cast<uint32_t>(_getNumber(p));
            // Too many digits are only logged; the saturated value is kept.
            if (p - digits > kMaxAgeDigits) LOGE("parseCacheControl error");
        } else if (hash == kHashNoCache) {
            m_bNoCache = true;
        } else if (hash == kHashNoStore) {
            m_bNoStore = true;
        } else if (hash == kHashMustRevalidate) {
            // Recognised; the engine keeps no flag for it.
        }
        // Together with _getTokeHash this moves p forward in each round, even when the value
        // starts with a separator, so the loop ends.
        _getSplit(p);
    }
    return true;
}

}  // namespace omsa
