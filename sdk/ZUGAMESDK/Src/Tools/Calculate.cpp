// Ages from birth years; see Calculate.h.
#include "sdk/ZUGAMESDK/Src/Tools/Calculate.h"

#include <cctype>
#include <climits>
#include <cstdint>

namespace {

// The integer a text begins with, as NSString's intValue reads it: leading white space,
// an optional sign, then digits up to the first other character; the value is held to
// the range of a 32-bit integer. No number gives 0.
int64_t leadingInt(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > int64_t(INT_MAX) + 1) value = int64_t(INT_MAX) + 1;  // held below, no overflow
    }
    if (negative) return value > int64_t(INT_MAX) ? int64_t(INT_MIN) : -value;
    return value > INT_MAX ? INT_MAX : value;
}

}  // namespace

int Calculate::yearInShanghai(std::chrono::system_clock::time_point now) {
    // China Standard Time is UTC+8 all year: the zone has had no daylight saving since 1991.
    const auto local = std::chrono::floor<std::chrono::days>(now + std::chrono::hours(8));
    return int(std::chrono::year_month_day(local).year());
}

std::string Calculate::calculateUserCardIdByAge(const std::string& text, std::chrono::system_clock::time_point now) {
    return std::to_string(int64_t(yearInShanghai(now)) - leadingInt(text));
}

std::string Calculate::calculateUserCardIdByAge(const std::string& text) {
    return calculateUserCardIdByAge(text, std::chrono::system_clock::now());
}
