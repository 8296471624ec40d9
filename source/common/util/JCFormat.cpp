/*
 * Formats into a stack buffer and repeats the work in a string only when the text does not fit.
 */
#include "common/util/JCFormat.h"

#include <algorithm>
#include <cstdio>

namespace omsa {

std::string vformatString(const char* format, va_list args, size_t limit) {
    if (format == nullptr || limit == 0) return {};
    char small[1024];
    va_list again;
    // The first vsnprintf uses up args, so the second pass needs its own copy, which every return
    // below must release.
    va_copy(again, args);
    const int n = std::vsnprintf(small, sizeof small, format, args);
    if (n < 0) {
        va_end(again);
        return {};
    }
    const size_t length = static_cast<size_t>(n);
    if (length < sizeof small) {
        va_end(again);
        return std::string(small, std::min(length, limit - 1));
    }
    // One byte is for the terminator: 3000 characters with a limit of 2001 give a text of 2000.
    const size_t size = std::min(length + 1, limit);
    std::string text(size, '\0');
    std::vsnprintf(text.data(), size, format, again);
    va_end(again);
    text.resize(size - 1);
    return text;
}

std::string formatString(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vformatString(format, args);
    va_end(args);
    return text;
}

}  // namespace omsa
