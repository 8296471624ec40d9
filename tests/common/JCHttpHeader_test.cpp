#include "common/util/JCBKDRHash.h"
#include "common/util/JCHttpHeader.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

using omsa::JCHttpHeader;
using omsa::RequestHeader;

// A heap copy of exactly the text and its terminator, so that a read past the end is
// caught by the address sanitizer.
std::unique_ptr<char[]> exactCopy(const std::string& text) {
    std::unique_ptr<char[]> copy(new char[text.size() + 1]);
    std::memcpy(copy.get(), text.c_str(), text.size() + 1);
    return copy;
}

std::string str(const char* p, int n) { return p == nullptr ? "<null>" : std::string(p, static_cast<size_t>(n)); }

// The parsed header points into the text, which lives as long as the result.
struct Parsed {
    std::unique_ptr<char[]> text;
    RequestHeader header{};
    int result = 0;
};

Parsed parseHeader(const std::string& text) {
    Parsed parsed;
    parsed.text = exactCopy(text);
    parsed.result = omsa::request_header_parse(&parsed.header, parsed.text.get(), 0);
    return parsed;
}

TEST(JCHttpHeader, StatusLineHeaderLinesAndCacheControl) {
    const std::string text =
        "HTTP/1.1 200 OK\r\n"
        "Content-Type: text/plain\r\n"
        "Cache-Control: no-cache, max-age=3600\r\n"
        "\r\n";
    JCHttpHeader h(text.c_str());
    const RequestHeader& r = h.m_kHeader;
    EXPECT_EQ(r.start, text.c_str());
    EXPECT_EQ(str(r.first, r.firstLength), "HTTP/1.1");
    EXPECT_EQ(str(r.second, r.secondLength), "200");
    EXPECT_EQ(str(r.third, r.thirdLength), "OK");
    ASSERT_EQ(r.lineCount, 2);
    EXPECT_EQ(str(r.lines[0].name, r.lines[0].nameLength), "Content-Type");
    EXPECT_EQ(str(r.lines[0].value, r.lines[0].valueLength), "text/plain");
    EXPECT_EQ(str(r.lines[1].value, r.lines[1].valueLength), "no-cache, max-age=3600");
    EXPECT_TRUE(h.m_bNoCache);
    EXPECT_FALSE(h.m_bNoStore);
    EXPECT_EQ(h.m_nMaxAge, 3600u);
    EXPECT_EQ(h.getExpires(), 0);
    EXPECT_STREQ(h.getETag(), "");
}

TEST(JCHttpHeader, FirstLineShapes) {
    Parsed notFound = parseHeader("HTTP/1.1 404 Not Found\r\nA: b\r\n");
    EXPECT_EQ(notFound.result, 0);
    EXPECT_EQ(str(notFound.header.third, notFound.header.thirdLength), "Not");

    // Two tokens: the third is the constant "HTTP/1.0" with length 0.
    Parsed two = parseHeader("HTTP/1.1 204\r\nA: b\r\n");
    EXPECT_EQ(two.result, 0);
    EXPECT_EQ(str(two.header.second, two.header.secondLength), "204");
    EXPECT_STREQ(two.header.third, "HTTP/1.0");
    EXPECT_EQ(two.header.thirdLength, 0);

    RequestHeader r{};

    const char noSpace[] = "HTTP/1.1";
    EXPECT_EQ(omsa::request_line_parse(&r, noSpace, 0), nullptr);
    const char oneToken[] = "HTTP/1.1\r\nA: b\r\n";
    EXPECT_EQ(omsa::request_line_parse(&r, oneToken, 0), nullptr);
    const char ok[] = "HTTP/1.1 200 OK\r\n";
    EXPECT_EQ(omsa::request_line_parse(&r, ok, 0), ok + 15);

    EXPECT_EQ(parseHeader("HTTP/1.1 200 OK").result, -1);  // the first line ends the text
    for (const char* bare : {"HTTP/1.1 200 OK\r\n", "HTTP/1.1 200 OK\r\n\r\n"}) {
        Parsed p = parseHeader(bare);
        EXPECT_EQ(p.result, 0);
        EXPECT_EQ(p.header.lineCount, 0);
    }
}

TEST(JCHttpHeader, MalformedLinesKeepWhatWasParsed) {
    struct Case {
        const char* text;
        int result;
        int lineCount;
    };
    const Case cases[] = {
        {"HTTP/1.1 200 OK\r\nA: 1\r\nEmpty:\r\nB: 2\r\n", -1, 2},
        {"HTTP/1.1 200 OK\r\nA: 1\r\nBlank:   \r\n", -1, 2},
        {"HTTP/1.1 200 OK\r\nA: 1\r\nEnds:", -1, 2},
        {"HTTP/1.1 200 OK\r\nno colon here\r\nA: 1\r\n", -1, 1},
        {"HTTP/1.1 200 OK\r\nA: 1\r\n\r\nNot: parsed\r\n", 0, 1},
        // Lone line feeds end lines too, and the end of the text is never stepped over.
        {"HTTP/1.1 200 OK\nA: 1\nB: 2\n", 0, 2},
        {"HTTP/1.1 200 OK\n", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Parsed p = parseHeader(c.text);
        EXPECT_EQ(p.result, c.result);
        EXPECT_EQ(p.header.lineCount, c.lineCount);
    }
    // A failed line keeps its name; the lines before it keep name and value.
    Parsed p = parseHeader("HTTP/1.1 200 OK\nA: 1 \nEmpty:\n");
    const RequestHeader& r = p.header;
    EXPECT_EQ(str(r.lines[0].value, r.lines[0].valueLength), "1 ");
    EXPECT_EQ(str(r.lines[1].name, r.lines[1].nameLength), "Empty");
    EXPECT_EQ(r.lines[1].value, nullptr);
}

TEST(JCHttpHeader, OnlyTheFirst26LinesAreRecorded) {
    std::string text = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i < 30; ++i) text.append("H").append(std::to_string(i)).append(": v").append(std::to_string(i)).append("\r\n");
    text += "\r\n";
    Parsed p = parseHeader(text);
    const RequestHeader& r = p.header;
    EXPECT_EQ(p.result, 0);
    ASSERT_EQ(r.lineCount, RequestHeader::kMaxHeaderLines);
    EXPECT_EQ(str(r.lines[25].name, r.lines[25].nameLength), "H25");
    EXPECT_EQ(str(r.lines[25].value, r.lines[25].valueLength), "v25");

    // A Cache-Control line past the 26th is not read.
    std::string late = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i < 26; ++i) late += "H: v\r\n";
    late += "Cache-Control: no-store\r\n";
    EXPECT_FALSE(JCHttpHeader(late.c_str()).m_bNoStore);
}

TEST(JCHttpHeader, CacheControlDirectives) {
    struct Case {
        const char* value;
        bool noCache;
        bool noStore;
        uint32_t maxAge;
    };
    const Case cases[] = {
        {"no-cache, max-age=3600", true, false, 3600},
        {"max-age=600, no-store", false, true, 600},
        {"must-revalidate,no-store,no-cache", true, true, 0},
        {"max-age = 60", false, false, 0},  // the digits must follow the token's end directly
        {"max-age", false, false, 0},
        {"private, max-age=0", false, false, 0},
        {"No-Cache, MAX-AGE=5", false, false, 0},  // directive names are case-sensitive
        {"max-age=4294967295", false, false, INT_MAX},  // saturates, never wraps
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string text = std::string("HTTP/1.1 200 OK\r\nCache-Control: ") + c.value + "\r\n\r\n";
        JCHttpHeader h(text.c_str());
        EXPECT_EQ(h.m_bNoCache, c.noCache);
        EXPECT_EQ(h.m_bNoStore, c.noStore);
        EXPECT_EQ(h.m_nMaxAge, c.maxAge);
    }
    // The name is matched exactly.
    EXPECT_FALSE(JCHttpHeader("HTTP/1.1 200 OK\r\ncache-control: no-cache\r\n").m_bNoCache);
}

TEST(JCHttpHeader, OverlongMaxAgeIsLoggedAndSaturated) {
    const std::string text = "HTTP/1.1 200 OK\r\nCache-Control: max-age=1234567890123456\r\n";
    omsa_test::LogCapture captured;
    JCHttpHeader h(text.c_str());
    EXPECT_EQ(captured.text(), "parseCacheControl error\n");
    EXPECT_EQ(h.m_nMaxAge, static_cast<uint32_t>(INT_MAX));

    captured.clear();
    JCHttpHeader fifteen("HTTP/1.1 200 OK\r\nCache-Control: max-age=000000000000060\r\n");
    EXPECT_EQ(captured.text(), "");
    EXPECT_EQ(fifteen.m_nMaxAge, 60u);
}

TEST(JCHttpHeader, TokenHelpers) {
    const char text[] = "max-age=42, x";
    const char* p = text;
    EXPECT_EQ(omsa::_getTokeHash(p), omsa::JCBKDRHash::hashStr(reinterpret_cast<const unsigned char*>("max-age")));
    EXPECT_EQ(*p, '=');
    ++p;
    EXPECT_EQ(omsa::_getNumber(p), 42);
    omsa::_getSplit(p);
    EXPECT_EQ(*p, 'x');
}

}  // namespace OMSA_UNITY_ID
