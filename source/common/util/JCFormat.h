#pragma once
// printf-style formatting into a std::string, shared by the log and the alert texts.
#include <cstdarg>
#include <cstddef>
#include <string>

namespace omsa {

// Formats into a 1024-byte buffer first and, when the text needs more, once more into a
// buffer of the exact size, or of `limit` bytes when that is smaller (the text is then
// cut at limit - 1 bytes). Empty when the format is null or cannot be formatted.
std::string vformatString(const char* format, va_list args, size_t limit = static_cast<size_t>(-1));
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace omsa
