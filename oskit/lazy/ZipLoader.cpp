// libzip, loaded when a script first opens a zip archive rather than with the program.
// Without the library no archive opens (ZIP_ER_INTERNAL) and every other call fails as
// libzip fails.
#include <zip.h>

#include "oskit/LazyLibrary.h"

OSKIT_LAZY_LIBRARY(zipLibrary, "libzip.so.4", "libzip")

extern "C" {

zip_t* zip_open(const char* path, int flags, int* error) {
    static const auto real = zipLibrary().resolve<decltype(&::zip_open)>("zip_open");
    if (real != nullptr) return real(path, flags, error);
    if (error != nullptr) *error = ZIP_ER_INTERNAL;
    return nullptr;
}

void zip_discard(zip_t* archive) { OSKIT_LAZY_CALL_VOID(zipLibrary(), zip_discard, archive); }

zip_int64_t zip_get_num_entries(zip_t* archive, zip_flags_t flags) {
    OSKIT_LAZY_CALL(zipLibrary(), zip_get_num_entries, -1, archive, flags);
}

void zip_stat_init(zip_stat_t* stat) { OSKIT_LAZY_CALL_VOID(zipLibrary(), zip_stat_init, stat); }

int zip_stat_index(zip_t* archive, zip_uint64_t index, zip_flags_t flags, zip_stat_t* stat) {
    OSKIT_LAZY_CALL(zipLibrary(), zip_stat_index, -1, archive, index, flags, stat);
}

zip_file_t* zip_fopen_index(zip_t* archive, zip_uint64_t index, zip_flags_t flags) {
    OSKIT_LAZY_CALL(zipLibrary(), zip_fopen_index, nullptr, archive, index, flags);
}

zip_int64_t zip_fread(zip_file_t* file, void* buffer, zip_uint64_t length) {
    OSKIT_LAZY_CALL(zipLibrary(), zip_fread, -1, file, buffer, length);
}

int zip_fclose(zip_file_t* file) { OSKIT_LAZY_CALL(zipLibrary(), zip_fclose, ZIP_ER_INTERNAL, file); }

}  // extern "C"
