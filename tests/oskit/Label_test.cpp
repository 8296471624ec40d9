// Measuring text in the system font: one line when it fits, words wrapped to the width,
// a word too wide for a line broken inside, line breaks, the bold face wider.
#include "oskit/Label.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace OMSA_UNITY_ID {

using oskit::Label;
using oskit::SystemFont;

TEST(Label, MeasuresOneLineAndWrapsWordsToTheWidth) {
    const SystemFont bold{16, true};
    const oskit::Size one = Label::boundingSize("hello", bold, 320);
    EXPECT_GT(one.width, 30);
    EXPECT_LT(one.width, 80);
    const double line = one.height;
    EXPECT_GE(line, 16);
    EXPECT_LE(line, 24);

    const std::string words = "the quick brown fox jumps over the lazy dog and keeps on running far away";
    const oskit::Size wide = Label::boundingSize(words, bold, 10000);
    EXPECT_EQ(wide.height, line);
    const oskit::Size wrapped = Label::boundingSize(words, bold, 320);
    EXPECT_LE(wrapped.width, 320);
    // Heights are whole points: n lines take between n times a line less a point each
    // and n whole lines.
    const double lines = std::ceil(wide.width / 320);
    EXPECT_GE(wrapped.height, lines * (line - 1));
    EXPECT_LE(wrapped.height, (lines + 1) * line);

    const double three = Label::boundingSize("a\nb\nc", bold, 320).height;
    EXPECT_GE(three, 3 * (line - 1));
    EXPECT_LE(three, 3 * line);

    // A word wider than a line breaks between its characters.
    const oskit::Size longWord = Label::boundingSize(std::string(80, 'W'), bold, 100);
    EXPECT_LE(longWord.width, 100);
    EXPECT_GE(longWord.height, 8 * (line - 1));
}

TEST(Label, BoldIsWiderAndNothingMeasuresNothing) {
    EXPECT_GT(Label::boundingSize("Toasts say things", {16, true}, 320).width,
              Label::boundingSize("Toasts say things", {16, false}, 320).width);
    EXPECT_EQ(Label::boundingSize("", {16, true}, 320), oskit::Size{});
    EXPECT_EQ(Label::boundingSize("text", {0, true}, 320), oskit::Size{});
}

}  // namespace OMSA_UNITY_ID
