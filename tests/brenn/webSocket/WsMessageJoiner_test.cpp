// Joining the pieces of received frames into messages, the UTF-8 check of text messages,
// and the reading of WebSocket URLs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brenn/webSocket/WebSocket.h"
#include "brenn/webSocket/WsMessageJoiner.h"

namespace OMSA_UNITY_ID {

using omsa::WebSocket;
using omsa::WsMessageJoiner;
using Result = WsMessageJoiner::Result;

// A piece of a frame's payload as the socket reports it. The bytes are a std::string so that zero
// bytes and empty pieces keep their exact length.
struct Piece {
    std::string bytes;
    bool binary;
    bool final;
};

// Every piece before the last must leave the joiner pending; the last one brings the outcome. The
// binary flag, like the message, is compared just for kMessage.
struct JoinCase {
    const char* name;
    std::vector<Piece> pieces;
    Result last;
    std::string message;  // when last is kMessage
    bool binary;
};

class JoinTest : public testing::TestWithParam<JoinCase> {};

TEST_P(JoinTest, PiecesBecomeOneMessage) {
    const JoinCase& c = GetParam();
    // The cap is 16 bytes for the whole message, not for one piece: 10 + 6 bytes still pass, 10 +
    // 7 are too large.
    WsMessageJoiner joiner(16);
    for (size_t i = 0; i + 1 < c.pieces.size(); ++i) {
        const Piece& p = c.pieces[i];
        ASSERT_EQ(joiner.add(p.bytes.data(), p.bytes.size(), p.binary, p.final), Result::kPending) << i;
    }
    // A case needs at least one piece, since back() of an empty vector is undefined.
    const Piece& p = c.pieces.back();
    ASSERT_EQ(joiner.add(p.bytes.data(), p.bytes.size(), p.binary, p.final), c.last);
    if (c.last == Result::kMessage) {
        EXPECT_EQ(joiner.isBinary(), c.binary);
        EXPECT_EQ(joiner.take(), c.message);
    }
    // This holds after the failures as well: kEmpty, kTooLarge and kBadText must drop the bytes
    // gathered so far, or they would end up in front of the "ok" below.
    EXPECT_FALSE(joiner.pending());
    // The joiner starts afresh after every outcome.
    ASSERT_EQ(joiner.add("ok", 2, false, true), Result::kMessage);
    EXPECT_EQ(joiner.take(), "ok");
}

// Text is judged as a whole message, not frame by frame: "fr\xC3" stays pending although it stops
// inside a character, and the next frame completes it, while the same byte at the end of the
// message gives kBadText. Literals with a zero byte need the explicit length, or the string would
// end at the zero. gtest builds test names from the name field, so names must be unique and use
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, JoinTest,
    testing::Values(
        JoinCase{"OnePiece", {{"hello", false, true}}, Result::kMessage, "hello", false},
        JoinCase{"FramesOfOneMessage", {{"fr", false, false}, {"ag", false, false}, {"ment", false, true}},
                 Result::kMessage, "fragment", false},
        // Continuation frames may be reported with another type; the first frame's holds.
        JoinCase{"TypeOfTheFirstFrame", {{"\x01", true, false}, {"\x02", false, true}}, Result::kMessage,
                 std::string("\x01\x02"), true},
        JoinCase{"ACharacterSplitOverFrames", {{"fr\xC3", false, false}, {"\xA9m", false, false}, {"ent", false, true}},
                 Result::kMessage, "fr\xC3\xA9ment", false},
        JoinCase{"AnEmptyFinalPieceEndsTheMessage", {{"abc", false, false}, {"", false, true}}, Result::kMessage,
                 "abc", false},
        JoinCase{"ZeroBytesKept", {{std::string("a\0b", 3), true, true}}, Result::kMessage, std::string("a\0b", 3),
                 true},
        JoinCase{"AnEmptyMessage", {{"", false, false}, {"", false, true}}, Result::kEmpty, "", false},
        JoinCase{"AtTheCap", {{"0123456789", true, false}, {"abcdef", true, true}}, Result::kMessage,
                 "0123456789abcdef", true},
        JoinCase{"PastTheCap", {{"0123456789", true, false}, {"abcdefg", true, true}}, Result::kTooLarge, "", true},
        JoinCase{"TextThatIsNotUtf8", {{"ab\xFF", false, true}}, Result::kBadText, "", false},
        JoinCase{"ACharacterCutAtTheEnd", {{"ab", false, false}, {"\xC3", false, true}}, Result::kBadText, "",
                 false},
        JoinCase{"BinaryIsNotChecked", {{"\xFF\xFE", true, true}}, Result::kMessage, "\xFF\xFE", true}),
    [](const testing::TestParamInfo<JoinCase>& info) { return std::string(info.param.name); });

// The text is compared just for valid input; what a failed decode leaves in the output is not
// checked.
struct Utf8Case {
    const char* name;
    std::string bytes;
    bool valid;
    std::u16string text;
};

class Utf8Test : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Test, DecodesWellFormedTextOnly) {
    const Utf8Case& c = GetParam();
    std::u16string out;
    ASSERT_EQ(omsa::decodeUtf8(c.bytes.data(), c.bytes.size(), &out), c.valid);
    // Without an output string the decoder only checks the bytes, and must reach the same verdict.
    EXPECT_EQ(omsa::decodeUtf8(c.bytes.data(), c.bytes.size(), nullptr), c.valid);
    if (c.valid) {
        EXPECT_EQ(out, c.text);
    }
}

// Characters above U+FFFF become two UTF-16 units, so the nine bytes of TwoThreeFourBytes give
// four units. The refused inputs each break one rule: C0 AF and E0 80 AF are longer spellings of
// '/', ED A0 80 would be the surrogate U+D800, F4 90 80 80 would be U+110000, and 28 in
// BadContinuation is no continuation byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Test,
    testing::Values(Utf8Case{"Ascii", "abc", true, u"abc"}, Utf8Case{"Empty", "", true, u""},
                    Utf8Case{"TwoThreeFourBytes", "\xC3\xA9\xE2\x9C\x93\xF0\x9F\x98\x80", true, u"\u00E9\u2713\U0001F600"},
                    Utf8Case{"Zero", std::string("a\0b", 3), true, std::u16string(u"a\0b", 3)},
                    Utf8Case{"LargestCharacter", "\xF4\x8F\xBF\xBF", true, u"\U0010FFFF"},
                    Utf8Case{"LoneContinuation", "\x80", false, u""},
                    Utf8Case{"OverlongSlash", "\xC0\xAF", false, u""},
                    Utf8Case{"OverlongThreeBytes", "\xE0\x80\xAF", false, u""},
                    Utf8Case{"Surrogate", "\xED\xA0\x80", false, u""},
                    Utf8Case{"PastU10FFFF", "\xF4\x90\x80\x80", false, u""},
                    Utf8Case{"Truncated", "\xE2\x9C", false, u""},
                    Utf8Case{"BadContinuation", "\xE2\x28\xA1", false, u""}),
    [](const testing::TestParamInfo<Utf8Case>& info) { return std::string(info.param.name); });

// The expected parts of one URL. The path includes the query, and is "/" when the URL has none.
struct UrlCase {
    const char* name;
    std::string url;
    std::string host;
    int port;
    std::string path;
    bool tls;
};

class UrlTest : public testing::TestWithParam<UrlCase> {};

TEST_P(UrlTest, HostPortPathAndTls) {
    const UrlCase& c = GetParam();
    const WebSocket::UrlParts parts = WebSocket::parseUrl(c.url);
    EXPECT_EQ(parts.host, c.host);
    EXPECT_EQ(parts.port, c.port);
    EXPECT_EQ(parts.path, c.path);
    EXPECT_EQ(parts.tls, c.tls);
}

// Without a port, wss gives 443, and ws or no prefix gives 80. A ':' followed by no usable number
// gives 0 instead of the default: no digits, 65536 and a number too long for an int all end there.
// User information stops at the last '@' before the path, so "u:P@W:1@host:81" gives host "host"
// and port 81, while the '@' in "h/a@b" belongs to the path.
INSTANTIATE_TEST_SUITE_P(
    Cases, UrlTest,
    testing::Values(UrlCase{"BareHost", "ws://example.org", "example.org", 80, "/", false},
                    UrlCase{"PortPathQuery", "ws://127.0.0.1:8080/e?k=1", "127.0.0.1", 8080, "/e?k=1", false},
                    UrlCase{"Tls", "wss://h:8443/a/b?q=1&r=2", "h", 8443, "/a/b?q=1&r=2", true},
                    UrlCase{"TlsDefaultPort", "wss://h/x", "h", 443, "/x", true},
                    UrlCase{"NoPrefix", "h:99/p", "h", 99, "/p", false},
                    // The first ':' is the port's, even after the first '/'.
                    UrlCase{"ColonInThePath", "ws://h/a:81/b", "h/a", 81, "/a:81/b", false},
                    UrlCase{"NoDigits", "ws://h:/p", "h", 0, "/p", false},
                    UrlCase{"OverlongPort", "ws://h:99999999999999999999999/p", "h", 0, "/p", false},
                    UrlCase{"PastTheLastPort", "ws://h:65536/p", "h", 0, "/p", false},
                    UrlCase{"LastPort", "ws://h:65535", "h", 65535, "/", false},
                    UrlCase{"Empty", "", "", 80, "/", false},
                    // User information names no host; a password may hold ':' and '@'.
                    UrlCase{"UserAndPassword", "ws://u:PW@host/p", "host", 80, "/p", false},
                    UrlCase{"UserPasswordPort", "wss://u:P@W:1@host:81/p", "host", 81, "/p", true},
                    UrlCase{"AtInThePathOnly", "ws://h/a@b", "h", 80, "/a@b", false}),
    [](const testing::TestParamInfo<UrlCase>& info) { return std::string(info.param.name); });

}  // namespace OMSA_UNITY_ID
