#pragma once
#include <cstdint>

namespace omsa {

// The header text of an HTTP response, split in place: every text is a pointer into the
// parsed text with a length; nothing is copied.
struct RequestHeader {
    static constexpr int kMaxHeaderLines = 26;

    struct Line {
        const char* name;
        int nameLength;
        const char* value;
        int valueLength;
    };

    const char* start;
    // The three tokens of the first line: for a response, the protocol version, the
    // status code and the first word of the reason phrase.
    const char* first;
    int firstLength;
    const char* second;
    int secondLength;
    const char* third;  // "HTTP/1.0" with length 0 when the first line has two tokens
    int thirdLength;
    int lineCount;  // includes a line that failed to parse
    Line lines[kMaxHeaderLines];
};

// Splits the first line of text into its tokens. Returns the position of the line end
// (the carriage return) or null when the line has no white space or ends after its first
// token.
const char* request_line_parse(RequestHeader* header, const char* text, int);
// The first line, then up to 26 header lines of the form name: value. Returns 0, or -1
// when the text is malformed; the lines parsed so far stay recorded.
int request_header_parse(RequestHeader* header, const char* text, int);

// Token helpers of the Cache-Control reader. A token ends at a space, a comma, "=" or the
// end of the text.
unsigned int _getTokeHash(const char*& p);
void _getSplit(const char*& p);
// The decimal digits at p, saturated at INT_MAX; p moves past all of them.
int _getNumber(const char*& p);

// The parsed header of a response, with the Cache-Control directives read.
class JCHttpHeader {
public:
    // text must outlive the object, which points into it.
    explicit JCHttpHeader(const char* text);

    // Reads the directives of one Cache-Control value. Returns true.
    bool parseCacheControl(const char* value, int length);

    int64_t getExpires() const { return m_nExpires; }
    const char* getLastModifyed() const { return ""; }
    const char* getPragma() const { return ""; }
    const char* getContentType() const { return ""; }
    const char* getETag() const { return ""; }

    RequestHeader m_kHeader;
    int64_t m_nExpires;  // never filled
    bool m_bNoCache;
    bool m_bNoStore;
    uint32_t m_nMaxAge;  // seconds as written, 0 when absent
    uint8_t m_nSpare;
};

}  // namespace omsa
