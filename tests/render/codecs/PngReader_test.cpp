// The PNG reader: every colour type and depth comes out as 8-bit RGBA, a tRNS key becomes
// alpha 0 exactly where it matches, the engine's "OMSA" iTXt record becomes the extra
// bytes, and damaged data fails without leaving anything allocated.
#include <png.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "render/codecs/BitmapData.h"
#include "render/codecs/PngCodec.h"

namespace OMSA_UNITY_ID {

using Bytes = std::vector<uint8_t>;
using Rgba = std::vector<uint8_t>;

// What a test PNG holds: raw rows as libpng takes them for the colour type and depth.
struct PngPicture {
    int width = 1;
    int height = 1;
    int colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    int bitDepth = 8;
    // The rows lie top to bottom with no padding between them, so the length must be a whole
    // multiple of height.
    Bytes rows;
    std::vector<png_color> palette;
    // One alpha per palette entry, counted from entry 0. It may be shorter than the palette, and
    // the entries past its end are then opaque.
    Bytes paletteAlpha;
    bool hasKey = false;
    // Written only when hasKey is set and paletteAlpha is empty, because a tRNS chunk holds either
    // palette alphas or a single key.
    png_color_16 key{};
    bool interlaced = false;
    bool histogram = false;
    std::vector<std::pair<std::string, std::string>> itxt;
};

// The write callback of libpng. It is called once for each piece of the file, so it has to append,
// and it finds the vector through the io pointer that writePng registers.
void toVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Encodes the picture in memory with libpng itself, so the reader is tested on real files. The
// height must not be 0, as the row stride is divided out of it. An error in libpng marks the test
// as failed and gives back an empty file.
Bytes writePng(const PngPicture& picture) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, so the jump point has to be in place before
    // the first call that can fail.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write the test image";
        return {};
    }
    png_set_write_fn(png, &out, toVector, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), picture.bitDepth,
                 picture.colorType, picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The palette goes in before the histogram and the transparency, since libpng checks the
    // histogram against the number of palette entries already set.
    if (!picture.palette.empty()) png_set_PLTE(png, info, picture.palette.data(), static_cast<int>(picture.palette.size()));
    if (picture.histogram) {
        std::vector<png_uint_16> hist(picture.palette.size(), 1);
        png_set_hIST(png, info, hist.data());
    }
    if (!picture.paletteAlpha.empty()) {
        png_set_tRNS(png, info, picture.paletteAlpha.data(), static_cast<int>(picture.paletteAlpha.size()), nullptr);
    } else if (picture.hasKey) {
        png_set_tRNS(png, info, nullptr, 0, &picture.key);
    }
    std::vector<png_text> texts;
    // The png_text entries only borrow the strings of the picture. png_set_text makes its own
    // copies, which is why casting away const does no harm here.
    for (const auto& [keyword, text] : picture.itxt) {
        png_text t{};
        // This value selects an iTXt chunk with plain text; PNG_TEXT_COMPRESSION_NONE would give a
        // tEXt chunk instead.
        t.compression = PNG_ITXT_COMPRESSION_NONE;
        t.key = const_cast<char*>(keyword.c_str());
        t.text = const_cast<char*>(text.data());
        t.itxt_length = text.size();
        t.lang = const_cast<char*>("");
        t.lang_key = const_cast<char*>("");
        texts.push_back(t);
    }
    if (!texts.empty()) png_set_text(png, info, texts.data(), static_cast<int>(texts.size()));
    // Texts set before this call are written ahead of the image data. The damage test needs that
    // order, so that a cut file can hold a whole profile and still lack pixels.
    png_write_info(png, info);
    // Derived from the data, which spares a calculation per colour type and depth: the interlaced
    // case has 108 bytes in 9 rows, so 12 bytes a row.
    const size_t stride = picture.rows.size() / static_cast<size_t>(picture.height);
    std::vector<png_bytep> rows;
    for (int y = 0; y < picture.height; ++y) rows.push_back(const_cast<png_bytep>(picture.rows.data()) + stride * y);
    // png_write_image runs all the Adam7 passes itself, so interlaced pictures take the same full
    // rows as the others.
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Decodes and takes the pixels out of the record.
Rgba read(const Bytes& file, omsa::BitmapData& out, bool& ok) {
    char* pixels = omsa::ReadPNGFromMem(&out, file.data(), static_cast<int>(file.size()));
    ok = pixels != nullptr;
    if (!ok) return {};
    // The record takes over the pixel pointer, so a caller has only releaseData to call after a
    // successful read.
    out.m_pImageData = pixels;
    return Rgba(pixels, pixels + static_cast<size_t>(out.m_nWidth) * out.m_nHeight * 4);
}

struct FormatCase {
    const char* name;
    PngPicture picture;
    Rgba expected;
};

std::vector<FormatCase> formatCases() {
    std::vector<FormatCase> cases;
    {
        PngPicture s;
        s.width = 3;
        s.colorType = PNG_COLOR_TYPE_GRAY;
        s.bitDepth = 16;
        s.rows = {0x12, 0x34, 0x12, 0x35, 0xFF, 0xFF};  // big-endian samples
        s.hasKey = true;
        // The second sample, 0x1235, shares the high byte 0x12 with the key but must stay opaque.
        // A reader that cut samples to 8 bits before comparing would make both pixels transparent.
        s.key.gray = 0x1234;
        cases.push_back({"grey 16-bit keyed", s, {0x12, 0x12, 0x12, 0, 0x12, 0x12, 0x12, 255, 255, 255, 255, 255}});
    }
    {
        PngPicture s;
        s.width = 3;
        s.colorType = PNG_COLOR_TYPE_PALETTE;
        s.palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
        // Two alphas for three colours: the last pixel uses entry 2, which has none, and is
        // expected at 255.
        s.paletteAlpha = {0, 128};
        s.histogram = true;
        s.rows = {0, 1, 2};
        cases.push_back({"palette with alpha", s, {10, 20, 30, 0, 40, 50, 60, 128, 70, 80, 90, 255}});
    }
    {
        PngPicture s;
        s.width = 4;
        s.colorType = PNG_COLOR_TYPE_GRAY;
        s.bitDepth = 1;
        s.rows = {0xA0};  // 1 0 1 0
        cases.push_back({"grey 1-bit", s, {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255}});
    }
    {
        PngPicture s;
        s.width = 2;
        s.colorType = PNG_COLOR_TYPE_RGB;
        s.rows = {1, 2, 3, 4, 5, 6};
        s.hasKey = true;
        s.key.red = 4;
        s.key.green = 5;
        s.key.blue = 6;
        cases.push_back({"rgb keyed", s, {1, 2, 3, 255, 4, 5, 6, 0}});
    }
    {
        PngPicture s;
        s.width = 2;
        s.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
        s.rows = {7, 8, 9, 10};
        cases.push_back({"grey with alpha", s, {7, 7, 7, 8, 9, 9, 9, 10}});
    }
    {
        PngPicture s;
        s.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
        s.bitDepth = 16;
        s.rows = {0xAB, 0xCD, 0x01, 0x02, 0x7F, 0xFF, 0x80, 0x00};
        cases.push_back({"rgba 16-bit", s, {0xAB, 0x01, 0x7F, 0x80}});
    }
    {
        PngPicture s;
        // With a width of 3 the second Adam7 pass, which starts at column 4, has no pixels, and
        // the ninth row reaches into a second block of eight.
        s.width = 3;
        s.height = 9;
        s.interlaced = true;
        for (int i = 0; i < 27; ++i) s.rows.insert(s.rows.end(), {uint8_t(i), uint8_t(i * 3), uint8_t(i * 5), uint8_t(i * 7)});
        cases.push_back({"interlaced rgba", s, s.rows});
    }
    return cases;
}

TEST(PngReader, EveryColourTypeComesOutAsEightBitRgba) {
    for (const FormatCase& c : formatCases()) {
        SCOPED_TRACE(c.name);
        const Bytes file = writePng(c.picture);
        omsa::BitmapData out;
        bool ok = false;
        const Rgba got = read(file, out, ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(out.m_nWidth, c.picture.width);
        EXPECT_EQ(out.m_nHeight, c.picture.height);
        EXPECT_EQ(out.m_fTextureWidth, static_cast<float>(c.picture.width));
        EXPECT_EQ(out.m_fTextureHeight, static_cast<float>(c.picture.height));
        EXPECT_EQ(out.m_fOffsetX, 0.f);
        EXPECT_FALSE(out.m_bPremultiplyAlpha);
        EXPECT_EQ(out.m_pExtra, nullptr);
        EXPECT_EQ(got, c.expected);
        out.releaseData();
    }
}

TEST(PngReader, TheOmsaTextRecordBecomesTheExtraBytes) {
    PngPicture s;
    s.rows = {1, 2, 3, 4};
    const std::string profile = "{\"frames\":[1,2,3]}!!";
    ASSERT_EQ(profile.size(), 20u);
    s.itxt = {{"Title", "not a profile"}, {"OMSA", profile}};
    omsa::BitmapData out;
    bool ok = false;
    read(writePng(s), out, ok);
    ASSERT_TRUE(ok);
    ASSERT_NE(out.m_pExtra, nullptr);
    EXPECT_EQ(out.m_nExtraLength, 20);
    EXPECT_EQ(std::string(out.m_pExtra, 20), profile);
    // The terminator stands after the 20 counted bytes and is not part of m_nExtraLength.
    EXPECT_EQ(out.m_pExtra[20], '\0');
    out.releaseData();

    // Near misses of the keyword: a different word, one of equal length with another last letter,
    // and a mere prefix.
    for (const char* keyword : {"Title", "OMSX", "OMS"}) {
        SCOPED_TRACE(keyword);
        s.itxt = {{keyword, profile}};
        omsa::BitmapData other;
        read(writePng(s), other, ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(other.m_pExtra, nullptr);
        other.releaseData();
    }
}

TEST(PngReader, DamagedDataFailsAndLeavesTheRecordEmpty) {
    PngPicture s;
    s.width = 16;
    s.height = 16;
    for (int i = 0; i < 256; ++i) s.rows.insert(s.rows.end(), {uint8_t(i), uint8_t(i * 7), uint8_t(i * 13), 255});
    s.itxt = {{"OMSA", "profile before the pixels"}};
    // The cut points follow the layout: 7 breaks the 8-byte signature, 8 leaves it alone, 33 ends
    // just after the 25-byte IHDR chunk, and 60 falls inside the iTXt chunk. The end chunk takes
    // 12 bytes, so dropping 13 also removes the last checksum byte of the image data.
    const Bytes whole = writePng(s);
    // Everything up to the end of the image data is needed; the end chunk is not read.
    for (size_t keep : {size_t{0}, size_t{7}, size_t{8}, size_t{33}, size_t{60}, whole.size() / 2, whole.size() - 13}) {
        SCOPED_TRACE(keep);
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(keep));
        omsa::BitmapData out;
        EXPECT_EQ(omsa::ReadPNGFromMem(&out, cut.data(), static_cast<int>(cut.size())), nullptr);
        EXPECT_EQ(out.m_pExtra, nullptr);
        // The width stays 0 even where the header was complete, as with 33 bytes, so a failed read
        // shows no half-filled size.
        EXPECT_EQ(out.m_nWidth, 0);
    }
    Bytes flipped = whole;
    flipped[whole.size() - 20] ^= 0x5A;  // inside the image data: its checksum fails
    omsa::BitmapData out;
    EXPECT_EQ(omsa::ReadPNGFromMem(&out, flipped.data(), static_cast<int>(flipped.size())), nullptr);
    EXPECT_EQ(omsa::ReadPNGFromMem(&out, nullptr, 10), nullptr);
}

}  // namespace OMSA_UNITY_ID
