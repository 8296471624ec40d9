// libmpg123, loaded when the first MPEG audio stream is opened rather than with the
// program. Without the library no decoder handle is made (MPG123_ERR) and every other
// call fails with MPG123_ERR.
#include <mpg123.h>

#include "oskit/LazyLibrary.h"

// Defines the libmpg123 functions the program calls under their own names and forwards each to the
// loaded library. Most go through OSKIT_LAZY_CALL, which is given the value to return when there
// is no library. mpg123_new, mpg123_rates and mpg123_read look the function up themselves, because
// they must also fill in output arguments before giving up.
OSKIT_LAZY_LIBRARY(mpg123Library, "libmpg123.so.0", "libmpg123")

namespace {

// Shared by both error text functions, so a caller gets the same message whether it asks by code
// or by handle.
constexpr const char* kUnavailable = "libmpg123 cannot be loaded";

}  // namespace

extern "C" {

int mpg123_init(void) { OSKIT_LAZY_CALL(mpg123Library(), mpg123_init, MPG123_ERR); }

mpg123_handle* mpg123_new(const char* decoder, int* error) {
    // The static is set on the first call and kept, null included, so a failed lookup is not tried
    // again by later calls.
    static const auto real = mpg123Library().resolve<decltype(&::mpg123_new)>("mpg123_new");
    if (real != nullptr) return real(decoder, error);
    // The caller may pass no error pointer. If it does pass one, the code it gets can go to
    // mpg123_plain_strerror, whose fallback text ignores the code.
    if (error != nullptr) *error = MPG123_ERR;
    return nullptr;
}

void mpg123_delete(mpg123_handle* handle) { OSKIT_LAZY_CALL_VOID(mpg123Library(), mpg123_delete, handle); }

// mpg123.h names mpg123_param this way.
int mpg123_param2(mpg123_handle* handle, int type, long value, double fvalue) {
    OSKIT_LAZY_CALL(mpg123Library(), mpg123_param2, MPG123_ERR, handle, type, value, fvalue);
}

const char* mpg123_plain_strerror(int code) {
    OSKIT_LAZY_CALL(mpg123Library(), mpg123_plain_strerror, kUnavailable, code);
}

const char* mpg123_strerror(mpg123_handle* handle) {
    OSKIT_LAZY_CALL(mpg123Library(), mpg123_strerror, kUnavailable, handle);
}

void mpg123_rates(const long** list, size_t* count) {
    static const auto real = mpg123Library().resolve<decltype(&::mpg123_rates)>("mpg123_rates");
    if (real != nullptr) return real(list, count);
    // An empty list with a zero count lets a caller loop over the rates without a special case.
    if (list != nullptr) *list = nullptr;
    if (count != nullptr) *count = 0;
}

int mpg123_format_none(mpg123_handle* handle) {
    OSKIT_LAZY_CALL(mpg123Library(), mpg123_format_none, MPG123_ERR, handle);
}

int mpg123_format(mpg123_handle* handle, long rate, int channels, int encodings) {
    OSKIT_LAZY_CALL(mpg123Library(), mpg123_format, MPG123_ERR, handle, rate, channels, encodings);
}

// Check the result before using the three outputs: unlike mpg123_read, this gives them no fallback
// values.
int mpg123_getformat(mpg123_handle* handle, long* rate, int* channels, int* encoding) {
    OSKIT_LAZY_CALL(mpg123Library(), mpg123_getformat, MPG123_ERR, handle, rate, channels, encoding);
}

// The callbacks receive as their first argument the source later passed to mpg123_open_handle, so
// the two calls belong together, this one first.
int mpg123_replace_reader_handle(mpg123_handle* handle, mpg123_ssize_t (*read)(void*, void*, size_t),
                                 off_t (*seek)(void*, off_t, int), void (*cleanup)(void*)) {
    OSKIT_LAZY_CALL(mpg123Library(), mpg123_replace_reader_handle, MPG123_ERR, handle, read, seek, cleanup);
}

int mpg123_open_handle(mpg123_handle* handle, void* source) {
    OSKIT_LAZY_CALL(mpg123Library(), mpg123_open_handle, MPG123_ERR, handle, source);
}

int mpg123_close(mpg123_handle* handle) { OSKIT_LAZY_CALL(mpg123Library(), mpg123_close, MPG123_ERR, handle); }

int mpg123_read(mpg123_handle* handle, void* out, size_t size, size_t* done) {
    static const auto real = mpg123Library().resolve<decltype(&::mpg123_read)>("mpg123_read");
    if (real != nullptr) return real(handle, out, size, done);
    // Clears the count so that a caller adding it to a total does not use a stale number.
    if (done != nullptr) *done = 0;
    return MPG123_ERR;
}

// MPG123_ERR is negative and stays so when widened to off_t, so it cannot be taken for a sample
// position.
off_t mpg123_seek(mpg123_handle* handle, off_t sample, int whence) {
    OSKIT_LAZY_CALL(mpg123Library(), mpg123_seek, MPG123_ERR, handle, sample, whence);
}

off_t mpg123_length(mpg123_handle* handle) { OSKIT_LAZY_CALL(mpg123Library(), mpg123_length, MPG123_ERR, handle); }

}  // extern "C"
