/*
 * Turns PNG and JPEG bytes into images of 8-bit RGBA pixels. Loading by path, by bytes or by
 * resource name ends in decode(), which picks the reader by the first bytes and not by the file's
 * extension. The readers check the pixel count from the header before they allocate the pixels,
 * and report failure as null. The scale comes from the file's name, so the same pixels can stand
 * for different sizes in points.
 */
#include "oskit/Image.h"

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "oskit/Device.h"
#include "oskit/Home.h"

namespace oskit {

namespace {

// No picture larger than this many pixels is decoded.
constexpr uint64_t kMaxPixels = 64ull * 1024 * 1024;

// The pixels of a PNG whose header was read into image; null when they cannot be read.
std::shared_ptr<Image> finishRead(png_image& image, double scale) {
    // The product is taken in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and pass. 8192 by
    // 8192 is exactly the limit and is still decoded.
    if (uint64_t{image.width} * image.height > kMaxPixels) {
        // The header read left libpng state in image; leaving before the finishing read means it
        // has to be released here.
        png_image_free(&image);
        return nullptr;
    }
    // The format must be set before PNG_IMAGE_SIZE, which computes the buffer from it: at 4 bytes
    // a pixel, 100 by 50 needs 20000 bytes.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows packed without gaps, from the top down. No background colour is
    // needed because the format keeps alpha.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return nullptr;
    }
    return std::make_shared<Image>(static_cast<int>(image.width), static_cast<int>(image.height), std::move(pixels),
                                   scale);
}

std::shared_ptr<Image> readPng(const std::string& bytes, double scale) {
    png_image image{};
    // libpng refuses the structure unless its version is set; the other fields must start as zero.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return nullptr;
    return finishRead(image, scale);
}

// A JPEG's error manager that returns to the decoder instead of ending the process.
struct JpegErrors {
    // Must stay the first member: libjpeg holds a pointer to mgr, and jpegFail casts that pointer
    // back to the whole struct.
    jpeg_error_mgr mgr;
    std::jmp_buf back;
};

// libjpeg requires that error_exit does not return to it, hence the jump back into decodeJpeg.
void jpegFail(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->back, 1); }
// Drops the messages libjpeg would otherwise print on standard error.
void jpegQuiet(j_common_ptr) {}

// Decodes into pixels as RGBA; only libjpeg's own structures live across the setjmp.
bool decodeJpeg(const std::string& bytes, std::vector<uint8_t>& pixels, int& width, int& height) {
    jpeg_decompress_struct cinfo{};
    JpegErrors errors{};
    cinfo.err = jpeg_std_error(&errors.mgr);
    errors.mgr.error_exit = jpegFail;
    errors.mgr.output_message = jpegQuiet;
    // Set before the decompressor is created, since creating it can already fail. cinfo starts
    // zeroed, so destroying it is valid however little was built. pixels belongs to the caller, so
    // the jump skips no destructor of it.
    if (setjmp(errors.back)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK ||
        uint64_t{cinfo.image_width} * cinfo.image_height > kMaxPixels) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // Set after the header is read, because reading the header resets the output colour space to
    // its default. This libjpeg-turbo format writes the fourth byte as opaque alpha.
    cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_components != 4) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    const size_t stride = static_cast<size_t>(cinfo.output_width) * 4;
    pixels.assign(stride * cinfo.output_height, 0);
    // jpeg_read_scanlines advances output_scanline, so the row address is worked out anew each
    // time round. With a width of 10 the stride is 40 and row 3 starts at byte 120.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels.data() + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    width = static_cast<int>(cinfo.output_width);
    height = static_cast<int>(cinfo.output_height);
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

std::shared_ptr<Image> readJpeg(const std::string& bytes, double scale) {
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    if (!decodeJpeg(bytes, pixels, width, height)) return nullptr;
    return std::make_shared<Image>(width, height, std::move(pixels), scale);
}

// The picture the bytes hold, by their signature: a PNG or a JPEG.
std::shared_ptr<Image> decode(const std::string& bytes, double scale) {
    // Only the first four bytes of the eight-byte PNG signature are compared here; libpng checks
    // the rest.
    if (bytes.size() >= 8 && bytes.compare(0, 4, "\x89PNG") == 0) return readPng(bytes, scale);
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xFF\xD8\xFF") == 0) return readJpeg(bytes, scale);
    return nullptr;
}

// The scale a file's name gives: 2 or 3 for NAME@2x.EXT or NAME@3x.EXT, else 1.
double scaleOfName(const std::filesystem::path& path) {
    const std::string stem = path.stem().string();
    if (stem.size() > 3 && stem.compare(stem.size() - 3, 3, "@2x") == 0) return 2;
    if (stem.size() > 3 && stem.compare(stem.size() - 3, 3, "@3x") == 0) return 3;
    return 1;
}

// False only when the file cannot be opened. An empty file gives true with no bytes, which
// decode() then refuses.
bool readFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace

std::shared_ptr<const Image> Image::withContentsOfFile(const std::string& path) {
    std::string bytes;
    if (!readFile(path, bytes)) return nullptr;
    std::shared_ptr<Image> out = decode(bytes, scaleOfName(path));
    if (out) out->setName(std::filesystem::path(path).filename().string());
    return out;
}

// Copies the whole image, pixels included, because the original may be shared by other views.
// Name, scale and the template flag carry over.
std::shared_ptr<const Image> Image::resizableImage(const EdgeInsets& caps) const {
    auto copy = std::make_shared<Image>(*this);
    copy->m_kCaps = caps;
    return copy;
}

std::shared_ptr<const Image> Image::templateImage() const {
    auto copy = std::make_shared<Image>(*this);
    copy->m_bTemplate = true;
    return copy;
}

std::shared_ptr<const Image> Image::withData(const std::string& bytes) { return decode(bytes, 1); }

std::shared_ptr<const Image> Image::named(const std::string& name) {
    std::filesystem::path file = name;
    // Adds to the path's end, so "ui/ok" becomes "ui/ok.png"; a name that has an extension is left
    // as it is.
    if (file.extension().empty()) file += ".png";
    const std::filesystem::path stem = file.parent_path() / file.stem();
    const std::string base = file.is_absolute() ? stem.string() : Bundle::main().resourcePath() + "/" + stem.string();
    const std::string extension = file.extension().string();
    // Rounded to the nearest whole number: a screen scale of 1.5 looks for @2x files first.
    const int screen = static_cast<int>(Screen::main().scale() + 0.5);
    std::vector<std::string> candidates;
    if (screen > 1) candidates.push_back(base + "@" + std::to_string(screen) + "x" + extension);
    candidates.push_back(base + extension);
    for (int s : {3, 2}) {
        if (s != screen) candidates.push_back(base + "@" + std::to_string(s) + "x" + extension);
    }
    for (const std::string& path : candidates) {
        std::string bytes;
        if (!readFile(path, bytes)) continue;
        // A file that is there but does not decode does not end the search; the next candidate is
        // tried.
        if (std::shared_ptr<Image> image = decode(bytes, scaleOfName(path))) {
            image->setName(file.filename().string());
            return image;
        }
    }
    auto empty = std::make_shared<Image>(0, 0, std::vector<uint8_t>{});
    empty->setName(file.filename().string());
    return empty;
}

}  // namespace oskit
