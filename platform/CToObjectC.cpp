#include "CToObjectC.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

// Formats the text and writes it with one write() so that lines of different threads
// never interleave. A trailing newline is added unless the text already ends in one.
void writeLogLine(const char* format, va_list args) {
    if (format == nullptr) return;
    char small[1024];
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return;
    std::string line;
    if (static_cast<size_t>(n) < sizeof small) {
        line.assign(small, static_cast<size_t>(n));
    } else {
        line.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(line.data(), line.size(), format, args);
        line.resize(static_cast<size_t>(n));
    }
    if (line.empty() || line.back() != '\n') line.push_back('\n');
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0) {
        ssize_t w = ::write(STDERR_FILENO, p, left);
        if (w <= 0) return;
        p += w;
        left -= static_cast<size_t>(w);
    }
}

}  // namespace

void CToObjectCLogE(const char* format, ...) {
    va_list args;
    va_start(args, format);
    writeLogLine(format, args);
    va_end(args);
}

void CToObjectCLogW(const char* format, ...) {
    va_list args;
    va_start(args, format);
    writeLogLine(format, args);
    va_end(args);
}

void CToObjectCLogI(const char* format, ...) {
    va_list args;
    va_start(args, format);
    writeLogLine(format, args);
    va_end(args);
}

void CToObjectCLogIExt(const char* text) { CToObjectCLogI(" %s", text ? text : ""); }
