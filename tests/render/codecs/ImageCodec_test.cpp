// The PNG and JPEG writers: what they write decodes back to the pixels given (exactly for
// PNG, within JPEG's loss for flat colours), the file and memory forms produce the same
// bytes, and bad input or a libpng/libjpeg error fails the call instead of the process.
#include <png.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <csetjmp>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "render/codecs/ImageFormat.h"
#include "render/codecs/JpegCodec.h"
#include "render/codecs/PngCodec.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

using CharBytes = std::vector<char>;

CharBytes charBytesOf(const std::string& s) { return CharBytes(s.begin(), s.end()); }

// DecodedImage pixels and their layout.
struct DecodedImage {
    int width = 0;
    int height = 0;
    int components = 0;
    std::vector<unsigned char> pixels;
};

DecodedImage decodePng(const CharBytes& data) {
    DecodedImage out;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // Failure here returns the default record with zero sizes and no pixels, so a caller's size
    // checks fail on it.
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) return out;
    image.format = PNG_FORMAT_RGBA;
    // PNG_IMAGE_SIZE counts bytes for the format set just above, so the format has to come first;
    // a 5 x 3 RGBA image needs 60 bytes.
    out.pixels.resize(PNG_IMAGE_SIZE(image));
    // The pixels are already sized here, so failure returns a fresh empty record instead of out.
    // Row stride 0 asks for tightly packed rows, the layout of the input buffers.
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) return {};
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.components = 4;
    return out;
}

// The manager has to stay the first member: libjpeg hands back only a jpeg_error_mgr pointer,
// which the error handler casts to the whole struct to reach the jump buffer.
struct JpegErr {
    jpeg_error_mgr mgr;
    jmp_buf back;
};

DecodedImage decodeJpeg(const CharBytes& data) {
    DecodedImage out;
    jpeg_decompress_struct cinfo{};
    JpegErr err;
    cinfo.err = jpeg_std_error(&err.mgr);
    // libjpeg's default error_exit ends the process and a replacement must not return, so this one
    // jumps back to the setjmp below.
    err.mgr.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<JpegErr*>(c->err)->back, 1); };
    // Armed before the first libjpeg call that can fail, creation included. cinfo starts zeroed,
    // so destroying it does no harm even if creation did not get far.
    if (setjmp(err.back)) {
        jpeg_destroy_decompress(&cinfo);
        return {};
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.data()), data.size());
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    // The output fields are filled in by jpeg_start_decompress. With no output colour space
    // requested, a colour file gives 3 components and a greyscale file 1, which the tests use to
    // tell them apart.
    out.width = static_cast<int>(cinfo.output_width);
    out.height = static_cast<int>(cinfo.output_height);
    out.components = cinfo.output_components;
    out.pixels.resize(static_cast<size_t>(out.width) * out.height * out.components);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out.pixels.data() + static_cast<size_t>(cinfo.output_scanline) * out.width * out.components;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return out;
}

// width x height RGBA pixels: each pixel a distinct colour and alpha.
CharBytes gradient(int width, int height) {
    CharBytes px(static_cast<size_t>(width) * height * 4);
    for (int i = 0; i < width * height; ++i) {
        // The casts keep the low 8 bits. Pixel 0 is (0, 255, 5, 0), a colour under alpha 0; pixel
        // 14, the last of a 5 x 3 image, is (98, 213, 187, 150), its alpha being 406 - 256.
        px[i * 4] = static_cast<char>(i * 7);
        px[i * 4 + 1] = static_cast<char>(255 - i * 3);
        px[i * 4 + 2] = static_cast<char>(i * 13 + 5);
        px[i * 4 + 3] = static_cast<char>(i * 29);
    }
    return px;
}

// width x height pixels of one RGBA colour.
CharBytes flat(int width, int height, unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
    CharBytes px;
    for (int i = 0; i < width * height; ++i) px.insert(px.end(), {char(r), char(g), char(b), char(a)});
    return px;
}

TEST(PngWriter, FileAndMemoryHoldTheSameLosslessRgbaImage) {
    omsa_test::TempDir dir;
    const CharBytes px = gradient(5, 3);
    const std::string path = dir / "out.png";
    ASSERT_TRUE(omsa::saveAsPng(px.data(), 5, 3, path.c_str()));
    const CharBytes memory = omsa::convertBitmapToPng(px.data(), 5, 3, 8);
    ASSERT_FALSE(memory.empty());
    EXPECT_EQ(charBytesOf(omsa_test::readFile(path)), memory);

    const DecodedImage d = decodePng(memory);
    EXPECT_EQ(d.width, 5);
    EXPECT_EQ(d.height, 3);
    // Exact equality includes the colour under alpha 0, so a writer that premultiplied or cleared
    // transparent pixels would fail.
    EXPECT_EQ(CharBytes(d.pixels.begin(), d.pixels.end()), px);
}

TEST(JpegWriter, RgbaDropsAlphaAndFileAndMemoryAgree) {
    omsa_test::TempDir dir;
    // Alpha 0 must not darken or drop the colour: it is ignored.
    const CharBytes px = flat(16, 8, 200, 100, 50, 0);
    const std::string path = dir / "out.jpg";
    omsa::ImageBaseInfo info;
    info.m_nWidth = 16;
    info.m_nHeight = 8;
    ASSERT_TRUE(omsa::saveAsJpeg(px.data(), info, path.c_str()));
    const CharBytes memory = omsa::convertBitmapToJpeg(px.data(), 16, 8, 32);
    ASSERT_FALSE(memory.empty());
    EXPECT_EQ(charBytesOf(omsa_test::readFile(path)), memory);

    const DecodedImage d = decodeJpeg(memory);
    ASSERT_EQ(d.components, 3);
    EXPECT_EQ(d.width, 16);
    EXPECT_EQ(d.height, 8);
    for (size_t i = 0; i < d.pixels.size(); i += 3) {
        EXPECT_NEAR(d.pixels[i], 200, 3);
        EXPECT_NEAR(d.pixels[i + 1], 100, 3);
        EXPECT_NEAR(d.pixels[i + 2], 50, 3);
    }
}

TEST(JpegWriter, EncodersTakeGreyAndRgbOnly) {
    omsa_test::TempDir dir;
    const CharBytes grey(8 * 8, char(90));
    ASSERT_TRUE(omsa::saveJpeg(8, 8, 8, grey.data(), 80, (dir / "grey.jpg").c_str()));
    const DecodedImage g = decodeJpeg(charBytesOf(omsa_test::readFile(dir / "grey.jpg")));
    EXPECT_EQ(g.components, 1);
    // at() throws on an empty vector, so a failed decode fails the test here instead of reading
    // past the end.
    EXPECT_NEAR(g.pixels.at(0), 90, 2);
    // Greyscale in memory reads one byte a pixel, not three.
    const CharBytes greyMem = omsa::convertBitmapToJpeg(8, 8, 8, reinterpret_cast<const unsigned char*>(grey.data()), 80);
    EXPECT_EQ(decodeJpeg(greyMem).components, 1);

    const CharBytes rgba = flat(8, 8, 1, 2, 3, 4);
    // At 64 bits an 8 x 8 image would take 512 bytes while the buffer holds 256, so the refusal
    // has to come before the pixels are read.
    for (int bpp : {32, 16, 0, 64}) {
        SCOPED_TRACE(bpp);
        EXPECT_FALSE(omsa::saveJpeg(8, 8, bpp, rgba.data(), 80, (dir / "x.jpg").c_str()));
        EXPECT_TRUE(omsa::convertBitmapToJpeg(8, 8, bpp, reinterpret_cast<const unsigned char*>(rgba.data()), 80)
                        .empty());
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "x.jpg"));
}

TEST(ImageWriters, BadSizesPathsAndLibraryErrorsFailTheCall) {
    omsa_test::TempDir dir;
    const CharBytes px = flat(4, 4, 9, 9, 9, 255);
    const std::string missingDir = dir / "no/such/dir/out";
    omsa::ImageBaseInfo info;
    info.m_nWidth = 4;
    info.m_nHeight = 4;
    EXPECT_FALSE(omsa::saveAsPng(px.data(), 4, 4, missingDir.c_str()));
    EXPECT_FALSE(omsa::saveAsJpeg(px.data(), info, missingDir.c_str()));

    for (auto [w, h] : {std::pair{0, 4}, {4, 0}, {-1, 4}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        EXPECT_FALSE(omsa::saveAsPng(px.data(), w, h, (dir / "a.png").c_str()));
        EXPECT_TRUE(omsa::convertBitmapToPng(px.data(), w, h, 8).empty());
        EXPECT_TRUE(omsa::convertBitmapToJpeg(px.data(), w, h, 32).empty());
    }
    // Beyond what the libraries accept: their errors come back as failures.
    const CharBytes wide(70000 * 4, char(1));
    // libjpeg refuses sides above 65500 pixels. The buffer really holds 70000 RGBA pixels, so the
    // size limit alone causes the failure.
    EXPECT_TRUE(omsa::convertBitmapToJpeg(wide.data(), 70000, 1, 32).empty());
    const CharBytes wider(size_t(1000001) * 4, char(1));
    // libpng's default width limit is 1000000, so this row is one pixel too wide.
    EXPECT_TRUE(omsa::convertBitmapToPng(wider.data(), 1000001, 1, 8).empty());
}

}  // namespace OMSA_UNITY_ID
