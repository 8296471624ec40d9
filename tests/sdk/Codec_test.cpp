// The wire codec: request bodies byte for byte, replies of every shape the server sends,
// and the limits of the compression utility.
#include <gtest/gtest.h>
#include <zlib.h>

#include <optional>
#include <string>
#include <vector>

#include "SdkFixture.h"
#include "sdk/ZUGAMESDK/NetWorkManager/DecodeGzipBase64.h"
#include "sdk/ZUGAMESDK/NetWorkManager/qdlLFCGzipUtillity.h"
#include "servers/PlatformMock.h"
#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

using omsa_test::kTestTable;
using omsa_test::PlatformMock;

// The numbers of a coded body, after inflating and dropping the frame.
std::vector<unsigned> numbersOf(const std::string& body) {
    // Takes a body apart by hand rather than through the decoder, so the tests that use it check
    // the writer alone. The inflated text looks like x12_34y: a one-character frame on each side,
    // decimal numbers between, underscores as separators.
    const std::optional<std::string> text = qdlLFCGzipUtillity::uncompressZippedData(body);
    EXPECT_TRUE(text.has_value());
    EXPECT_EQ(text->front(), 'x');
    EXPECT_EQ(text->back(), 'y');
    std::vector<unsigned> numbers;
    size_t start = 1;
    // The last number has no underscore after it, so it ends before the closing y. With x12_34y,
    // start 1 and stop 3 give 12; from 4 no underscore is found, stop becomes 6 and gives 34;
    // start is then 7, the size, and the loop ends.
    while (start < text->size()) {
        size_t stop = text->find('_', start);
        if (stop == std::string::npos) stop = text->size() - 1;
        numbers.push_back(static_cast<unsigned>(std::stoul(text->substr(start, stop - start))));
        start = stop + 1;
    }
    return numbers;
}

// What the table adds at position i. The table starts over after 64 positions, so t(64) equals
// t(0), and the cast keeps a byte above 127 from counting as negative.
unsigned t(size_t i) { return static_cast<unsigned char>(kTestTable[i % 64]); }

TEST(Codec, RequestBodyIsScrambledBase64OfCompactJson) {
    struct Case {
        nlohmann::json dictionary;
        std::string json;    // what the writer makes of it
        std::string base64;  // on lines of 64 with CRLF
    };
    const Case cases[] = {
        {{{"a", "1"}}, R"({"a":"1"})", "eyJhIjoiMSJ9"},
        // A number stays a number: 7 bytes of JSON, still 12 characters of base64.
        {{{"a", 1}}, R"({"a":1})", "eyJhIjoxfQ=="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const std::optional<std::string> body = DecodeGzipBase64::codingJSON(c.dictionary, kTestTable);
        ASSERT_TRUE(body.has_value());
        // A gzip stream (RFC 1952 magic).
        ASSERT_GE(body->size(), 2u);
        EXPECT_EQ(static_cast<unsigned char>((*body)[0]), 0x1f);
        EXPECT_EQ(static_cast<unsigned char>((*body)[1]), 0x8b);
        const std::vector<unsigned> numbers = numbersOf(*body);
        // Each base64 character becomes exactly one number, padding included: the code of the
        // character plus the table's byte for its position. The first case begins with e, code
        // 101, so its first number is 101 + t(0).
        ASSERT_EQ(numbers.size(), c.base64.size());
        for (size_t i = 0; i < numbers.size(); ++i) {
            EXPECT_EQ(numbers[i], static_cast<unsigned char>(c.base64[i]) + t(i)) << "position " << i;
        }
    }
}

TEST(Codec, LongRequestsBreakTheirBase64WithCrlfAndRestartTheTable) {
    // 60 bytes of value make more than 64 characters of base64.
    const nlohmann::json dictionary = {{"k", std::string(60, 'v')}};
    // The JSON is 68 bytes, which makes 92 characters of base64, 94 with the one CRLF. The break
    // fills positions 64 and 65, so the second line's text starts at 66, where the next search
    // begins.
    const std::string base64 = DecodeGzipBase64::base64Lines(dictionary.dump());
    ASSERT_GT(base64.size(), 66u);
    EXPECT_EQ(base64.substr(64, 2), "\r\n");
    EXPECT_EQ(base64.find("\r\n", 66), std::string::npos);  // none after the last line
    const std::vector<unsigned> numbers = numbersOf(*DecodeGzipBase64::codingJSON(dictionary, kTestTable));
    // CR and LF are scrambled like the other characters and take up table positions of their own,
    // so there are as many numbers as characters with the break counted in.
    ASSERT_EQ(numbers.size(), base64.size());
    // Positions 64 and 65 carry CR and LF on t(0) and t(1) again.
    EXPECT_EQ(numbers[64], 13u + t(0));
    EXPECT_EQ(numbers[65], 10u + t(1));
    EXPECT_EQ(numbers[63], static_cast<unsigned char>(base64[63]) + t(63));
}

TEST(Codec, RepliesDecodeFromGzipOrZlib) {
    // The reply mixes a number, text outside ASCII and a nested object, so that whole-value
    // equality also covers UTF-8 and nesting, once for each kind of compressed stream.
    const nlohmann::json reply = {{"code", 1}, {"msg", "好"}, {"data", {{"url", "https://u.test/x"}}}};
    for (bool zlib : {false, true}) {
        SCOPED_TRACE(zlib ? "zlib" : "gzip");
        EXPECT_EQ(DecodeGzipBase64::decodingJSON(PlatformMock::encode(reply.dump(), kTestTable, zlib), kTestTable),
                  reply);
    }
    // The request of the first case decodes back as a reply built from it.
    const std::string requestJson = R"({"a":"1"})";
    EXPECT_EQ(DecodeGzipBase64::decodingJSON(PlatformMock::encode(requestJson, kTestTable), kTestTable),
              nlohmann::json({{"a", "1"}}));
}

TEST(Codec, RepliesThatDoNotDecodeGiveNull) {
    // Dereferences the result outright, so it must not be given an empty text: gzipData returns no
    // value for one. That is why the empty case below passes a bare string instead.
    auto gzip = [](const std::string& text) { return *qdlLFCGzipUtillity::gzipData(text); };
    // Valid base64 of JSON that is cut short. It passes the base64 step and fails only when the
    // JSON is parsed.
    const std::string notJson = DecodeGzipBase64::base64Lines("{\"a\":");
    struct Case {
        const char* name;
        std::string body;
    };
    const Case cases[] = {
        {"empty text", std::string()},
        {"one character", gzip("x")},
        {"only the frame", gzip("xy")},
        // Base64 in 64-character lines: the CRLF fails the strict decoding.
        {"line break", PlatformMock::encode(nlohmann::json({{"k", std::string(60, 'v')}}).dump(), kTestTable, false,
                                            true)},
        {"not compressed", "x12_34y"},
        {"numbers of no base64 character", gzip("x1_2_3_4y")},
        {"base64 of no JSON", gzip(DecodeGzipBase64::scramble(notJson, kTestTable))},
        {"JSON of no dictionary or array", PlatformMock::encode("\"text\"", kTestTable)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(DecodeGzipBase64::decodingJSON(c.body, kTestTable).is_null());
    }
}

TEST(Codec, AParseErrorIsLogged) {
    // The capture has to exist before the decoding below, since the message is written during that
    // call. The input is the same cut JSON as in the test above; here the log line matters as well
    // as the null.
    omsa_test::LogCapture log;
    const std::string text = DecodeGzipBase64::scramble(DecodeGzipBase64::base64Lines("{\"a\":"), kTestTable);
    EXPECT_TRUE(DecodeGzipBase64::decodingJSON(*qdlLFCGzipUtillity::gzipData(text), kTestTable).is_null());
    EXPECT_TRUE(log.contains("JSON序列化失败----"));
}

TEST(Codec, ValuesKeepTheirKinds) {
    // The number 1 and the text "1" sit side by side, at the top and inside the array. They do not
    // compare equal, so a decoder that turned one into the other would fail here.
    const nlohmann::json reply = {{"a", 1}, {"b", "1"}, {"c", 1.5}, {"d", nullptr}, {"e", {1, "2"}}};
    EXPECT_EQ(DecodeGzipBase64::decodingJSON(PlatformMock::encode(reply.dump(), kTestTable), kTestTable), reply);
}

TEST(Codec, ScrambledNumbersAreTheDecimalSumsOfTheCodes) {
    // Tables of low and high bytes make sums of one, two and three digits (0 to 510).
    std::string low, high;
    for (int k = 0; k < 64; ++k) {
        low.push_back(static_cast<char>(k));
        high.push_back(static_cast<char>(192 + k));
    }
    // All 256 byte values, twice over: 512 characters, or eight passes through the table. The
    // smallest sum is 0 + 0 with the low table, the largest 255 + 255 = 510 at position 255 with
    // the high one.
    std::string text;
    for (int c = 0; c < 256; ++c) text.push_back(static_cast<char>(c));
    text += text;
    for (const std::string& table : {low, high, std::string(kTestTable)}) {
        std::string expected = "x";
        for (size_t i = 0; i < text.size(); ++i) {
            if (i > 0) expected += '_';
            expected += std::to_string(static_cast<unsigned char>(text[i]) + static_cast<unsigned char>(table[i % 64]));
        }
        expected += 'y';
        EXPECT_EQ(DecodeGzipBase64::scramble(text, table), expected);
    }
    // With no characters there are no numbers and no separators, and just the two frame characters
    // remain.
    EXPECT_EQ(DecodeGzipBase64::scramble("", kTestTable), "xy");
}

TEST(Codec, UnscrambleReadsEachPartAsANumber) {
    // With 48 taken off each number, 113 gives 65, A, and 114 gives 66, B. In the modulo case
    // 65649 wraps to 113, and -65483 wraps to 53, which gives the character 5. A part read as 0
    // would fall below zero, and 200 gives 152, past ASCII; both make the whole result empty.
    const std::string zeros(64, '0');  // t(i) = 48 everywhere
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::string> base64;
    };
    const Case cases[] = {
        {"digits", "x113_114y", "AB"},
        {"space and sign before the digits", "x 113_+114y", "AB"},
        {"text after the digits", "x113abc_114.5y", "AB"},
        {"leading zeros past eighteen digits", "x000000000000000000000113_114y", "AB"},
        {"modulo 65536", "x65649_-65483y", std::string("A\x05")},
        {"a part that is no number is 0", "xabc_114y", std::nullopt},
        {"an empty part is 0", "x_114y", std::nullopt},
        {"saturated beyond 64 bits", "x99999999999999999999999y", std::nullopt},
        {"a code unit past ASCII", "x200y", std::nullopt},
        {"multi-byte frame characters", "\xc3\xa9" "113_114\xe5\xa5\xbd", "AB"},
        {"only the frame", "xy", std::nullopt},
        {"one character", "\xe5\xa5\xbd", std::nullopt},
        {"a cut first character", "\xe5x", std::nullopt},
        {"no first character", "\x80" "113y", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeGzipBase64::unscramble(c.text, zeros), c.base64);
    }
}

TEST(Codec, Base64DecodingIsStrict) {
    struct Case {
        std::string text;
        std::optional<std::string> bytes;
    };
    // An empty text is valid and gives empty bytes, which is not the same as no value. Otherwise
    // the length must be a multiple of four, with padding only at the very end and no character
    // from outside the standard alphabet, line breaks and spaces included.
    const Case cases[] = {
        {"", ""},
        {"QQ==", "A"},
        {"QUI=", "AB"},
        {"QUJD", "ABC"},
        {"QUJDQUJDQQ==", "ABCABCA"},
        {"QUJD/+/+", std::string("ABC\xff\xef\xfe")},
        {"QUJ", std::nullopt},
        {"QQ==QUJD", std::nullopt},  // padding before the last group
        {"Q===", std::nullopt},
        {"QU=D", std::nullopt},
        {"QUJD\r\nQUJD", std::nullopt},
        {"QUJ-", std::nullopt},
        {"QU JD", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DecodeGzipBase64::base64DecodeStrict(c.text), c.bytes);
    }
}

TEST(Gzip, EmptyInputs) {
    omsa_test::LogCapture log;
    EXPECT_FALSE(qdlLFCGzipUtillity::gzipData("").has_value());
    EXPECT_TRUE(log.contains("+[qdlLFCGzipUtillity gzipData:]: Error: Can't compress an empty or nil NSData object"));
    // Inflating treats emptiness differently from compressing: an empty input comes back as an
    // empty string, so a caller that checks only for a value sees success.
    const std::optional<std::string> same = qdlLFCGzipUtillity::uncompressZippedData("");
    ASSERT_TRUE(same.has_value());
    EXPECT_TRUE(same->empty());
}

TEST(Gzip, InflatingStopsAt16MiB) {
    // zlib streams of 16 MiB exactly and one byte more, both far smaller compressed.
    for (size_t size : {qdlLFCGzipUtillity::kMaxUncompressed, qdlLFCGzipUtillity::kMaxUncompressed + 1}) {
        const std::string plain(size, 'a');
        // compressBound gives the largest size the packed data could need. compress then stores
        // the real size in length, and the resize below cuts off the unused tail so that only the
        // stream itself is inflated.
        uLongf length = compressBound(plain.size());
        std::string packed(length, '\0');
        ASSERT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &length,
                           reinterpret_cast<const Bytef*>(plain.data()), plain.size()),
                  Z_OK);
        packed.resize(length);
        const std::optional<std::string> out = qdlLFCGzipUtillity::uncompressZippedData(packed);
        // The limit is inclusive: exactly kMaxUncompressed bytes still inflate, and one byte more
        // gives no value instead of a shortened text.
        EXPECT_EQ(out.has_value(), size <= qdlLFCGzipUtillity::kMaxUncompressed) << size;
        if (out) {
            EXPECT_EQ(out->size(), size);
        }
    }
}

TEST(Gzip, ACutStreamGivesNothing) {
    // Half of the stream never reaches its end marker. The bytes that could be inflated up to the
    // cut are not handed out; the result is no value at all.
    const std::string packed = *qdlLFCGzipUtillity::gzipData(std::string(1000, 'q'));
    EXPECT_FALSE(qdlLFCGzipUtillity::uncompressZippedData(packed.substr(0, packed.size() / 2)).has_value());
}

}  // namespace OMSA_UNITY_ID
