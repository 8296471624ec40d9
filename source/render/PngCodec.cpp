/*
 * Encodes 8-bit RGBA pixels as PNG through libpng, to a file on disk or to a byte vector in
 * memory. Both routes check the size first and end in writeRgbaPng, which takes one pointer per
 * row. Callers with one tightly packed buffer get those pointers from rowPointers. Failure comes
 * back as false or as an empty vector.
 */
#include "render/PngCodec.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

#include "render/ImageFormat.h"

namespace omsa {

namespace {

// libpng reports errors by longjmp to the writer; its messages are not shown.
void pngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngWarning(png_structp, png_const_charp) {}

void pngWriteToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<char>*>(png_get_io_ptr(png));
    out->insert(out->end(), reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + length);
}
// A null flush callback would make libpng fall back on its stdio flush, which treats the io
// pointer as a FILE*; here it is a vector.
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
    // An error in any later libpng call lands here with a nonzero value. png and info are set
    // before this point and unchanged until then, so both can still be destroyed.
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

// The rows point into rgba, which must outlive them. With width 3 the stride is 12 bytes, so row 2
// starts at byte 24.
std::vector<const char*> rowPointers(const char* rgba, int width, int height) {
    std::vector<const char*> rows(static_cast<size_t>(height));
    const size_t stride = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) rows[static_cast<size_t>(y)] = rgba + stride * static_cast<size_t>(y);
    return rows;
}

}  // namespace

bool SavePng(const char* path, const char* const* rows, int width, int height, int bitDepth) {
    // Checked before fopen, because "wb" would empty an existing file even for arguments that are
    // then refused.
    if (path == nullptr || rows == nullptr || !sizeAccepted(width, height) || bitDepth != 8) return false;
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    const bool ok = writeRgbaPng(file, nullptr, rows, width, height);
    // fclose comes first so that the file is closed after a failed write too; its own failure also
    // counts, since buffered bytes may be written only then.
    return std::fclose(file) == 0 && ok;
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
    // Drops whatever bytes were appended before the error.
    if (!writeRgbaPng(nullptr, &out, rows.data(), width, height)) return {};
    out.shrink_to_fit();
    return out;
}

}  // namespace omsa
