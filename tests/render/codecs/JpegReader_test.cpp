// The JPEG reader: RGBA with alpha 255 from colour and greyscale files, the engine's
// "OMSA_PROFILE" APP2 segments reassembled into the extra bytes (and nothing else taken
// for them), and a corrupt file failing the call, never the process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <csetjmp>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "render/codecs/BitmapData.h"
#include "render/codecs/ImageFormat.h"
#include "render/codecs/JpegCodec.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

using Bytes = std::vector<uint8_t>;

struct Marker {
    int code;
    Bytes payload;
};

struct WriteErr {
    jpeg_error_mgr mgr;
    jmp_buf back;
};

// A JPEG of the pixels (1 or 3 components a pixel) with the given APP markers after the
// header.
Bytes writeJpeg(int width, int height, int components, const Bytes& pixels, int quality,
                const std::vector<Marker>& markers = {}) {
    jpeg_compress_struct cinfo{};
    WriteErr err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<WriteErr*>(c->err)->back, 1); };
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    if (setjmp(err.back)) {
        jpeg_destroy_compress(&cinfo);
        std::free(mem);
        ADD_FAILURE() << "libjpeg could not write the test image";
        return {};
    }
    jpeg_create_compress(&cinfo);
    // Given a null pointer and size 0, libjpeg allocates the output with malloc and grows it; mem
    // and size are final only after jpeg_finish_compress, and the caller frees the buffer.
    jpeg_mem_dest(&cinfo, &mem, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    // The defaults depend on in_color_space, so that is set first; the quality comes after, or the
    // defaults would replace it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // libjpeg accepts markers only between jpeg_start_compress and the first scanline.
    for (const Marker& m : markers) {
        jpeg_write_marker(&cinfo, m.code, m.payload.data(), static_cast<unsigned>(m.payload.size()));
    }
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels.data()) +
                       static_cast<size_t>(cinfo.next_scanline) * static_cast<size_t>(width * components);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(mem, mem + size);
    std::free(mem);
    return out;
}

// One APP2 segment of the engine's profile: identifier, sequence, count, total, bytes.
Marker profileSegment(int sequence, int count, uint32_t total, const Bytes& bytes) {
    Marker m{JPEG_APP0 + 2, {}};
    const std::string id = "OMSA_PROFILE";
    m.payload.assign(id.begin(), id.end());
    // The terminating zero is part of the identifier. With sequence, count and the 4-byte total
    // the header takes 13 + 1 + 1 + 4 = 19 bytes, which leaves 65533 - 19 = 65514 for data in a
    // full segment.
    m.payload.push_back(0);
    m.payload.push_back(static_cast<uint8_t>(sequence));
    m.payload.push_back(static_cast<uint8_t>(count));
    // Big-endian: 70000 is written as 00 01 11 70.
    for (int shift = 24; shift >= 0; shift -= 8) m.payload.push_back(static_cast<uint8_t>(total >> shift));
    m.payload.insert(m.payload.end(), bytes.begin(), bytes.end());
    return m;
}

// The profile bytes: position i holds a value no other nearby position holds.
Bytes profileBytes(size_t from, size_t n) {
    Bytes b(n);
    // The low bit is always set, so no profile byte is 0 and data cannot be mistaken for the zeros
    // of a missing segment. Adding from lets a later segment continue the same pattern.
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(((from + i) * 31 + (from + i) / 251) | 1);
    return b;
}

bool load(const Bytes& file, omsa::BitmapData& out) {
    return omsa::LoadJpegFromMem(&out, file.data(), static_cast<int>(file.size()));
}

Bytes flatRgb(int n, uint8_t r, uint8_t g, uint8_t b) {
    Bytes px;
    for (int i = 0; i < n; ++i) px.insert(px.end(), {r, g, b});
    return px;
}

TEST(JpegReader, GreyAndColourComeOutAsOpaqueRgba) {
    omsa::BitmapData grey;
    // Quality 100 uses quantiser steps of 1, so a flat grey of 90 survives exactly and can be
    // compared for equality; the colour file below needs a tolerance.
    ASSERT_TRUE(load(writeJpeg(8, 8, 1, Bytes(64, 90), 100), grey));
    EXPECT_EQ(grey.m_nWidth, 8);
    EXPECT_EQ(grey.m_nHeight, 8);
    EXPECT_EQ(grey.m_nBpp, 32);
    EXPECT_EQ(grey.m_fTextureWidth, 8.f);
    // Opaque pixels are the same before and after premultiplying, so the record can be marked as
    // already done.
    EXPECT_TRUE(grey.m_bPremultiplyAlpha);
    EXPECT_EQ(grey.m_pExtra, nullptr);
    const auto* g = reinterpret_cast<const uint8_t*>(grey.m_pImageData);
    for (int i = 0; i < 64; ++i) {
        ASSERT_EQ((std::vector<uint8_t>{g[i * 4], g[i * 4 + 1], g[i * 4 + 2], g[i * 4 + 3]}),
                  (std::vector<uint8_t>{90, 90, 90, 255}))
            << "pixel " << i;
    }
    grey.releaseData();

    omsa::BitmapData colour;
    ASSERT_TRUE(load(writeJpeg(16, 8, 3, flatRgb(128, 200, 40, 90), 95), colour));
    const auto* c = reinterpret_cast<const uint8_t*>(colour.m_pImageData);
    for (int i = 0; i < 128; ++i) {
        EXPECT_NEAR(c[i * 4], 200, 3);
        EXPECT_NEAR(c[i * 4 + 1], 40, 3);
        EXPECT_NEAR(c[i * 4 + 2], 90, 3);
        ASSERT_EQ(c[i * 4 + 3], 255);
    }
    colour.releaseData();
}

TEST(JpegReader, ASavedRgbaPictureRoundTripsWithinJpegLoss) {
    omsa_test::TempDir dir;
    const int w = 64, h = 48;
    std::vector<char> rgba;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // No colour value wraps: the largest are 63 * 4 = 252, 47 * 5 = 235 and (63 + 47) * 2
            // = 220. The picture stays smooth, which keeps JPEG loss low. Alpha varies too, but
            // must come back as 255.
            rgba.insert(rgba.end(), {char(x * 4), char(y * 5), char((x + y) * 2), char(x)});
        }
    }
    omsa::ImageBaseInfo info;
    info.m_nWidth = w;
    info.m_nHeight = h;
    const std::string path = dir / "round.jpg";
    ASSERT_TRUE(omsa::saveAsJpeg(rgba.data(), info, path.c_str()));
    const std::string file = omsa_test::readFile(path);
    omsa::BitmapData back;
    ASSERT_TRUE(load(Bytes(file.begin(), file.end()), back));
    ASSERT_EQ(back.m_nWidth, w);
    ASSERT_EQ(back.m_nHeight, h);
    const auto* p = reinterpret_cast<const uint8_t*>(back.m_pImageData);
    double error = 0;
    for (int i = 0; i < w * h; ++i) {
        // char may be signed, so the original goes through uint8_t first; otherwise 252 would
        // count as -4.
        for (int k = 0; k < 3; ++k) error += std::abs(int(p[i * 4 + k]) - int(uint8_t(rgba[i * 4 + k])));
        EXPECT_EQ(p[i * 4 + 3], 255);
    }
    EXPECT_LT(error / (w * h * 3), 8.0);
    back.releaseData();
}

struct ProfileCase {
    const char* name;
    std::vector<Marker> markers;
    Bytes expected;  // empty: no extra bytes
};

std::vector<ProfileCase> profileCases() {
    const Bytes first = profileBytes(0, 65514);
    const Bytes second = profileBytes(65514, 70000 - 65514);
    Bytes whole = first;
    whole.insert(whole.end(), second.begin(), second.end());
    Bytes iccPayload = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, 1, 1};
    // Longer than the 19-byte profile header, so the identifier is what rules it out, not its
    // length.
    iccPayload.resize(600, 0x42);
    // The expected result when the second segment is dropped: the block keeps the announced total
    // and the gap holds zeros.
    Bytes firstOnly = first;
    firstOnly.resize(70000, 0);
    // A segment's place follows from its sequence, (sequence - 1) * 65514, not from its order in
    // the file. Sequence 3 would start at 131028, past the total of 70000. Five bytes do not fit a
    // total of 3, so that segment is dropped whole and three zeros remain. 255 segments carry at
    // most 255 * 65514 = 16706070 bytes, and a total of one more is refused.
    return {
        {"two segments", {profileSegment(1, 2, 70000, first), profileSegment(2, 2, 70000, second)}, whole},
        {"segments in reverse order", {profileSegment(2, 2, 70000, second), profileSegment(1, 2, 70000, first)}, whole},
        {"one small segment", {profileSegment(1, 1, 5, {'h', 'e', 'l', 'l', 'o'})}, {'h', 'e', 'l', 'l', 'o'}},
        {"an ICC profile", {{JPEG_APP0 + 2, iccPayload}}, {}},
        {"sequence 0 dropped", {profileSegment(0, 1, 5, {'h', 'e', 'l', 'l', 'o'})}, {}},
        {"a segment past the total dropped",
         {profileSegment(1, 2, 70000, first), profileSegment(3, 3, 70000, second)},
         firstOnly},
        {"bytes past a small total dropped", {profileSegment(1, 1, 3, {'h', 'e', 'l', 'l', 'o'})}, {0, 0, 0}},
        {"a total beyond 255 segments refused", {profileSegment(1, 1, 255u * 65514 + 1, {'x'})}, {}},
        {"a total of 2 GB refused", {profileSegment(1, 1, 0x80000000u, {'x'})}, {}},
        {"a segment too short to hold its header", {{JPEG_APP0 + 2, {'O', 'M', 'S', 'A', '_', 'P'}}}, {}},
    };
}

TEST(JpegReader, ProfileSegmentsAssembleIntoTheExtraBytes) {
    const Bytes px = flatRgb(64, 10, 20, 30);
    for (const ProfileCase& c : profileCases()) {
        SCOPED_TRACE(c.name);
        omsa::BitmapData out;
        ASSERT_TRUE(load(writeJpeg(8, 8, 3, px, 80, c.markers), out));
        if (c.expected.empty()) {
            EXPECT_EQ(out.m_pExtra, nullptr);
        } else {
            ASSERT_NE(out.m_pExtra, nullptr);
            ASSERT_EQ(out.m_nExtraLength, static_cast<int>(c.expected.size()));
            EXPECT_TRUE(Bytes(out.m_pExtra, out.m_pExtra + out.m_nExtraLength) == c.expected);
            // One byte past the length holds a terminator that m_nExtraLength does not count: for
            // "hello", length 5 and a zero at index 5.
            EXPECT_EQ(out.m_pExtra[out.m_nExtraLength], '\0');
        }
        out.releaseData();
    }
}

TEST(JpegReader, ACorruptFileFailsWithLibjpegsMessage) {
    // Noise compresses badly, which makes the scan long enough for the 200-byte cut at the end of
    // this test to fall inside it.
    Bytes noise;
    for (int i = 0; i < 32 * 32 * 3; ++i) noise.push_back(static_cast<uint8_t>(i * 37 + i / 7));
    Bytes good = writeJpeg(32, 32, 3, noise, 90, {profileSegment(1, 1, 4, {'a', 'b', 'c', 'd'})});
    omsa_test::LogCapture log;
    // The first bytes only: no frame header.
    Bytes head(good.begin(), good.begin() + 30);
    omsa::BitmapData out;
    // The cut at 30 bytes falls inside the APP2 segment, which starts at byte 20 after the start
    // marker and the JFIF header, so a partly read profile must not be left behind either.
    EXPECT_FALSE(load(head, out));
    EXPECT_EQ(out.m_pImageData, nullptr);
    EXPECT_EQ(out.m_pExtra, nullptr);
    const std::vector<omsa_test::LogCapture::Line> lines = log.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const auto& line) { return line.level == omsa::LogLevel::Error && !line.text.empty(); }))
        << log.text();

    // A frame header that claims 0 lines.
    Bytes zero = good;
    for (size_t i = 0; i + 4 < zero.size(); ++i) {
        // FF C0 begins a baseline frame header: two length bytes and the precision follow, so the
        // height is at offsets 5 and 6.
        if (zero[i] == 0xFF && zero[i + 1] == 0xC0) {
            zero[i + 5] = 0;
            zero[i + 6] = 0;
            break;
        }
    }
    // The same record is used again without a release, because a failed load leaves it no pixels.
    EXPECT_FALSE(load(zero, out));
    EXPECT_EQ(out.m_pImageData, nullptr);

    // Cut inside the scan: libjpeg warns and fills the rest, the picture still comes.
    Bytes cut(good.begin(), good.end() - 200);
    ASSERT_TRUE(load(cut, out));
    EXPECT_EQ(out.m_nWidth, 32);
    out.releaseData();
}

}  // namespace OMSA_UNITY_ID
