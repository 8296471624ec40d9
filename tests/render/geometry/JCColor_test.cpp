// Colour texts into packed values and the channel records.
#include "render/geometry/JCColor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "render/geometry/JCColorFloat.h"
#include "render/geometry/JCColorInt.h"

namespace OMSA_UNITY_ID {

using omsa::JCColor;
using omsa::JCColorFloat;
using omsa::JCColorInt;

TEST(JCColor, ColourTexts) {
    const struct {
        const char* text;
        uint32_t expected;
    } cases[] = {
        {"#ff0000", 0xFFFF0000u},
        {"#80ff0000", 0x80FF0000u},
        {"#00000000", 0x00000000u},
        {"red", 0},
        {"", 0},
        {"#fff", 0xFF000FFFu},          // short forms are not expanded
        {"rgb#12", 0xFF000012u},        // text before the '#' is ignored
        {"#12zz", 0xFF000012u},         // digits end at the first other character
        {"#12345678 ", 0x12345678u},    // nine characters from the '#': not made opaque
        {"#", 0xFF000000u},
        {"#GG", 0xFF000000u},
        {"#ffffffff01", 0xFFFFFF01u},   // past eight digits the low 32 bits stay
    };
    for (const auto& c : cases) EXPECT_EQ(JCColor::getColorUintFromString(c.text), c.expected) << c.text;
    EXPECT_EQ(JCColor::getColorUintFromString(nullptr), 0u);
}

TEST(JCColor, LongTextsAreCutAtTheWorkBuffer) {
    // 29 characters after the '#' are read; what follows cannot change the result.
    const std::string digits(JCColor::kMaxDigitsText, '0');
    EXPECT_EQ(JCColor::hexstrtoint((digits + "12").c_str()), 0u);
    EXPECT_EQ(JCColor::hexstrtoint((digits.substr(1) + "1").c_str()), 1u);
    const std::string huge = "#" + std::string(4096, 'f');
    EXPECT_EQ(JCColor::getColorUintFromString(huge.c_str()), 0xFFFFFFFFu);
    EXPECT_EQ(JCColor::hexstrtoint("xyz"), 0u);
    EXPECT_EQ(JCColor::hexstrtoint(nullptr), 0u);
}

TEST(JCColor, ChannelRecords) {
    JCColorFloat f(1, 0.5f, 0, 1);
    EXPECT_EQ(f.argb, 0xFFFF7F00u);  // 0.5 * 255 truncates to 127

    JCColor::getColorRGBFloatFromString("#80ff0033", f);
    EXPECT_EQ(f.argb, 0x80FF0033u);
    EXPECT_FLOAT_EQ(f.r, 1.f);
    EXPECT_FLOAT_EQ(f.g, 0.f);
    EXPECT_FLOAT_EQ(f.b, 0x33 / 255.f);
    EXPECT_FLOAT_EQ(f.a, 0x80 / 255.f);

    JCColorInt i(0x11, 0x22, 0x33, 0x44);
    EXPECT_EQ(i.argb, 0x44112233u);
    JCColor::getColorRGBIntFromInt(static_cast<int>(0xFF102030u), i);
    EXPECT_EQ(i.r, 0x10);
    EXPECT_EQ(i.g, 0x20);
    EXPECT_EQ(i.b, 0x30);
    EXPECT_EQ(i.a, 0xFF);
    i.setColorFromString("#0000ff");
    EXPECT_EQ(i.argb, 0xFF0000FFu);

    // Out of range channels pack without undefined conversions.
    JCColorFloat wild(1e20f, std::nanf(""), 0, 1);
    EXPECT_EQ(wild.argb, 0xFF000000u);
}

}  // namespace OMSA_UNITY_ID
