#pragma once
// Programming errors of the binding layer (a bad registration, a callback used through
// the wrong kind). No script input reaches them; each one reports the expression, the
// function, the file and the line, then stops the process, in every build type.

namespace omsa {
[[noreturn]] void jscAssertFail(const char* expr, const char* func, const char* file, int line, const char* message);
}  // namespace omsa

#define JSC_ASSERT(expr) ((expr) ? static_cast<void>(0) : ::omsa::jscAssertFail(#expr, __func__, __FILE__, __LINE__, nullptr))
#define JSC_ASSERT_MSG(expr, message) \
    ((expr) ? static_cast<void>(0) : ::omsa::jscAssertFail(#expr, __func__, __FILE__, __LINE__, message))
