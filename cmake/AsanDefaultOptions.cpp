// Compiled into every program of an AddressSanitizer build (see the top CMakeLists.txt):
// the options the runtime starts from, before ASAN_OPTIONS, which still overrides them,
// and the leaks its check at exit passes over, those of cmake/lsan.supp (the web engine's
// libraries keep memory to the process's end), to which LSAN_OPTIONS can only add.
//
// intercept_tls_get_addr=0: this clang's runtime guesses a dynamic TLS block's bounds from
// a header older C libraries put before it. On this one the guess reads the allocator's
// own chunk header whenever a block starts 16 bytes into a page, and the leak check at
// exit then scans from a made-up address and dies ("Tracer caught signal 11"): once in a
// hundred runs of a GL program, at every run of one that loaded a web page (the web
// engine's modules take such blocks). Blocks the guess cannot place are given no size and
// not scanned anyway, so the leak check loses nothing. Set here, the option holds for
// every run of the program, not only those make test starts.
//
// A program adds options of its own with the compile definition OMSA_ASAN_MORE_OPTIONS,
// a string literal that starts with ':'.
#ifndef OMSA_ASAN_MORE_OPTIONS
#define OMSA_ASAN_MORE_OPTIONS ""
#endif
extern "C" __attribute__((visibility("default"), used, no_sanitize("address", "undefined"))) const char*
__asan_default_options() {
    return "intercept_tls_get_addr=0" OMSA_ASAN_MORE_OPTIONS;
}

// The text of cmake/lsan.supp, which the build makes into a string literal.
extern "C" __attribute__((visibility("default"), used, no_sanitize("address", "undefined"))) const char*
__lsan_default_suppressions() {
    return
#include "LsanSuppressions.inc"
        ;
}
