/*
 * Writes the optional message, then the failed expression with its place, to stderr and aborts, so
 * control never returns to the caller.
 */
#include "brenn/JSWrapper/JSInterface/JSC/JSCAssert.h"

#include <cstdlib>

#include "common/util/JCFormat.h"
#include "common/util/Log.h"

namespace omsa {

void jscAssertFail(const char* expr, const char* func, const char* file, int line, const char* message) {
    if (message) writeStderrLine(message);
    writeStderrLine(formatString("Assertion failed: (%s), function %s, file %s, line %d.", expr, func, file, line));
    std::abort();
}

}  // namespace omsa
