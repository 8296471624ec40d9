// Colours from and to their hexadecimal texts; see Color.h.
#include "oskit/Color.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace oskit {

Color colorWithHexString(const std::string& text) {
    const Color clear{0, 0, 0, 0};
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    size_t from = 0, to = text.size();
    while (from < to && blank(static_cast<unsigned char>(text[from]))) ++from;
    while (to > from && blank(static_cast<unsigned char>(text[to - 1]))) --to;
    std::string s = text.substr(from, to - from);
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (s.size() < 6) return clear;
    // Upper-casing has already made "0x" into "0X". The order matters: "0x#FF8000" loses both
    // prefixes and is read, while "#0xFF8000" keeps "0XFF8000", eight characters, and comes out
    // clear.
    if (s.rfind("0X", 0) == 0) s.erase(0, 2);
    if (s.rfind("#", 0) == 0) s.erase(0, 1);
    if (s.size() != 6 || !std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isxdigit(c) != 0; })) {
        return clear;
    }
    // The digit check above keeps stoi from throwing. "FF8000" gives 255/255 = 1, 128/255 = about
    // 0.502 and 0.
    const auto channel = [&s](size_t at) { return std::stoi(s.substr(at, 2), nullptr, 16) / 255.0; };
    return {channel(0), channel(2), channel(4), 1.0};
}

std::string hexString(const Color& color) {
    // Clamping first keeps each channel at two digits, so "#", six digits and the terminator fill
    // text exactly; 0.5 becomes 127.5, rounded to 128, "80".
    const auto byte = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", byte(color.red), byte(color.green), byte(color.blue));
    return text;
}

}  // namespace oskit
