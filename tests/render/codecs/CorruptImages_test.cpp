// Damaged files through every decoder, as a download cut short or a flipped byte would
// make them: each decode either fails with nothing allocated or gives a whole record.
// Run under AddressSanitizer this also shows that no decoder reads or writes outside
// its buffers. And headers that ask for more than the engine takes fail before any
// allocation.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "render/codecs/BitmapData.h"
#include "render/codecs/ImageDecode.h"
#include "render/codecs/ImageFormat.h"
#include "render/codecs/JpegCodec.h"
#include "render/codecs/PngCodec.h"
#include "support/GifWriter.h"
#include "support/LogCapture.h"
#include "support/PvrWriter.h"

namespace OMSA_UNITY_ID {

using Bytes = std::vector<uint8_t>;

template <typename T>
Bytes toBytes(const std::vector<T>& v) {
    return Bytes(v.begin(), v.end());
}

// Four bytes a pixel, the colour bytes wrapping as i grows. The fourth byte runs from 200 to 249,
// so pixels are neither fully opaque nor fully clear.
std::vector<char> pattern(int w, int h) {
    std::vector<char> px;
    for (int i = 0; i < w * h; ++i) px.insert(px.end(), {char(i * 9), char(i * 5 + 3), char(i / 3), char(200 + i % 50)});
    return px;
}

struct Sample {
    const char* name;
    Bytes file;
};

// The inputs are small because each byte of them is damaged several times. The GIF has two
// interlaced frames with a transparent index, and the PVR carries metadata blocks, so cuts and
// flips also land in those parts. Its 32 data bytes cover 8 x 8 pixels at four bits each.
std::vector<Sample> samples() {
    const std::vector<char> px = pattern(12, 10);
    omsa_test::GifFrame frame;
    frame.width = 12;
    frame.height = 10;
    frame.transparentIndex = 1;
    frame.interlaced = true;
    for (int i = 0; i < 120; ++i) frame.indices.push_back(static_cast<uint8_t>(i % 5));
    const omsa_test::GifPalette palette = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}, {13, 14, 15}};
    omsa_test::PvrHeader pvr;
    pvr.width = pvr.height = 8;
    return {
        {"png", toBytes(omsa::convertBitmapToPng(px.data(), 12, 10, 8))},
        {"jpeg", toBytes(omsa::convertBitmapToJpeg(px.data(), 12, 10, 32))},
        {"gif", omsa_test::gifFile(12, 10, palette, {frame, frame})},
        {"pvr", omsa_test::pvrFile(pvr, {omsa_test::pvrImageRect(1, 1, 6, 6), omsa_test::pvrProfile({'p'})},
                                   Bytes(32, 0x3C))},
    };
}

// Decodes an exact-size copy of the bytes and checks the record that comes back.
void decodeAndCheck(const Bytes& bytes, const std::string& what) {
    std::unique_ptr<char[]> block(new char[bytes.size() + 1]);
    // An empty vector may give a null data pointer, which memcpy must not get even for zero bytes.
    if (!bytes.empty()) std::memcpy(block.get(), bytes.data(), bytes.size());
    omsa::BitmapData out;
    if (!omsa::loadImageMemSync(block.get(), static_cast<int>(bytes.size()), out)) {
        // A failed decode has to leave both pointers null, as nothing is released on this path.
        // The ASSERT macros leave only this helper, so the calling loops go on with the next
        // input.
        ASSERT_EQ(out.m_pImageData, nullptr) << what;
        ASSERT_EQ(out.m_pExtra, nullptr) << what;
        return;
    }
    ASSERT_NE(out.m_pImageData, nullptr) << what;
    ASSERT_GT(out.m_nWidth, 0) << what;
    ASSERT_GT(out.m_nHeight, 0) << what;
    ASSERT_LE(out.m_nWidth, omsa::kMaxImageSide) << what;
    ASSERT_LE(out.m_nHeight, omsa::kMaxImageSide) << what;
    if (out.m_bCompressed) {
        ASSERT_GT(out.m_nCompressedSize, 0) << what;
    } else {
        // Every pixel is there to be read.
        unsigned sum = 0;
        const size_t n = static_cast<size_t>(out.m_nWidth) * out.m_nHeight * 4;
        // Summing touches each byte that width and height promise, so a buffer shorter than width
        // x height x 4 shows up under AddressSanitizer. Compressed data has no such size and is
        // checked by its own count.
        for (size_t i = 0; i < n; ++i) sum += static_cast<uint8_t>(out.m_pImageData[i]);
        static_cast<void>(sum);
    }
    if (out.m_pExtra != nullptr) {
        // The terminator lies just after the counted length, so the block must be one byte longer
        // than m_nExtraLength.
        ASSERT_EQ(out.m_pExtra[out.m_nExtraLength], '\0') << what;
    }
    out.releaseData();
}

TEST(CorruptImages, EveryCutAndEveryFlippedByteFailsCleanlyOrDecodes) {
    omsa_test::LogCapture quiet;
    for (const Sample& s : samples()) {
        // An empty sample would leave the loops below with nothing to do, and the test would pass
        // without testing.
        ASSERT_FALSE(s.file.empty()) << s.name;
        decodeAndCheck(s.file, std::string(s.name) + " whole");
        for (size_t keep = 0; keep < s.file.size(); ++keep) {
            decodeAndCheck(Bytes(s.file.begin(), s.file.begin() + static_cast<std::ptrdiff_t>(keep)),
                           std::string(s.name) + " cut to " + std::to_string(keep));
        }
        for (size_t at = 0; at < s.file.size(); ++at) {
            // The three masks turn over all bits, the lowest and the highest: 0x08 becomes 0xF7,
            // 0x09 and 0x88. Each damaged file starts from the whole one, so just one byte
            // differs.
            for (uint8_t flip : {uint8_t{0xFF}, uint8_t{0x01}, uint8_t{0x80}}) {
                Bytes damaged = s.file;
                damaged[at] ^= flip;
                decodeAndCheck(damaged, std::string(s.name) + " flipped at " + std::to_string(at));
            }
        }
    }
}

// A PNG signature and header chunk of the given size, with a correct checksum.
Bytes pngHeader(uint32_t width, uint32_t height) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (uint32_t v : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
    }
    out.insert(out.end(), {8, 6, 0, 0, 0});
    // The checksum covers the chunk's type and data but not its length: 4 + 13 = 17 bytes from
    // offset 12, after the 8 signature and 4 length bytes. It has to be right so that the claimed
    // size, not a bad checksum, is what gets refused.
    const uLong crc = crc32(0, out.data() + 12, 17);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(crc >> shift));
    return out;
}

// A JPEG of 8 x 8 whose frame header then claims the given size.
Bytes jpegClaiming(int width, int height) {
    const std::vector<char> px = pattern(8, 8);
    Bytes file = toBytes(omsa::convertBitmapToJpeg(px.data(), 8, 8, 32));
    // Looks for the baseline frame header, FF C0. After the marker come two length bytes and one
    // of precision, then height before width, both high byte first, so 20000 is written as 0x4E,
    // 0x20. The bound i + 9 keeps the last write, at i + 8, inside the file.
    for (size_t i = 0; i + 9 < file.size(); ++i) {
        if (file[i] == 0xFF && file[i + 1] == 0xC0) {
            file[i + 5] = static_cast<uint8_t>(height >> 8);
            file[i + 6] = static_cast<uint8_t>(height);
            file[i + 7] = static_cast<uint8_t>(width >> 8);
            file[i + 8] = static_cast<uint8_t>(width);
            break;
        }
    }
    return file;
}

TEST(CorruptImages, HeadersAskingForHugeImagesFailBeforeAllocating) {
    omsa_test::LogCapture quiet;
    omsa_test::GifFrame frame;
    frame.width = frame.height = 1;
    frame.indices = {0};
    omsa_test::PvrHeader pvr;
    pvr.width = pvr.height = 65535;
    // The sizes fail for different reasons. 65535 x 65535 x 4 does not fit in 32 bits, and 2^31
    // turns negative in a signed 32-bit integer. 20000 x 20000 x 4 is 1.6 billion and would fit,
    // and 16385 x 1 is tiny, so those two need a limit on the side itself.
    const std::vector<Sample> hostile = {
        {"png 65535 x 65535", pngHeader(65535, 65535)},
        {"png 16385 x 1", pngHeader(16385, 1)},
        {"png 2^31 x 1", pngHeader(0x80000000u, 1)},
        {"jpeg 20000 x 20000", jpegClaiming(20000, 20000)},
        {"jpeg 65535 x 65535", jpegClaiming(65535, 65535)},
        {"gif 65535 x 65535", omsa_test::gifFile(65535, 65535, {{0, 0, 0}, {1, 1, 1}}, {frame})},
        {"pvr 65535 x 65535", omsa_test::pvrFile(pvr, {}, Bytes(8, 0))},
    };
    for (const Sample& s : hostile) {
        omsa::BitmapData out;
        EXPECT_FALSE(omsa::loadImageMemSync(reinterpret_cast<const char*>(s.file.data()),
                                            static_cast<int>(s.file.size()), out))
            << s.name;
        EXPECT_EQ(out.m_pImageData, nullptr) << s.name;
    }
}

}  // namespace OMSA_UNITY_ID
