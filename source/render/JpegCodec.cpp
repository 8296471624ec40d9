#include "render/JpegCodec.h"

#include <cstdio>
#include <cstdlib>
// jpeglib.h needs FILE and size_t declared first.
#include <csetjmp>
#include <jpeglib.h>

namespace omsa {

namespace {

constexpr int kQuality = 80;

// libjpeg's error manager with a way back: a fatal error jumps to the encoder, which
// fails, instead of ending the process as libjpeg's default handler does.
struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf back;
};

void jpegErrorExit(j_common_ptr cinfo) {
    JpegError* err = reinterpret_cast<JpegError*>(cinfo->err);
    std::longjmp(err->back, 1);
}
void jpegOutputMessage(j_common_ptr) {}

// The number of bytes a pixel takes for bitsPerPixel, or 0 when it is not encodable.
int componentsOf(int bitsPerPixel) {
    const int n = bitsPerPixel / 8;
    return n == 1 || n == 3 ? n : 0;
}

// Encodes rows of width x components bytes into file or, when file is null, into a
// buffer that libjpeg allocates (*memOut, *memSize; the caller frees it). Only plain
// locals live across the setjmp.
bool encodeJpeg(FILE* file, unsigned char** memOut, unsigned long* memSize, int width, int height, int components,
                const unsigned char* pixels, int quality) {
    jpeg_compress_struct cinfo{};
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.output_message = jpegOutputMessage;
    if (setjmp(err.back)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    if (file != nullptr) {
        jpeg_stdio_dest(&cinfo, file);
    } else {
        jpeg_mem_dest(&cinfo, memOut, memSize);
    }
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const size_t stride = static_cast<size_t>(width) * static_cast<size_t>(components);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels + stride * cinfo.next_scanline);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

// Width and height within kMaxImageSide, the pixels' size representable.
bool sizeAccepted(int width, int height) {
    size_t bytes = 0;
    return imageByteSize(width, height, 4, bytes);
}

// An RGB copy of RGBA pixels.
std::vector<unsigned char> dropAlpha(const char* rgba, int width, int height) {
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<unsigned char> rgb(count * 3);
    const auto* src = reinterpret_cast<const unsigned char*>(rgba);
    for (size_t i = 0; i < count; ++i) {
        rgb[i * 3] = src[i * 4];
        rgb[i * 3 + 1] = src[i * 4 + 1];
        rgb[i * 3 + 2] = src[i * 4 + 2];
    }
    return rgb;
}

}  // namespace

bool saveJpeg(int width, int height, int bitsPerPixel, const char* pixels, int quality, const char* path) {
    const int components = componentsOf(bitsPerPixel);
    if (components == 0 || pixels == nullptr || path == nullptr || !sizeAccepted(width, height)) return false;
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    const bool ok = encodeJpeg(file, nullptr, nullptr, width, height, components,
                               reinterpret_cast<const unsigned char*>(pixels), quality);
    return std::fclose(file) == 0 && ok;
}

std::vector<char> convertBitmapToJpeg(int width, int height, int bitsPerPixel, const unsigned char* pixels,
                                      int quality) {
    const int components = componentsOf(bitsPerPixel);
    if (components == 0 || pixels == nullptr || !sizeAccepted(width, height)) return {};
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    const bool ok = encodeJpeg(nullptr, &mem, &size, width, height, components, pixels, quality);
    std::vector<char> out;
    if (ok && mem != nullptr) out.assign(reinterpret_cast<char*>(mem), reinterpret_cast<char*>(mem) + size);
    std::free(mem);
    return out;
}

bool saveAsJpeg(const char* pixels, const ImageBaseInfo& info, const char* path) {
    if (pixels == nullptr || !sizeAccepted(info.m_nWidth, info.m_nHeight)) return false;
    if (info.m_nBpp != 32) return saveJpeg(info.m_nWidth, info.m_nHeight, info.m_nBpp, pixels, kQuality, path);
    std::vector<unsigned char> rgb = dropAlpha(pixels, info.m_nWidth, info.m_nHeight);
    return saveJpeg(info.m_nWidth, info.m_nHeight, 24, reinterpret_cast<const char*>(rgb.data()), kQuality, path);
}

std::vector<char> convertBitmapToJpeg(const char* pixels, int width, int height, int bitsPerPixel) {
    if (pixels == nullptr || !sizeAccepted(width, height)) return {};
    if (bitsPerPixel != 32) {
        return convertBitmapToJpeg(width, height, bitsPerPixel, reinterpret_cast<const unsigned char*>(pixels),
                                   kQuality);
    }
    std::vector<unsigned char> rgb = dropAlpha(pixels, width, height);
    return convertBitmapToJpeg(width, height, 24, rgb.data(), kQuality);
}

}  // namespace omsa
