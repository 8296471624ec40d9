/*
 * Checks CRC-32, the zlib wrappers and the parser for a size header that can precede compressed
 * data. Two helpers take over the arrays that the wrappers allocate and copy them into vectors.
 * The header test builds a whole block, reads its size and offset, and then inflates from that
 * offset, which is the order a reader of such data has to follow.
 */
#include "common/util/JCCompress.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/util/JCCrc32.h"

namespace OMSA_UNITY_ID {

using Bytes = std::vector<unsigned char>;

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes compress(const Bytes& in) {
    int n = -1;
    // The result is a new array that the caller must delete, with its length in n; holding it in a
    // unique_ptr frees it on the early return as well.
    std::unique_ptr<unsigned char[]> out(omsa::zlibByteArrayCompress(in.data(), static_cast<int>(in.size()), n));
    EXPECT_NE(out, nullptr);
    if (!out) return {};
    return Bytes(out.get(), out.get() + n);
}

// Inflates; sets ok to whether a result came back.
Bytes uncompress(const Bytes& in, bool& ok) {
    int n = -1;
    std::unique_ptr<unsigned char[]> out(omsa::zlibByteArrayUnCompress(in.data(), static_cast<int>(in.size()), n));
    ok = out != nullptr;
    if (!ok) return {};
    return Bytes(out.get(), out.get() + n);
}

TEST(Crc32, StandardCheckValues) {
    const auto crc = [](const std::string& s) {
        return omsa::crc32(reinterpret_cast<const unsigned char*>(s.data()), static_cast<unsigned>(s.size()));
    };
    EXPECT_EQ(crc("123456789"), 0xCBF43926u);
    EXPECT_EQ(crc("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
    EXPECT_EQ(crc("a"), 0xE8B7BE43u);
    // With length 0 the data does not count and the checksum is 0.
    EXPECT_EQ(omsa::crc32(reinterpret_cast<const unsigned char*>("x"), 0), 0u);
}

TEST(ZlibByteArray, RoundTripsAcrossTheInflateWindow) {
    std::mt19937 rng(3);
    // The sizes cover empty input, a single byte, both sides of 1024 and a result that takes many
    // rounds of output.
    for (size_t n : {0, 1, 1023, 1024, 1025, 100000}) {
        SCOPED_TRACE(n);
        Bytes data(n);
        // Every seventh byte is random and the rest repeat, so the data shrinks but is not
        // trivial; the fixed seed makes a failure repeatable.
        for (size_t i = 0; i < n; ++i) data[i] = static_cast<unsigned char>(i % 7 == 0 ? rng() : 'a' + i % 13);
        const Bytes packed = compress(data);
        ASSERT_GE(packed.size(), 2u);
        EXPECT_EQ(packed[0], 0x78);  // a zlib stream, best compression
        EXPECT_EQ(packed[1], 0xDA);
        bool ok = false;
        EXPECT_EQ(uncompress(packed, ok), data);
        EXPECT_TRUE(ok);
    }
}

TEST(ZlibByteArray, BrokenStreamsGiveNull) {
    Bytes packed = compress(bytesOf(std::string(5000, 'z') + "tail"));
    bool ok = true;

    // Capturing has to start before the call, because the truncated stream is reported on standard
    // output as well as by the null result. The exact text is compared, so rewording that message
    // breaks this test.
    testing::internal::CaptureStdout();
    const Bytes truncated(packed.begin(), packed.begin() + static_cast<long>(packed.size() / 2));
    uncompress(truncated, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "deflateEnd() failed!\n");

    Bytes corrupt = packed;
    corrupt[0] = 0x00;  // not a zlib header
    uncompress(corrupt, ok);
    EXPECT_FALSE(ok);
    // Empty input is an error when inflating, although compressing no bytes is fine: that yields a
    // short but complete stream.
    uncompress(Bytes{}, ok);
    EXPECT_FALSE(ok);

    int n = 0;
    EXPECT_EQ(omsa::zlibByteArrayCompress(nullptr, -1, n), nullptr);
    EXPECT_EQ(omsa::zlibByteArrayUnCompress(nullptr, -1, n), nullptr);
}

TEST(KelvradCompress, HeaderIsRecognisedOnlyWhole) {
    const std::string payload = "hello hello hello hello";
    const Bytes packed = compress(bytesOf(payload));
    Bytes block = bytesOf("KelvradCompress=true");
    const uint32_t size = static_cast<uint32_t>(payload.size());
    // Appends the size with its lowest byte first: 23 characters become 17 00 00 00 in
    // hexadecimal. With the 20-byte tag this makes the 24-byte header expected below.
    for (int i = 0; i < 4; ++i) block.push_back(static_cast<unsigned char>(size >> (8 * i)));
    block.insert(block.end(), packed.begin(), packed.end());

    int header = -1;
    EXPECT_EQ(omsa::getKelvradUncompressSize(block.data(), static_cast<int>(block.size()), header),
              static_cast<int>(payload.size()));
    EXPECT_EQ(header, 24);
    bool ok = false;
    const Bytes body(block.begin() + header, block.end());
    EXPECT_EQ(uncompress(body, ok), bytesOf(payload));

    // Little-endian size.
    Bytes exact(block.begin(), block.begin() + 24);
    exact[20] = 0x04, exact[21] = 0x03, exact[22] = 0x02, exact[23] = 0x01;
    header = -1;
    // Exactly 24 bytes are enough: the size is read from the header alone, without looking for a
    // compressed body behind it.
    EXPECT_EQ(omsa::getKelvradUncompressSize(exact.data(), 24, header), 0x01020304);

    struct Case {
        const char* why;
        Bytes data;
        int n;
    };
    Bytes lower = block;
    lower[0] = 'k';
    // The null row claims 30 bytes, so it is the pointer and not the length that gets it refused.
    const Case refused[] = {
        {"23 bytes", Bytes(block.begin(), block.begin() + 23), 23},
        {"tag in lower case", lower, static_cast<int>(lower.size())},
        {"null", Bytes{}, 30},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.why);
        // Set again for each row to show that a refusal returns 0 and leaves the caller's header
        // length untouched.
        header = -1;
        EXPECT_EQ(omsa::getKelvradUncompressSize(c.data.empty() ? nullptr : c.data.data(), c.n, header), 0);
        EXPECT_EQ(header, -1);
    }
}

}  // namespace OMSA_UNITY_ID
