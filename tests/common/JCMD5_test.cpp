#include "common/util/JCMD5.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace OMSA_UNITY_ID {

using omsa::JCMD5;

std::string md5Hex(const std::string& text) {
    JCMD5 digest;
    digest.GenerateMD5(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    return digest.ToString();
}

std::string referenceMd5Hex(const unsigned char* data, size_t n) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(data, n, out, &len, EVP_md5(), nullptr);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned i = 0; i < len; ++i) {
        hex.push_back(kDigits[out[i] >> 4]);
        hex.push_back(kDigits[out[i] & 15]);
    }
    return hex;
}

TEST(JCMD5, Rfc1321TestSuite) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, hex] : vectors) EXPECT_EQ(md5Hex(text), hex) << text;
}

// Lengths around the padding boundaries (55/56/64 bytes) and input fed in uneven pieces
// must agree with OpenSSL.
TEST(JCMD5, PaddingBoundariesAndPiecewiseInputMatchOpenSsl) {
    std::mt19937 rng(7);
    std::vector<unsigned char> data(4099);
    for (auto& b : data) b = static_cast<unsigned char>(rng());
    for (size_t n : {55, 56, 57, 63, 64, 65, 119, 120, 128, 1000, 4099}) {
        SCOPED_TRACE(n);
        JCMD5 whole;
        whole.GenerateMD5(data.data(), n);
        EXPECT_EQ(whole.ToString(), referenceMd5Hex(data.data(), n));

        omsa::md5_context ctx;
        omsa::md5_starts(&ctx);
        for (size_t at = 0, step = 1; at < n; at += step, step = step * 3 % 71 + 1) {
            omsa::md5_update(&ctx, data.data() + at, std::min(step, n - at));
        }
        unsigned long raw[4] = {};
        omsa::md5_finish(&ctx, reinterpret_cast<unsigned char*>(raw));
        EXPECT_EQ(JCMD5(raw), whole);
    }
}

TEST(JCMD5, HexTextStopsAtItsEnd) {
    const std::string hex = "900150983cd24fb0d6963f7d28e17f72";
    EXPECT_EQ(JCMD5(hex.c_str()).ToString(), hex);
    EXPECT_EQ(JCMD5("").ToString(), std::string(32, '0'));

    // A short text on the heap, sized exactly: reading past its end would be caught.
    std::unique_ptr<char[]> shortText(new char[4]);
    std::memcpy(shortText.get(), "abc", 4);
    EXPECT_EQ(JCMD5(shortText.get()).ToString(), "ab0c" + std::string(28, '0'));

    // Upper-case digits are not read.
    EXPECT_EQ(JCMD5("AB").ToString(), std::string(32, '0'));
    EXPECT_EQ(JCMD5::_httoi("0Xff"), 255u);
    EXPECT_EQ(JCMD5::_httoi("1a2g3"), 0x1a2u);
    EXPECT_EQ(JCMD5::_httoi("0xff"), 0u);  // only "0X" is a prefix
}

TEST(JCMD5, XorAndEquality) {
    const JCMD5 a("0123456789abcdef0123456789abcdef");
    const JCMD5 b("ffffffffffffffff0000000000000000");
    EXPECT_EQ((a + b).ToString(), "fedcba9876543210" "0123456789abcdef");
    EXPECT_EQ(a + a, JCMD5());
    EXPECT_FALSE(a == b);
    EXPECT_EQ((a + b) + b, a);
}

}  // namespace OMSA_UNITY_ID
