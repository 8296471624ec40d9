#include "common/util/JCEncrypt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

using omsa::JCEncrypt;

// The key of a host, from the MD5 text of the host and the pass code, computed here
// independently of the cipher.
std::string keyFrom(const std::string& md5Hex, const std::string& passCode) {
    std::string key = md5Hex;
    for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<char>(key[i] ^ passCode[i % 16]);
    return key;
}

// What the enciphering tools produce: the marker, then the body XORed with the key.
std::string encipher(const std::string& plain, const std::string& key) {
    std::string out = "!#$KELVRAD";
    for (size_t i = 0; i < plain.size(); ++i) out.push_back(static_cast<char>(plain[i] ^ key[i % 32]));
    return out;
}

const std::string kExampleMd5 = "5ababd603b22780302dd8d83498e5172";  // MD5 of "example.com"

// Runs first in this program: no location has been set yet.
TEST(JCEncrypt, MarkedDataBeforeAnyKeyStaysAsItIs) {
    std::string data = encipher("secret body", std::string(32, 'k'));
    const std::string before = data;
    omsa_test::LogCapture captured;
    EXPECT_FALSE(JCEncrypt::decrypt(data.data(), static_cast<int>(data.size())));
    EXPECT_EQ(captured.text(), "JCEncrypt::decrypt error: no key is set, the data stays enciphered\n");
    EXPECT_EQ(data, before);
}

TEST(JCEncrypt, KeyFollowsTheHostAndDeciphersInPlace) {
    omsa_test::LogCapture captured;
    const std::string key = JCEncrypt::getpassCode("example.com");
    EXPECT_EQ(key, keyFrom(kExampleMd5, JCEncrypt::kDefaultPassCode));

    // Longer than the key, so that it wraps.
    const std::string plain = "The quick brown fox jumps over the lazy dog, twice over: 0123456789";
    std::string data = encipher(plain, key);
    const std::string tail = data.substr(data.size() - 10);
    ASSERT_TRUE(JCEncrypt::decrypt(data.data(), static_cast<int>(data.size())));
    EXPECT_EQ(data.substr(0, plain.size()), plain);
    EXPECT_EQ(data.substr(plain.size()), tail);  // the last 10 bytes keep their values

    // Under another host's key the bytes come out wrong, without an error.
    JCEncrypt::getpassCode("other.example.com:8080");
    std::string other = encipher(plain, key);
    EXPECT_TRUE(JCEncrypt::decrypt(other.data(), static_cast<int>(other.size())));
    EXPECT_NE(other.substr(0, plain.size()), plain);
    EXPECT_EQ(captured.text(), "");
}

TEST(JCEncrypt, OnlyTheExactMarkerCounts) {
    JCEncrypt::getpassCode("example.com");
    std::string markerOnly = "!#$KELVRAD";
    EXPECT_TRUE(JCEncrypt::decrypt(markerOnly.data(), 10));
    EXPECT_EQ(markerOnly, "!#$KELVRAD");

    std::string lower = "!#$kelvrad plain text";
    EXPECT_FALSE(JCEncrypt::decrypt(lower.data(), static_cast<int>(lower.size())));
    EXPECT_EQ(lower, "!#$kelvrad plain text");

    // A block shorter than the marker is plain; nothing past it is read.
    std::unique_ptr<char[]> shortBlock(new char[6]);
    std::memcpy(shortBlock.get(), "!#$KEL", 6);
    EXPECT_FALSE(JCEncrypt::decrypt(shortBlock.get(), 6));
    EXPECT_FALSE(JCEncrypt::decrypt(nullptr, 20));
}

TEST(JCEncrypt, PassCodeIsASettingThatIsNeverLogged) {
    const std::string code = "0123456789ABCDEF";
    omsa_test::LogCapture captured;
    EXPECT_FALSE(JCEncrypt::setPassCode("short-code"));
    ASSERT_TRUE(JCEncrypt::setPassCode(code));
    const std::string key = JCEncrypt::getpassCode("example.com");
    std::string data = encipher("abc", key);
    EXPECT_TRUE(JCEncrypt::decrypt(data.data(), static_cast<int>(data.size())));
    ASSERT_TRUE(JCEncrypt::setPassCode(JCEncrypt::kDefaultPassCode));
    const std::string log = captured.text();

    EXPECT_EQ(key, keyFrom(kExampleMd5, code));
    EXPECT_EQ(data.substr(0, 3), "abc");
    EXPECT_EQ(log, "JCEncrypt::setPassCode error: the pass code must be 16 bytes, got 10\n");
    for (const std::string& secret : {code, std::string("short-code"), std::string(JCEncrypt::kDefaultPassCode)}) {
        EXPECT_EQ(log.find(secret), std::string::npos);
    }
}

// The key is replaced on the script thread while download threads decipher: each result
// is wholly under one key or the other, never a mix.
TEST(JCEncrypt, KeyChangesWhileOtherThreadsDecipher) {
    const std::string keyA = JCEncrypt::getpassCode("a.example.com");
    const std::string keyB = JCEncrypt::getpassCode("b.example.com");
    const std::string plain(200, 'p');
    const std::string data = encipher(plain, keyA);
    std::string underB = data;
    for (size_t i = 0; i < plain.size(); ++i) underB[i] = static_cast<char>(data[10 + i] ^ keyB[i % 32]);

    std::vector<std::thread> readers;
    std::vector<int> mixed(4, 0);
    for (int r = 0; r < 4; ++r) {
        readers.emplace_back([&, r] {
            for (int i = 0; i < 2000; ++i) {
                std::string copy = data;
                JCEncrypt::decrypt(copy.data(), static_cast<int>(copy.size()));
                if (copy.compare(0, plain.size(), plain) != 0 && copy != underB) ++mixed[r];
            }
        });
    }
    for (int i = 0; i < 2000; ++i) JCEncrypt::getpassCode(i % 2 == 0 ? "b.example.com" : "a.example.com");
    for (auto& t : readers) t.join();
    for (int m : mixed) EXPECT_EQ(m, 0);
}

}  // namespace OMSA_UNITY_ID
