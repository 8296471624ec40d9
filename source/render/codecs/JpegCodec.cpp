#include "render/codecs/JpegCodec.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
// jpeglib.h needs FILE and size_t declared first.
#include <csetjmp>
#include <jpeglib.h>

#include "common/fileSystem/JCFileSystem.h"
#include "common/util/Log.h"
#include "render/codecs/BitmapData.h"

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

// ---- Reading ----

// One APP2 segment carries at most 65535 - 21 profile bytes; a record spans at most 255
// segments.
constexpr uint32_t kProfileSegmentBytes = 65514;
constexpr uint32_t kMaxProfileBytes = 255u * kProfileSegmentBytes;
constexpr char kProfileId[13] = "OMSA_PROFILE";
// What libjpeg may use beside the output pixels (the coefficients of a progressive
// image); an image that needs more fails instead of exhausting memory.
constexpr long kMaxDecoderMemory = 512L * 1024 * 1024;

// The reader's error manager and everything it has allocated. libjpeg reaches it by
// pointer (err and client_data), so after a longjmp each field holds what was last
// written to it.
struct JpegReadState {
    jpeg_error_mgr mgr;
    jmp_buf back;
    char* pixels = nullptr;
    char* extra = nullptr;
    uint32_t extraLength = 0;

    void freeAll() {
        delete[] pixels;
        delete[] extra;
        pixels = nullptr;
        extra = nullptr;
        extraLength = 0;
    }
};

// libjpeg's warnings (corrupt data it can read past) as warnings, its fatal errors as
// errors, in libjpeg's own words.
void jpegLogWarning(j_common_ptr cinfo) {
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    LOGW("%s", text);
}

void jpegReadErrorExit(j_common_ptr cinfo) {
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    LOGE("%s", text);
    std::longjmp(reinterpret_cast<JpegReadState*>(cinfo->err)->back, 1);
}

// The source's next byte. The memory source never runs dry: past the end it supplies an
// end-of-image marker (with a warning).
unsigned nextByte(j_decompress_ptr cinfo) {
    jpeg_source_mgr* src = cinfo->src;
    if (src->bytes_in_buffer == 0) (*src->fill_input_buffer)(cinfo);
    --src->bytes_in_buffer;
    return *src->next_input_byte++;
}

void readBytes(j_decompress_ptr cinfo, unsigned char* out, size_t n) {
    jpeg_source_mgr* src = cinfo->src;
    while (n > 0) {
        if (src->bytes_in_buffer == 0) (*src->fill_input_buffer)(cinfo);
        const size_t take = std::min(n, src->bytes_in_buffer);
        std::memcpy(out, src->next_input_byte, take);
        src->next_input_byte += take;
        src->bytes_in_buffer -= take;
        out += take;
        n -= take;
    }
}

void skipBytes(j_decompress_ptr cinfo, long n) {
    if (n > 0) (*cinfo->src->skip_input_data)(cinfo, n);
}

// The APP2 processor: gathers the engine's profile segments into state.extra and passes
// over every other APP2 segment (ICC profiles among them).
boolean readProfileSegment(j_decompress_ptr cinfo) {
    auto* state = static_cast<JpegReadState*>(cinfo->client_data);
    const unsigned high = nextByte(cinfo);
    long payload = static_cast<long>(high << 8 | nextByte(cinfo)) - 2;
    if (payload <= 0) return TRUE;
    if (payload < static_cast<long>(sizeof kProfileId)) {
        skipBytes(cinfo, payload);
        return TRUE;
    }
    unsigned char id[sizeof kProfileId];
    readBytes(cinfo, id, sizeof id);
    payload -= static_cast<long>(sizeof id);
    if (std::memcmp(id, kProfileId, sizeof id) != 0 || payload < 6) {
        skipBytes(cinfo, payload);
        return TRUE;
    }
    const uint32_t sequence = nextByte(cinfo);
    nextByte(cinfo);  // the segment count
    uint32_t total = 0;
    for (int i = 0; i < 4; ++i) total = total << 8 | nextByte(cinfo);
    payload -= 6;

    const bool valid = sequence >= 1 && total >= 1 && total <= kMaxProfileBytes;
    if (valid && state->extra == nullptr) {
        state->extra = new (std::nothrow) char[size_t{total} + 1]();
        if (state->extra != nullptr) state->extraLength = total;
    }
    const uint64_t offset = uint64_t{sequence - 1} * kProfileSegmentBytes;
    if (valid && state->extra != nullptr && offset + static_cast<uint64_t>(payload) <= state->extraLength) {
        readBytes(cinfo, reinterpret_cast<unsigned char*>(state->extra) + offset, static_cast<size_t>(payload));
    } else {
        skipBytes(cinfo, payload);
    }
    return TRUE;
}

// Decodes into state.pixels as RGBA. Only libjpeg's own structure lives across the
// setjmp, and the decode writes it only through pointers.
bool decodeJpeg(JpegReadState& state, const unsigned char* data, int length, int& width, int& height) {
    jpeg_decompress_struct cinfo{};
    cinfo.err = jpeg_std_error(&state.mgr);
    state.mgr.error_exit = jpegReadErrorExit;
    state.mgr.output_message = jpegLogWarning;
    if (setjmp(state.back)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.client_data = &state;
    cinfo.mem->max_memory_to_use = kMaxDecoderMemory;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(length));
    jpeg_set_marker_processor(&cinfo, JPEG_APP0 + 2, readProfileSegment);
    size_t bytes = 0;
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK ||
        !imageByteSize(static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height), 4, bytes)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // Straight to R, G, B, 255, greyscale included.
    cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    state.pixels = new (std::nothrow) char[bytes];
    if (state.pixels == nullptr || cinfo.output_components != 4) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    const size_t stride = static_cast<size_t>(cinfo.output_width) * 4;
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[4];
        const JDIMENSION n = std::min<JDIMENSION>(4, cinfo.output_height - cinfo.output_scanline);
        for (JDIMENSION i = 0; i < n; ++i) {
            rows[i] = reinterpret_cast<JSAMPROW>(state.pixels) + stride * (cinfo.output_scanline + i);
        }
        jpeg_read_scanlines(&cinfo, rows, n);
    }
    width = static_cast<int>(cinfo.output_width);
    height = static_cast<int>(cinfo.output_height);
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

}  // namespace

bool LoadJpegFromMem(BitmapData* out, const unsigned char* data, int length) {
    if (out == nullptr || data == nullptr || length <= 0) return false;
    JpegReadState state;
    int width = 0;
    int height = 0;
    if (!decodeJpeg(state, data, length, width, height)) {
        state.freeAll();
        return false;
    }
    out->m_nWidth = width;
    out->m_nHeight = height;
    out->m_nBpp = 32;
    out->m_nGLFormat = 0x1908;  // GL_RGBA
    out->m_bCompressed = false;
    out->m_nCompressedSize = 0;
    out->m_fOffsetX = out->m_fOffsetY = 0.f;
    out->m_fTextureWidth = static_cast<float>(width);
    out->m_fTextureHeight = static_cast<float>(height);
    out->m_pImageData = state.pixels;
    // Every alpha is 255: multiplying by it changes nothing.
    out->m_bPremultiplyAlpha = true;
    out->m_pExtra = state.extra;
    out->m_nExtraLength = static_cast<int>(state.extraLength);
    return true;
}

bool saveJpeg(int width, int height, int bitsPerPixel, const char* pixels, int quality, const char* path) {
    const int components = componentsOf(bitsPerPixel);
    if (components == 0 || pixels == nullptr || path == nullptr || !sizeAccepted(width, height)) return false;
    return replaceFile(path, [&](FILE* file) {
        return encodeJpeg(file, nullptr, nullptr, width, height, components,
                          reinterpret_cast<const unsigned char*>(pixels), quality);
    });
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
