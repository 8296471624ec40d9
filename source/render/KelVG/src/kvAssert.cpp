/*
 * Prints a failed check as file:line: message, flushes it so it is not lost, and aborts the
 * process.
 */
#include <cstdio>
#include <cstdlib>

#include "render/KelVG/src/kvTypes.h"

namespace KelVG {

void kvAbort(const char* file, int line, const char* what) {
    std::fprintf(stderr, "%s:%d: %s\n", file, line, what);
    std::fflush(stderr);
    std::abort();
}

}  // namespace KelVG
