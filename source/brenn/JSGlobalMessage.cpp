#include "JSGlobalMessage.h"

#include <cstdarg>
#include <cstdio>
#include <memory>

#include "CToObjectC.h"

namespace omsa {

void alert(const char* format, ...) {
    if (format == nullptr) return;
    char small[1024];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n >= 0 && static_cast<size_t>(n) < sizeof small) {
        va_end(again);
        CToObjectCAlert(small);
        return;
    }
    // Too long for the first buffer (or formatting failed): a second, larger buffer
    // whose end cuts the text.
    constexpr size_t kLarge = 4096;
    std::unique_ptr<char[]> large(new char[kLarge]);
    const int m = std::vsnprintf(large.get(), kLarge, format, again);
    va_end(again);
    if (m < 0) return;
    CToObjectCAlert(large.get());
}

void OmsaAlert(const char* text) { CToObjectCAlert(text); }

}  // namespace omsa
