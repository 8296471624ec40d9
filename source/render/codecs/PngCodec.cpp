#include "render/codecs/PngCodec.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include "common/fileSystem/JCFileSystem.h"
#include "render/codecs/BitmapData.h"
#include "render/codecs/ImageFormat.h"

namespace omsa {

namespace {

// libpng reports errors by longjmp to the writer; its messages are not shown.
void pngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngWarning(png_structp, png_const_charp) {}

void pngWriteToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<char>*>(png_get_io_ptr(png));
    out->insert(out->end(), reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + length);
}
void pngFlushNothing(png_structp) {}

// Writes 8-bit RGBA rows through png; either into file or, when file is null, into out.
// Only plain locals live across the setjmp, so the longjmp of an error skips no
// destructor.
bool writeRgbaPng(FILE* file, std::vector<char>* out, const char* const* rows, int width, int height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    if (file != nullptr) {
        png_init_io(png, file);
    } else {
        png_set_write_fn(png, out, pngWriteToVector, pngFlushNothing);
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(reinterpret_cast<const png_byte* const*>(rows)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Width and height within kMaxImageSide, the pixels' size representable.
bool sizeAccepted(int width, int height) {
    size_t bytes = 0;
    return imageByteSize(width, height, 4, bytes);
}

std::vector<const char*> rowPointers(const char* rgba, int width, int height) {
    std::vector<const char*> rows(static_cast<size_t>(height));
    const size_t stride = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) rows[static_cast<size_t>(y)] = rgba + stride * static_cast<size_t>(y);
    return rows;
}

// What the reader keeps while libpng runs: its source and every block it has allocated.
// libpng reaches it by pointer, so after a longjmp back to the reader each field holds
// what was last written to it.
struct PngReadState {
    const unsigned char* data = nullptr;
    size_t length = 0;
    size_t position = 0;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    char* pixels = nullptr;
    png_bytep* rows = nullptr;
    char* extra = nullptr;
    int extraLength = 0;

    void freeAll() {
        delete[] pixels;
        delete[] rows;
        delete[] extra;
        pixels = nullptr;
        rows = nullptr;
        extra = nullptr;
        extraLength = 0;
    }
};

void pngReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* state = static_cast<PngReadState*>(png_get_io_ptr(png));
    if (count > state->length - state->position) png_error(png, "pngReaderCallback failed");
    std::memcpy(out, state->data + state->position, count);
    state->position += count;
}

// The engine's profile record is an iTXt chunk whose data starts with "OMSA": the
// keyword, its zero, the compression flag and method and the two empty language fields
// take 9 bytes, and the rest is the profile. A later record replaces an earlier one.
constexpr size_t kProfilePreamble = 9;

int pngUserChunk(png_structp png, png_unknown_chunkp chunk) {
    auto* state = static_cast<PngReadState*>(png_get_user_chunk_ptr(png));
    if (std::memcmp(chunk->name, "iTXt", 4) != 0) return 0;
    if (chunk->size <= kProfilePreamble || std::memcmp(chunk->data, "OMSA", 4) != 0) return 0;
    // libpng caps a chunk it hands over far below 2^31 bytes.
    const size_t n = chunk->size - kProfilePreamble;
    char* extra = new (std::nothrow) char[n + 1];
    if (extra == nullptr) png_error(png, "out of memory for the profile record");
    std::memcpy(extra, chunk->data + kProfilePreamble, n);
    extra[n] = '\0';
    delete[] state->extra;
    state->extra = extra;
    state->extraLength = static_cast<int>(n);
    return 1;
}

// Decodes state's PNG into state.pixels as 8-bit RGBA. Only the two libpng structures
// are locals across the setjmp, and they do not change after it.
bool decodePng(PngReadState& state) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &state, pngReadFromMemory);
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    // Chunks libpng does not interpret are kept when safe to copy; iTXt comes to the
    // engine's callback; histograms, calibration, scale and suggested palettes are skipped.
    static const png_byte kToCallback[] = "iTXt";
    static const png_byte kIgnored[] = "hIST\0pCAL\0sCAL\0sPLT";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_IF_SAFE, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_IF_SAFE, kToCallback, 1);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kIgnored, 4);
    png_set_read_user_chunk_fn(png, &state, pngUserChunk);

    png_read_info(png, info);
    int bitDepth = 0;
    int colorType = 0;
    png_get_IHDR(png, info, &state.width, &state.height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    size_t bytes = 0;
    if (!imageByteSize(static_cast<int>(state.width), static_cast<int>(state.height), 4, bytes)) {
        png_error(png, "image too large");
    }

    const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (bitDepth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (hasTrns) png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if ((colorType & PNG_COLOR_MASK_ALPHA) == 0 && !hasTrns) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t stride = static_cast<size_t>(state.width) * 4;
    if (png_get_rowbytes(png, info) != stride) png_error(png, "unexpected row size");

    state.pixels = new (std::nothrow) char[bytes];
    state.rows = new (std::nothrow) png_bytep[state.height];
    if (state.pixels == nullptr || state.rows == nullptr) png_error(png, "out of memory for the pixels");
    for (png_uint_32 y = 0; y < state.height; ++y) {
        state.rows[y] = reinterpret_cast<png_bytep>(state.pixels) + stride * y;
    }
    png_read_image(png, state.rows);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

char* ReadPNGFromMem(BitmapData* out, const unsigned char* data, int length) {
    if (out == nullptr || data == nullptr || length <= 0) return nullptr;
    PngReadState state;
    state.data = data;
    state.length = static_cast<size_t>(length);
    if (!decodePng(state)) {
        state.freeAll();
        return nullptr;
    }
    delete[] state.rows;
    out->m_nWidth = static_cast<int>(state.width);
    out->m_nHeight = static_cast<int>(state.height);
    out->m_nBpp = 32;
    out->m_nGLFormat = 0x1908;  // GL_RGBA
    out->m_bCompressed = false;
    out->m_nCompressedSize = 0;
    out->m_fOffsetX = out->m_fOffsetY = 0.f;
    out->m_fTextureWidth = static_cast<float>(state.width);
    out->m_fTextureHeight = static_cast<float>(state.height);
    out->m_bPremultiplyAlpha = false;
    out->m_pExtra = state.extra;
    out->m_nExtraLength = state.extraLength;
    return state.pixels;
}

bool SavePng(const char* path, const char* const* rows, int width, int height, int bitDepth) {
    if (path == nullptr || rows == nullptr || !sizeAccepted(width, height) || bitDepth != 8) return false;
    return replaceFile(path, [&](FILE* file) { return writeRgbaPng(file, nullptr, rows, width, height); });
}

bool saveAsPng(const char* rgba, int width, int height, const char* path) {
    if (rgba == nullptr || !sizeAccepted(width, height)) return false;
    std::vector<const char*> rows = rowPointers(rgba, width, height);
    return SavePng(path, rows.data(), width, height, 8);
}

std::vector<char> convertBitmapToPng(const char* rgba, int width, int height, int) {
    std::vector<char> out;
    if (rgba == nullptr || !sizeAccepted(width, height)) return out;
    std::vector<const char*> rows = rowPointers(rgba, width, height);
    out.reserve(static_cast<size_t>(width) * 4 * static_cast<size_t>(height));
    if (!writeRgbaPng(nullptr, &out, rows.data(), width, height)) return {};
    out.shrink_to_fit();
    return out;
}

}  // namespace omsa
