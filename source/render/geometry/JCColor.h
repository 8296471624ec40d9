#pragma once
// Colour texts of the form #RRGGBB or #AARRGGBB into packed 0xAARRGGBB values, and the
// packed values into the channel records JCColorInt and JCColorFloat. Stateless; the
// work buffer lives on the stack, so any thread may parse.
#include <cstdint>

namespace omsa {

class JCColorFloat;
class JCColorInt;

class JCColor {
public:
    // The hexadecimal digits after the first '#' of s (anything before it is ignored);
    // 0 without a '#'. When the text from the '#' to the end is shorter than 9
    // characters the colour is made opaque: "#ff0000" is 0xFFFF0000, "#80ff0000" is
    // 0x80FF0000, and "#fff" is 0xFF000FFF (short forms are not expanded).
    static uint32_t getColorUintFromString(const char* s);
    // The value of the hexadecimal digits at the start of digits, up to the first other
    // character; 0 when there are none. At most kMaxDigitsText characters are read:
    // longer texts are cut there. Beyond eight digits the value keeps its low 32 bits.
    static uint32_t hexstrtoint(const char* digits);

    static void getColorRGBFloatFromInt(int argb, JCColorFloat& out);
    static void getColorRGBFloatFromString(const char* s, JCColorFloat& out);
    static void getColorRGBIntFromInt(int argb, JCColorInt& out);
    static void getColorRGBIntFromString(const char* s, JCColorInt& out);

    // The work buffer holds "0x", the digits and a terminator in 32 characters.
    static constexpr int kMaxDigitsText = 29;
};

}  // namespace omsa
