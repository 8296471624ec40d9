// Font strings read into font descriptions, the keyword scanner under them, the font
// manager's cache and the font ids that the script and render threads share.
#include "render/text/JCFontInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "render/text/FontToken.h"
#include "render/text/JCFontManager.h"
#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

using omsa::FontToken;
using omsa::JCFontInfo;
using omsa::JCFontManager;

struct FontCase {
    const char* text;
    int style, weight, size;
    const char* family;
    int border;
    uint32_t borderColor;
    int decoration;
    uint32_t decorationColor;
    bool error;  // "getToken Error1" is logged
};

std::ostream& operator<<(std::ostream& os, const FontCase& c) { return os << '"' << c.text << '"'; }

class FontString : public testing::TestWithParam<FontCase> {};

TEST_P(FontString, ParsesIntoItsFields) {
    const FontCase& c = GetParam();
    omsa_test::LogCapture log;
    JCFontInfo font;
    EXPECT_TRUE(font.parse(c.text));
    EXPECT_EQ(font.m_nStyle, c.style);
    EXPECT_EQ(font.m_nWeight, c.weight);
    EXPECT_EQ(font.m_nFontSize, c.size);
    EXPECT_STREQ(font.m_sFamily, c.family);
    EXPECT_EQ(font.m_nBorderSize, c.border);
    EXPECT_EQ(font.m_nBorderColor, c.borderColor);
    EXPECT_EQ(font.m_nDecoration, c.decoration);
    EXPECT_EQ(font.m_nDecorationColor, c.decorationColor);
    EXPECT_EQ(log.count("getToken Error1"), c.error ? 1u : 0u) << log.text();
}

INSTANTIATE_TEST_SUITE_P(
    Table, FontString,
    testing::Values(
        // text, style, weight, size, family, border, colour, decoration, colour, error
        FontCase{"normal 100 16px Arial", 0, 100, 16, "Arial", 0, 0, 0, 0, false},
        FontCase{"bold 24px Arial", 0, 700, 24, "Arial", 0, 0, 0, 0, false},
        FontCase{"italic 700 30px Arial", 1, 700, 30, "Arial", 0, 0, 0, 0, false},
        FontCase{"oblique bolder 9px Verdana", 2, 700, 9, "Verdana", 0, 0, 0, 0, false},
        FontCase{"inherit small_caps lighter light normal 12px Serif", 0, 400, 12, "Serif", 0, 0, 0, 0, false},
        FontCase{"  bold  1px Q", 0, 700, 1, "Q", 0, 0, 0, 0, false},
        // More than three digits of size are not believed; a weight counts its first digit.
        FontCase{"1000px Arial", 0, 400, 16, "Arial", 0, 0, 0, 0, false},
        FontCase{"450 12px Arial", 0, 400, 12, "Arial", 0, 0, 0, 0, false},
        FontCase{"4500 12px Arial", 0, 400, 12, "Arial", 0, 0, 0, 0, false},
        FontCase{"50 12px Arial", 0, 400, 12, "Arial", 0, 0, 0, 0, false},
        // Size words and percentages.
        FontCase{"small Arial", 0, 400, 13, "Arial", 0, 0, 0, 0, false},
        FontCase{"smaller Arial", 0, 400, 16, "Arial", 0, 0, 0, 0, false},
        FontCase{"large Arial", 0, 400, 19, "Arial", 0, 0, 0, 0, false},
        FontCase{"larger Arial", 0, 400, 16, "Arial", 0, 0, 0, 0, false},
        FontCase{"medium Arial", 0, 400, 16, "Arial", 0, 0, 0, 0, false},
        FontCase{"120% Arial", 0, 400, 16, "Arial", 0, 0, 0, 0, false},
        // Trailing fields: border width and colour, decoration and its colour.
        FontCase{"12px Arial 2 #ff0000", 0, 400, 12, "Arial", 2, 0xFFFF0000u, 0, 0, false},
        FontCase{"30px Arial 1 #000000 1 #ff0000", 0, 400, 30, "Arial", 1, 0xFF000000u, 1, 0xFFFF0000u, false},
        FontCase{"30px Arial 3", 0, 400, 30, "Arial", 3, 0, 0, 0, false},
        FontCase{"30px Arial #a #80ff0000", 0, 400, 30, "Arial", 10, 0x80FF0000u, 0, 0, false},
        // A fifth field-like word belongs to the name.
        FontCase{"30px Arial 9 1 #000000 1 #ff0000", 0, 400, 30, "Arial 9", 1, 0xFF000000u, 1, 0xFFFF0000u, false},
        // The first of several names; a name that ends in hexadecimal letters stays whole.
        FontCase{"16px Arial,Helvetica", 0, 400, 16, "Arial", 0, 0, 0, 0, false},
        FontCase{"16px Helvetica,Arial", 0, 400, 16, "Helvetica", 0, 0, 0, 0, false},
        FontCase{"16px Verdana Bold 2", 0, 400, 16, "Verdana Bold", 2, 0, 0, 0, false},
        // A name made of field characters only is no name.
        FontCase{"16px Abc", 0, 400, 16, "Arial", 0, 0, 0, 0, false},
        FontCase{"16px Abc 2 #ff0000", 0, 400, 16, "Arial", 0, 0, 0, 0, false},
        // No face name: the one the font had stays, and faults keep what came before.
        FontCase{"12px 3D Font", 0, 400, 12, "Arial", 0, 0, 0, 0, false},
        FontCase{"16px", 0, 400, 16, "Arial", 0, 0, 0, 0, true},
        FontCase{"Arial", 0, 400, 16, "Arial", 0, 0, 0, 0, true},
        FontCase{"bold Arial", 0, 700, 16, "Arial", 0, 0, 0, 0, true},
        FontCase{"italic 20pt Arial", 1, 400, 16, "Arial", 0, 0, 0, 0, true},
        FontCase{"Bold 20px Arial", 0, 400, 16, "Arial", 0, 0, 0, 0, true},
        FontCase{"", 0, 400, 16, "Arial", 0, 0, 0, 0, true}));

TEST(FontInfo, ANewFontAndWhatParsingResets) {
    JCFontInfo font;
    EXPECT_EQ(font.m_nFontId, 0);
    EXPECT_EQ(font.m_nStyle, 0);
    EXPECT_EQ(font.m_nWeight, 100);
    EXPECT_EQ(font.m_nFontSize, 12);
    EXPECT_STREQ(font.m_sFamily, "Arial");
    EXPECT_EQ(font.m_nFamilyLength, 0);

    font.parse("italic bold 20px Courier 2 #00ff00 1 #0000ff");
    EXPECT_EQ(font.m_nFamilyLength, 7);
    // Style, weight and size start over; a string without a face name keeps the rest.
    font.parse("12px 3D");
    EXPECT_EQ(font.m_nStyle, 0);
    EXPECT_EQ(font.m_nWeight, 400);
    EXPECT_EQ(font.m_nFontSize, 12);
    EXPECT_STREQ(font.m_sFamily, "Courier");
    EXPECT_EQ(font.m_nBorderSize, 2);
    EXPECT_EQ(font.m_nDecorationColor, 0xFF0000FFu);
}

TEST(FontInfo, LongFaceNamesAreCutToTheField) {
    JCFontInfo font;
    // The field after the name must survive the cut untouched.
    const std::string name(200, 'x');
    font.parse("16px " + name + ",Arial");
    EXPECT_EQ(font.m_nFamilyLength, JCFontInfo::kFamilyCapacity - 1);
    EXPECT_EQ(std::string(font.m_sFamily), name.substr(0, JCFontInfo::kFamilyCapacity - 1));

    font.parse("16px " + name.substr(0, 65));
    EXPECT_EQ(std::string(font.m_sFamily), name.substr(0, 65));
    font.parse("16px Ab,");
    EXPECT_STREQ(font.m_sFamily, "Ab");
    EXPECT_EQ(font.m_nFamilyLength, 2);
}

TEST(FontToken, NumbersCarryTheirDigitsAndSizesLeadToTheFaceName) {
    const std::string text = "bold 700 24px Times New Roman";
    FontToken scanner(text.data(), text.size());
    const char* start = nullptr;
    int length = 0;
    EXPECT_EQ(scanner.getToken(start, length), FontToken::TOKEN_BOLD);
    EXPECT_EQ(scanner.getToken(start, length), FontToken::TOKEN_WEIGHT);
    EXPECT_EQ(std::string(start, static_cast<size_t>(length)), "700");
    EXPECT_EQ(scanner.getToken(start, length), FontToken::TOKEN_SIZE_PX);
    EXPECT_EQ(std::string(start, static_cast<size_t>(length)), "24");
    EXPECT_EQ(scanner.getToken(start, length), FontToken::TOKEN_FACE_NAME);
    EXPECT_EQ(std::string(start, static_cast<size_t>(length)), "Times New Roman");
    EXPECT_EQ(scanner.getToken(start, length), FontToken::TOKEN_END);
    EXPECT_EQ(scanner.getToken(start, length), FontToken::TOKEN_END);

    // Words need their trailing space and their exact case; an error stays an error.
    const std::string bad = "italic";
    FontToken failing(bad.data(), bad.size());
    EXPECT_EQ(failing.getToken(start, length), FontToken::TOKEN_ERROR);
    EXPECT_EQ(failing.getToken(start, length), FontToken::TOKEN_ERROR);
}

TEST(FontManager, OneFontPerStringWithItsOwnId) {
    JCFontManager fonts;
    JCFontInfo* a = fonts.getFontInfoFromText("bold 16px Arial");
    JCFontInfo* again = fonts.getFontInfoFromText("bold 16px Arial");
    JCFontInfo* same = fonts.getFontInfoFromText("bold  16px Arial");  // the same font, another string
    EXPECT_EQ(a, again);
    EXPECT_NE(a, same);
    EXPECT_NE(a->m_nFontId, same->m_nFontId);
    EXPECT_EQ(a->m_nWeight, same->m_nWeight);
    EXPECT_EQ(fonts.size(), 2u);

    const int32_t before = same->m_nFontId;
    fonts.clearAllData();
    EXPECT_EQ(fonts.size(), 0u);
    // Built anew, with a new id.
    EXPECT_GT(fonts.getFontInfoFromText("bold 16px Arial")->m_nFontId, before);
}

// The font last handed out goes with the rest: asked for again after clearing, even as
// the last string asked for, it is built anew.
TEST(FontManager, TheLastFontGoesWithTheRest) {
    JCFontManager fonts;
    JCFontInfo* small = fonts.getFontInfoFromText("16px Arial");
    JCFontInfo* large = fonts.getFontInfoFromText(std::string("20px Arial"));
    EXPECT_EQ(fonts.getFontInfoFromText("16px Arial"), small);
    EXPECT_EQ(fonts.getFontInfoFromText("20px Arial"), large);
    EXPECT_EQ(small->m_nFontSize, 16);
    EXPECT_EQ(large->m_nFontSize, 20);

    const int32_t before = large->m_nFontId;
    fonts.clearAllData();
    JCFontInfo* again = fonts.getFontInfoFromText("20px Arial");
    EXPECT_GT(again->m_nFontId, before);
    EXPECT_EQ(again->m_nFontSize, 20);
    EXPECT_EQ(fonts.size(), 1u);
}

// The script thread's and the render thread's managers take ids from one counter.
TEST(FontManager, TwoThreadsBuildingFontsGetDistinctIds) {
    constexpr int kFonts = 500;
    std::vector<int32_t> ids[2];
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([t, &ids] {
            JCFontManager fonts;
            for (int i = 0; i < kFonts; ++i) {
                ids[t].push_back(fonts.getFontInfoFromText(std::to_string(i % 999 + 1) + "px Arial " +
                                                           std::to_string(t))->m_nFontId);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    std::set<int32_t> all(ids[0].begin(), ids[0].end());
    all.insert(ids[1].begin(), ids[1].end());
    EXPECT_EQ(all.size(), 2u * kFonts);
}

}  // namespace OMSA_UNITY_ID
