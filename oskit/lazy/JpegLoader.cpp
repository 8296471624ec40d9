// libjpeg, loaded when the first JPEG image is read or written rather than with the
// program. Without the library jpeg_std_error still gives an error manager, and every
// other call reports "libjpeg cannot be loaded" through the caller's error_exit, as the
// library reports a failure, so the image fails to load and nothing else does.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include "oskit/LazyLibrary.h"

OSKIT_LAZY_LIBRARY(jpegLibrary, "libjpeg.so.62", "libjpeg")

namespace {

void formatUnavailable(j_common_ptr, char* buffer) {
    std::snprintf(buffer, JMSG_LENGTH_MAX, "%s", "libjpeg cannot be loaded");
}

// The error manager's exit when the caller installed none: nothing can be decoded.
void exitUnavailable(j_common_ptr cinfo) {
    char text[JMSG_LENGTH_MAX];
    formatUnavailable(cinfo, text);
    std::fprintf(stderr, "%s\n", text);
    std::exit(EXIT_FAILURE);
}

void outputUnavailable(j_common_ptr) {}

// Reports the missing library to the object's error manager, which does not return
// (the callers' managers jump back to their set-up).
template <class Info>
void fail(Info cinfo) {
    const auto common = reinterpret_cast<j_common_ptr>(cinfo);
    if (common->err != nullptr) common->err->error_exit(common);
}

}  // namespace

// The library's function of the same name, or null.
#define JPEG_REAL(name) static const auto real = jpegLibrary().resolve<decltype(&::name)>(#name)
// Calls it, or reports the missing library on cinfo and returns the fallback.
#define JPEG_CALL(name, fallback, cinfo, ...)                           \
    JPEG_REAL(name);                                                    \
    if (real != nullptr) return real(cinfo __VA_OPT__(, ) __VA_ARGS__); \
    fail(cinfo);                                                        \
    return fallback

extern "C" {

jpeg_error_mgr* jpeg_std_error(jpeg_error_mgr* err) {
    JPEG_REAL(jpeg_std_error);
    if (real != nullptr) return real(err);
    std::memset(err, 0, sizeof *err);
    err->error_exit = exitUnavailable;
    err->output_message = outputUnavailable;
    err->format_message = formatUnavailable;
    return err;
}

void jpeg_CreateCompress(j_compress_ptr cinfo, int version, size_t size) {
    JPEG_CALL(jpeg_CreateCompress, void(), cinfo, version, size);
}

void jpeg_CreateDecompress(j_decompress_ptr cinfo, int version, size_t size) {
    JPEG_CALL(jpeg_CreateDecompress, void(), cinfo, version, size);
}

// Destroying is what the callers do after a failure: without the library there is
// nothing to free.
void jpeg_destroy_compress(j_compress_ptr cinfo) {
    JPEG_REAL(jpeg_destroy_compress);
    if (real != nullptr) real(cinfo);
}

void jpeg_destroy_decompress(j_decompress_ptr cinfo) {
    JPEG_REAL(jpeg_destroy_decompress);
    if (real != nullptr) real(cinfo);
}

void jpeg_stdio_dest(j_compress_ptr cinfo, FILE* file) { JPEG_CALL(jpeg_stdio_dest, void(), cinfo, file); }

void jpeg_mem_dest(j_compress_ptr cinfo, unsigned char** buffer, unsigned long* size) {
    JPEG_CALL(jpeg_mem_dest, void(), cinfo, buffer, size);
}

void jpeg_mem_src(j_decompress_ptr cinfo, const unsigned char* buffer, unsigned long size) {
    JPEG_CALL(jpeg_mem_src, void(), cinfo, buffer, size);
}

void jpeg_set_defaults(j_compress_ptr cinfo) { JPEG_CALL(jpeg_set_defaults, void(), cinfo); }

void jpeg_set_quality(j_compress_ptr cinfo, int quality, boolean forceBaseline) {
    JPEG_CALL(jpeg_set_quality, void(), cinfo, quality, forceBaseline);
}

void jpeg_start_compress(j_compress_ptr cinfo, boolean writeAllTables) {
    JPEG_CALL(jpeg_start_compress, void(), cinfo, writeAllTables);
}

JDIMENSION jpeg_write_scanlines(j_compress_ptr cinfo, JSAMPARRAY rows, JDIMENSION count) {
    JPEG_CALL(jpeg_write_scanlines, 0, cinfo, rows, count);
}

void jpeg_finish_compress(j_compress_ptr cinfo) { JPEG_CALL(jpeg_finish_compress, void(), cinfo); }

void jpeg_set_marker_processor(j_decompress_ptr cinfo, int marker, jpeg_marker_parser_method routine) {
    JPEG_CALL(jpeg_set_marker_processor, void(), cinfo, marker, routine);
}

int jpeg_read_header(j_decompress_ptr cinfo, boolean requireImage) {
    JPEG_CALL(jpeg_read_header, JPEG_SUSPENDED, cinfo, requireImage);
}

boolean jpeg_start_decompress(j_decompress_ptr cinfo) { JPEG_CALL(jpeg_start_decompress, FALSE, cinfo); }

JDIMENSION jpeg_read_scanlines(j_decompress_ptr cinfo, JSAMPARRAY rows, JDIMENSION count) {
    JPEG_CALL(jpeg_read_scanlines, 0, cinfo, rows, count);
}

boolean jpeg_finish_decompress(j_decompress_ptr cinfo) { JPEG_CALL(jpeg_finish_decompress, FALSE, cinfo); }

}  // extern "C"
