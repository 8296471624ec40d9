/*
 * Checks the conversion between hex text and colour channels in both directions: surrounding
 * blanks, prefixes and letter case are accepted, and text without exactly six hex digits gives the
 * clear colour.
 */
#include "oskit/Color.h"

#include <gtest/gtest.h>

namespace oskit {
namespace OMSA_UNITY_ID {

TEST(Color, ColorWithHexString) {
    const Color clear{0, 0, 0, 0};
    const Color teal{0, 128 / 255.0, 128 / 255.0, 1};
    const Color blue{73 / 255.0, 136 / 255.0, 253 / 255.0, 1};
    const struct Case {
        const char* text;
        Color color;
    } cases[] = {
        {"#008080", teal},   {"008080", teal},  {" 0x008080\n", teal}, {"0X008080", teal}, {"#008080 ", teal},
        {"0x#008080", teal}, {"#4988FD", blue}, {"0X4988FD", blue},    {" 4988fd ", blue}, {"#FFF", clear},
        {"12345", clear},    {"red", clear},    {"", clear},           {"#0080800", clear}, {"#00808G", clear},
        {"0x0080", clear},
    };
    for (const Case& c : cases) EXPECT_EQ(colorWithHexString(c.text), c.color) << c.text;
}

TEST(Color, HexStringRoundsAndClampsItsChannels) {
    EXPECT_EQ(hexString(colorWithHexString("#4988FD")), "#4988FD");
    // 1.5 clamps to 1 and gives FF, -0.2 clamps to 0, and 0.5 * 255 = 127.5 rounds up to 128,
    // which is 80.
    EXPECT_EQ(hexString({1.5, -0.2, 0.5, 1}), "#FF0080");
}

}  // namespace OMSA_UNITY_ID
}  // namespace oskit
