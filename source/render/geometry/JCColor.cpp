/*
 * Turns colour text and packed integers into the channel records. The text entry points go through
 * getColorUintFromString, which finds the '#', hands what follows to hexstrtoint and settles the
 * alpha; the record's setColor then splits the value into channels.
 */
#include "render/geometry/JCColor.h"

#include <cstring>

#include "render/geometry/JCColorFloat.h"
#include "render/geometry/JCColorInt.h"

namespace omsa {

namespace {

int hexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    // The terminating zero lands here too, which is how hexstrtoint stops at the end of a short
    // text.
    return -1;
}

}  // namespace

uint32_t JCColor::hexstrtoint(const char* digits) {
    if (digits == nullptr) return 0;
    uint32_t value = 0;
    for (int i = 0; i < kMaxDigitsText; ++i) {
        const int digit = hexDigit(digits[i]);
        if (digit < 0) break;
        value = (value << 4) | static_cast<uint32_t>(digit);
    }
    return value;
}

uint32_t JCColor::getColorUintFromString(const char* s) {
    if (s == nullptr) return 0;
    const char* hash = std::strchr(s, '#');
    if (hash == nullptr) return 0;
    const uint32_t value = hexstrtoint(hash + 1);
    // The length counts the '#' and everything up to the terminator, digits or not. A lone "#"
    // gives 0xFF000000, while a text without '#' gives 0 and so a zero alpha.
    return std::strlen(hash) < 9 ? (value | 0xFF000000u) : value;
}

void JCColor::getColorRGBFloatFromInt(int argb, JCColorFloat& out) { out.setColor(static_cast<uint32_t>(argb)); }

void JCColor::getColorRGBFloatFromString(const char* s, JCColorFloat& out) { out.setColor(getColorUintFromString(s)); }

void JCColor::getColorRGBIntFromInt(int argb, JCColorInt& out) { out.setColor(static_cast<uint32_t>(argb)); }

void JCColor::getColorRGBIntFromString(const char* s, JCColorInt& out) { out.setColor(getColorUintFromString(s)); }

}  // namespace omsa
