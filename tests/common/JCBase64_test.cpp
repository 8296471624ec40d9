/*
 * Checks Base64 encoding and decoding in both directions. Two helpers size the output, run the
 * library call and cut the string to the returned length; both expect a zero byte right behind the
 * result, so a caller's buffer needs one byte more than the text.
 */
#include "common/util/JCBase64.h"

#include <gtest/gtest.h>

#include <string>

namespace OMSA_UNITY_ID {

std::string encode(const std::string& bytes) {
    // Three input bytes, or a part of three, become four characters: 4 bytes give 4 * ((4 + 2) /
    // 3) = 8, plus one for the terminator.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '#');
    const int n = omsa::base64Encode(out.data(), bytes.data(), static_cast<unsigned>(bytes.size()));
    EXPECT_EQ(out[static_cast<size_t>(n)], 0);
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string decode(const std::string& text) {
    std::string out(3 * (text.size() / 4) + 1, '#');
    const int n = omsa::encodeGetChar(out.data(), text.data(), static_cast<unsigned>(text.size()));
    EXPECT_EQ(out[static_cast<size_t>(n)], 0);
    out.resize(static_cast<size_t>(n));
    return out;
}

TEST(Base64, Rfc4648Vectors) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, coded] : vectors) {
        SCOPED_TRACE(plain);
        EXPECT_EQ(encode(plain), coded);
        EXPECT_EQ(decode(coded), plain);
    }
}

TEST(Base64, EveryByteValueRoundTripsThroughTheWholeAlphabet) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
    // These lengths leave remainders 2, 0 and 1 modulo 3, which covers one, no and two padding
    // characters.
    for (size_t len : {size_t{254}, size_t{255}, size_t{256}}) {
        const std::string part = bytes.substr(0, len);
        const std::string coded = encode(part);
        EXPECT_EQ(coded.size(), 4 * ((len + 2) / 3));
        EXPECT_EQ(decode(coded), part);
    }
    // The 24 bits split into 62, 63, 62, 63, the two values outside letters and digits.
    EXPECT_EQ(encode("\xfb\xff\xbf"), "+/+/");
}

TEST(Base64, DecodeStopsAGroupAtPaddingAndIgnoresAPartialGroup) {
    EXPECT_EQ(decode("QUI="), "AB");
    EXPECT_EQ(decode("QQ=="), "A");
    EXPECT_EQ(decode("QUJD" "QQ"), "ABC");  // the trailing two characters are no group
    EXPECT_EQ(omsa::decodeGetByte('A'), 0);
    EXPECT_EQ(omsa::decodeGetByte('/'), 63);
    EXPECT_EQ(omsa::decodeGetByte('='), 64);
    EXPECT_EQ(omsa::decodeGetByte('*'), 64);
}

}  // namespace OMSA_UNITY_ID
