// Measuring text in the system font: one line when it fits, words wrapped to the width,
// a word too wide for a line broken inside, line breaks, the bold face wider; Chinese in
// the chain's CJK font, broken between its characters; the chain itself and a font
// collection's tables.
#include "oskit/Label.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "oskit/Font.h"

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

TEST(Label, ChineseTakesTheChainsCjkFontAndBreaksBetweenItsCharacters) {
    // The machine's chain: DejaVu Sans for Latin, then the CJK and the emoji fonts the
    // project installs.
    const std::vector<std::string> chain = oskit::Font::systemFontFiles();
    ASSERT_EQ(chain.size(), 3u);
    EXPECT_EQ(chain[0], oskit::Font::kDefaultSystemFontFile);
    EXPECT_EQ(chain[1], oskit::Font::fallbackCandidates().front());
    EXPECT_EQ(chain[2], oskit::Font::symbolCandidates().front());

    // Ideographs are a font size wide; none is missing, a private-use character is.
    const SystemFont font{14, false};
    EXPECT_NEAR(Label::boundingSize("我已阅读并同意", font, 1000).width, 7 * 14, 2);
    EXPECT_TRUE(Label::hasGlyph(U'我'));
    EXPECT_TRUE(Label::hasGlyph(U'\U0001F624'));  // an emoji of the comment bar's keyboard
    EXPECT_TRUE(Label::hasGlyph(U'\n'));
    EXPECT_FALSE(Label::hasGlyph(0xE000));
    oskit::LaidOutText laid;
    ASSERT_TRUE(Label::layOut("ok 好\xEE\x80\x80", font, 1000, laid));
    EXPECT_EQ(laid.missing, U"\uE000");
    // The Latin font's line metrics hold for a line of Chinese too.
    EXPECT_EQ(Label::boundingSize("我已阅读", font, 1000).height, Label::boundingSize("Xy", font, 1000).height);

    // A line takes as many characters as fit, breaking between ideographs, not only at spaces.
    const double fits = Label::boundingSize("Hello 我已阅", font, 1000).width;
    ASSERT_TRUE(Label::layOut("Hello 我已阅读并同意", font, fits + 1, laid));
    ASSERT_EQ(laid.lines.size(), 2u);
    EXPECT_EQ(laid.lines[0].end, 9u);  // "Hello 我已阅"
    EXPECT_EQ(laid.lines[1].begin, 9u);
}

TEST(Font, TheChainCanBeNamedAndACollectionGivesItsFirstFacesTables) {
    const std::vector<std::string> machine = oskit::Font::systemFontFiles();
    EXPECT_FALSE(oskit::Font::setSystemFontFiles({}));
    EXPECT_EQ(oskit::Font::splitFileList("a.ttf||b.ttc|"), (std::vector<std::string>{"a.ttf", "b.ttc"}));

    ASSERT_TRUE(oskit::Font::setSystemFontFiles({oskit::Font::fallbackCandidates().front()}));
    const std::shared_ptr<oskit::Font> collection = oskit::Font::createWithFontName("STHeitiSC-Medium");
    ASSERT_TRUE(collection);
    const auto& tags = collection->tableTags();
    EXPECT_NE(std::find(tags.begin(), tags.end(), 0x676C7966u /* glyf */), tags.end());
    std::string head;
    ASSERT_TRUE(collection->copyTable(0x68656164u /* head */, head));
    EXPECT_EQ(head.size(), 54u);
    EXPECT_EQ(head.substr(12, 4), "\x5F\x0F\x3C\xF5");  // the head table's magic number
    // Only the chain's fonts draw: with the CJK font alone, Latin takes its glyphs too.
    EXPECT_TRUE(Label::hasGlyph(U'A'));
    ASSERT_TRUE(oskit::Font::setSystemFontFiles(machine));
}

}  // namespace OMSA_UNITY_ID
