// The FreeType font renderer with Debian's DejaVu fonts: default faces from files, from
// bytes and from the platform's system-font copy, faces registered by name, the sizes it
// measures characters and strings with, and the glyphs it draws.
#include "render/text/JCFreeTypeFontRender.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "render/codecs/BitmapData.h"
#include "render/text/JCFontInfo.h"
#include "render/text/JCIOSFTInterface.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

using omsa::JCFontInfo;
using omsa::JCFreeTypeFontRender;
using omsa_test::readFile;
using omsa_test::TempDir;
using omsa_test::writeFile;

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/";
const std::string kSansFile = kDejaVu + "DejaVuSans.ttf";
const std::string kMono = kDejaVu + "DejaVuSansMono.ttf";
const std::string kSerif = kDejaVu + "DejaVuSerif.ttf";
const std::string kGarbage = "this is no font";

JCFontInfo font(int size, int border = 0, const char* family = "") {
    JCFontInfo f;
    f.m_nFontSize = static_cast<int16_t>(size);
    f.m_nBorderSize = border;
    std::strncpy(f.m_sFamily, family, JCFontInfo::kFamilyCapacity - 1);
    return f;
}

struct Size {
    int width = -1, height = -1;
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
};

std::ostream& operator<<(std::ostream& os, const Size& s) { return os << s.width << " x " << s.height; }

Size measure(JCFreeTypeFontRender& fonts, const char* text, const JCFontInfo& f) {
    Size s;
    fonts.measureText(text, &f, s.width, s.height);
    return s;
}

// FreeType's own rasterisation of one character: its coverage and where it sits.
struct Glyph {
    bool loaded = false;  // whether FreeType opened the file
    int advance = 0, lineHeight = 0, left = 0, top = 0, width = 0, rows = 0, underlineRow = 0, thickness = 0;
    std::vector<unsigned char> coverage;
    int at(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < rows ? coverage[static_cast<size_t>(y) * width + x] : 0;
    }
};

Glyph freeTypeGlyph(const std::string& file, unsigned code, int size) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    Glyph g;
    if (FT_Init_FreeType(&library) == 0 && FT_New_Face(library, file.c_str(), 0, &face) == 0) {
        g.loaded = true;
        FT_Set_Char_Size(face, size * 64, 0, 72, 72);
        FT_Load_Glyph(face, FT_Get_Char_Index(face, code), FT_LOAD_RENDER | FT_LOAD_NO_BITMAP);
        const FT_Bitmap& bm = face->glyph->bitmap;
        const FT_Size_Metrics& m = face->size->metrics;
        g.width = static_cast<int>(bm.width);
        g.rows = static_cast<int>(bm.rows);
        for (int y = 0; y < g.rows; ++y) g.coverage.insert(g.coverage.end(), bm.buffer + y * bm.pitch, bm.buffer + y * bm.pitch + g.width);
        g.left = face->glyph->bitmap_left;
        g.advance = g.left + g.width;
        g.lineHeight = static_cast<int>((m.ascender - m.descender) / 64);
        g.top = static_cast<int>(m.ascender / 64) - face->glyph->bitmap_top;
        g.thickness = std::max(1, static_cast<int>(std::floor(FT_MulFix(face->underline_thickness, m.y_scale) / 64.0 + 0.5)));
        g.underlineRow = static_cast<int>(std::floor(m.ascender / 64.0 + 0.5)) -
                         static_cast<int>(std::floor(FT_MulFix(face->underline_position, m.y_scale) / 64.0 + 0.5));
        FT_Done_Face(face);
    }
    if (library) FT_Done_FreeType(library);
    return g;
}

// What FreeType itself gives for measuring one character of a font file at a pixel size:
// the advance (bitmap left + bitmap width) and the line height.
Size freeTypeMetric(const std::string& file, unsigned code, int size) {
    const Glyph g = freeTypeGlyph(file, code, size);
    Size s;  // -1 x -1 when the file cannot be opened
    if (g.loaded) {
        s.width = g.advance;
        s.height = g.lineHeight;
    }
    return s;
}

// "W" tells the three fonts apart at size 16.
const Size kSansW = freeTypeMetric(kSansFile, 'W', 16);
const Size kMonoW = freeTypeMetric(kMono, 'W', 16);
const Size kSerifW = freeTypeMetric(kSerif, 'W', 16);

TEST(FontFixtures, TheThreeFontsMeasureWDifferently) {
    EXPECT_GT(kSansW.width, 0);
    EXPECT_NE(kSansW.width, kMonoW.width);
    EXPECT_NE(kSansW.width, kSerifW.width);
    EXPECT_NE(kMonoW.width, kSerifW.width);
}

TEST(FreeTypeDefaultFont, PathsLoadInOrderUntilOneFailsAndOnlyTheFirstCallLoads) {
    JCFreeTypeFontRender fonts;
    // No face yet: nothing has the character.
    EXPECT_EQ(measure(fonts, "W", font(16)), (Size{0, 0}));

    EXPECT_FALSE(fonts.initDefaultFont((kMono + "|/no/such/font.ttf|" + kSansFile).c_str()));
    // The first file is the only face: a character only the third has is missing.
    EXPECT_EQ(measure(fonts, "W", font(16)), kMonoW);
    EXPECT_EQ(measure(fonts, "\xE2\x84\x80", font(16)), (Size{0, 0}));  // U+2100, in Sans only
    ASSERT_GT(freeTypeMetric(kSansFile, 0x2100, 16).width, 0);

    // Faces exist: a later list does nothing, whatever it names.
    EXPECT_TRUE(fonts.initDefaultFont(kSerif.c_str()));
    EXPECT_TRUE(fonts.initDefaultFont("/no/such/font.ttf"));
    EXPECT_EQ(measure(fonts, "W", font(16)), kMonoW);
}

// Before any font is named every character would miss: one line says so, naming the
// calls that name a font, however much text is measured and drawn.
TEST(FreeTypeDefaultFont, WithoutAnyFontOneLineSaysHowToNameOne) {
    JCFreeTypeFontRender fonts;
    omsa_test::LogCapture captured;
    EXPECT_EQ(measure(fonts, "WWWW|", font(16)), (Size{0, 0}));
    EXPECT_EQ(measure(fonts, "m", font(16)), (Size{0, 0}));
    std::vector<unsigned char> pixels(64 * 64 * 4);
    omsa::BitmapData bitmap;
    bitmap.m_nWidth = bitmap.m_nHeight = 64;
    bitmap.m_pImageData = reinterpret_cast<char*>(pixels.data());
    const JCFontInfo f16 = font(16);
    fonts.getTextBitmapData("m", &bitmap, 0xFFFFFF, &f16, 1.f, 1.f);
    bitmap.m_pImageData = nullptr;
    EXPECT_EQ(captured.count("JCFreeTypeFontRender: no font is named yet: text is neither measured nor drawn until "
                             "the script names its default font, with brenn.initFreeTypeDefaultFontFromFile(\"\")"),
              1u)
        << captured.text();
    EXPECT_EQ(captured.count("Cannot find the specified character"), 0u) << captured.text();
}

// A font that cannot be had says why: the file is not there, or it is no font.
TEST(FreeTypeDefaultFont, AMissingFileOrOneThatIsNoFontSaysWhy) {
    TempDir dir;
    const std::string notAFont = dir / "notes.ttf";
    omsa_test::writeFile(notAFont, kGarbage);
    std::string garbage = kGarbage;
    const struct {
        std::function<bool(JCFreeTypeFontRender&)> open;
        std::string said;
    } cases[] = {
        {[](JCFreeTypeFontRender& f) { return f.initDefaultFont("/no/such/font.ttf"); },
         "JCFreeTypeFontRender: cannot open the font file /no/such/font.ttf: No such file or directory"},
        {[&](JCFreeTypeFontRender& f) { return f.initDefaultFont(notAFont.c_str()); },
         "JCFreeTypeFontRender: the file " + notAFont + " is not a font (not a format FreeType reads)"},
        {[&](JCFreeTypeFontRender& f) { return f.setFontFaceFromUrl("custom", notAFont.c_str()); },
         "JCFreeTypeFontRender: the file " + notAFont + " is not a font (not a format FreeType reads)"},
        {[&](JCFreeTypeFontRender& f) { return f.initDefaultFont(garbage.data(), static_cast<int>(garbage.size())); },
         "JCFreeTypeFontRender: the 15 bytes given are not a font (too short to be a font, or cut short)"},
    };
    for (const auto& c : cases) {
        JCFreeTypeFontRender fonts;
        omsa_test::LogCapture captured;
        EXPECT_FALSE(c.open(fonts));
        EXPECT_EQ(captured.count(c.said), 1u) << captured.text();
    }
}

TEST(FreeTypeDefaultFont, ALaterFaceFallsBackForCharactersTheFirstLacks) {
    JCFreeTypeFontRender fonts;
    EXPECT_TRUE(fonts.initDefaultFont((kMono + "|" + kSansFile).c_str()));
    EXPECT_EQ(measure(fonts, "W", font(16)), kMonoW);
    EXPECT_EQ(measure(fonts, "\xE2\x84\x80", font(16)), freeTypeMetric(kSansFile, 0x2100, 16));
}

TEST(FreeTypeDefaultFont, BytesReplaceTheDefaultFacesWithAPrivateCopyAndBadBytesChangeNothing) {
    JCFreeTypeFontRender fonts;
    ASSERT_TRUE(fonts.initDefaultFont((kSansFile + "|" + kSerif).c_str()));

    std::string garbage = kGarbage;
    EXPECT_FALSE(fonts.initDefaultFont(garbage.data(), static_cast<int>(garbage.size())));
    EXPECT_FALSE(fonts.initDefaultFont(nullptr, 0));
    EXPECT_EQ(measure(fonts, "W", font(16)), kSansW);

    std::string mono = readFile(kMono);
    EXPECT_TRUE(fonts.initDefaultFont(mono.data(), static_cast<int>(mono.size())));
    // The caller's bytes may go at once: the face reads its own copy.
    std::fill(mono.begin(), mono.end(), '\0');
    mono = std::string();
    EXPECT_EQ(measure(fonts, "W", font(16)), kMonoW);
    // The only default face: Sans and Serif are gone.
    EXPECT_EQ(measure(fonts, "\xE2\x84\x80", font(16)), (Size{0, 0}));
    // Default faces exist, so a list does nothing.
    EXPECT_TRUE(fonts.initDefaultFont(kSansFile.c_str()));
    EXPECT_EQ(measure(fonts, "W", font(16)), kMonoW);
}

TEST(FreeTypeDefaultFont, AFaceOpenedAfterTheSizeWasSetMeasuresAtOnce) {
    JCFreeTypeFontRender fonts;
    EXPECT_EQ(measure(fonts, "W", font(16)), (Size{0, 0}));  // sets size 16 on no face
    ASSERT_TRUE(fonts.initDefaultFont(kSansFile.c_str()));
    EXPECT_EQ(measure(fonts, "W", font(16)), kSansW);
}

// A platform whose system-font copy is a file in a temporary directory; writing copies
// the "system font" there.
class FakeSystemFont : public omsa::JCIOSFTInterface {
public:
    explicit FakeSystemFont(std::string path) : m_sPath(std::move(path)) {}
    std::string getIOSFontTTFPath() override { return m_sPath; }
    std::string writeIOSFontTTF() override {
        ++m_nWrites;
        if (!m_bCanWrite) return "";
        writeFile(m_sPath, m_sSystemFont);
        return m_sPath;
    }

    std::string m_sPath;
    std::string m_sSystemFont;
    bool m_bCanWrite = true;
    int m_nWrites = 0;
};

struct SystemFontCase {
    const char* name;
    const char* copy;  // the file already there: "" none, "font" a good one, else garbage
    bool canWrite;
    const char* systemFont;  // what writing copies: "font" a good one, else garbage
    bool loads;
    int writes;
};

class FreeTypeSystemFont : public testing::TestWithParam<SystemFontCase> {};

TEST_P(FreeTypeSystemFont, AnEmptyListOpensTheCopyAndWritesItOnlyWhenItCannotBeOpened) {
    const SystemFontCase& c = GetParam();
    TempDir home;
    const std::string mono = readFile(kMono);
    FakeSystemFont platform(home / "ios.ttf");
    if (std::string(c.copy) == "font") writeFile(platform.m_sPath, mono);
    else if (c.copy[0] != '\0') writeFile(platform.m_sPath, c.copy);
    platform.m_bCanWrite = c.canWrite;
    platform.m_sSystemFont = std::string(c.systemFont) == "font" ? mono : c.systemFont;

    JCFreeTypeFontRender fonts;
    fonts.setIOSFTInterface(&platform);
    EXPECT_EQ(fonts.initDefaultFont(""), c.loads);
    EXPECT_EQ(platform.m_nWrites, c.writes);
    EXPECT_EQ(measure(fonts, "W", font(16)), (c.loads ? kMonoW : Size{0, 0}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FreeTypeSystemFont,
    testing::Values(SystemFontCase{"CopyPresent", "font", true, "font", true, 0},
                    SystemFontCase{"CopyMissing", "", true, "font", true, 1},
                    SystemFontCase{"CopyCorrupt", "partial", true, "font", true, 1},
                    SystemFontCase{"CopyMissingAndWriteFails", "", false, "font", false, 1},
                    SystemFontCase{"CopyMissingAndSystemFontBad", "", true, "garbage", false, 1}),
    [](const testing::TestParamInfo<SystemFontCase>& info) { return std::string(info.param.name); });

TEST(FreeTypeSystemFontWithoutPlatform, AnEmptyListFails) {
    JCFreeTypeFontRender fonts;
    EXPECT_FALSE(fonts.initDefaultFont(""));
    EXPECT_FALSE(fonts.initDefaultFont(nullptr));
}

TEST(FreeTypeCustomFont, NamedFacesAreReplacedOnlyBySoundFontsAndRemoved) {
    JCFreeTypeFontRender fonts;
    ASSERT_TRUE(fonts.initDefaultFont(kSansFile.c_str()));
    const JCFontInfo custom = font(16, 0, "custom");
    EXPECT_EQ(measure(fonts, "W", custom), kSansW);  // no such face: the defaults draw

    EXPECT_TRUE(fonts.setFontFaceFromUrl("custom", kMono.c_str()));
    EXPECT_EQ(measure(fonts, "W", custom), kMonoW);
    EXPECT_EQ(measure(fonts, "W", font(16)), kSansW);  // other names keep the defaults
    // A character the face lacks comes from the defaults.
    EXPECT_EQ(measure(fonts, "\xE2\x84\x80", custom), freeTypeMetric(kSansFile, 0x2100, 16));

    // Failures change nothing.
    std::string garbage = kGarbage;
    EXPECT_FALSE(fonts.setFontFaceFromUrl("custom", "/no/such/font.ttf"));
    EXPECT_FALSE(fonts.setFontFaceFromBuffer("custom", garbage.data(), static_cast<int>(garbage.size())));
    EXPECT_FALSE(fonts.setFontFaceFromBuffer("custom", nullptr, 0));
    EXPECT_EQ(measure(fonts, "W", custom), kMonoW);

    // Bytes replace the face under the name, from a private copy.
    std::string serif = readFile(kSerif);
    EXPECT_TRUE(fonts.setFontFaceFromBuffer("custom", serif.data(), static_cast<int>(serif.size())));
    std::fill(serif.begin(), serif.end(), '\0');
    EXPECT_EQ(measure(fonts, "W", custom), kSerifW);

    EXPECT_TRUE(fonts.removeFont("custom"));
    EXPECT_FALSE(fonts.removeFont("custom"));
    EXPECT_EQ(measure(fonts, "W", custom), kSansW);

    ASSERT_TRUE(fonts.setFontFaceFromUrl("a", kMono.c_str()));
    ASSERT_TRUE(fonts.setFontFaceFromUrl("b", kSerif.c_str()));
    EXPECT_EQ(measure(fonts, "W", font(16, 0, "a")), kMonoW);
    fonts.clearCustomFont();
    EXPECT_EQ(measure(fonts, "W", font(16, 0, "a")), kSansW);
    EXPECT_FALSE(fonts.removeFont("b"));
}

struct BorderCase {
    int border;
    int grows;
};

class FreeTypeMeasure : public testing::TestWithParam<BorderCase> {
protected:
    void SetUp() override { ASSERT_TRUE(fonts.initDefaultFont(kSansFile.c_str())); }
    JCFreeTypeFontRender fonts;
};

TEST_P(FreeTypeMeasure, ACharacterIsItsAdvanceByTheLineHeightGrownByTwiceTheBorderUpToFour) {
    const int pad = GetParam().grows;
    const int border = GetParam().border;
    const Size a = freeTypeMetric(kSansFile, 'A', 16);
    EXPECT_EQ(measure(fonts, "A", font(16, border)), (Size{a.width + pad, a.height + pad}));

    // Several characters: advances summed, each with its padding; the tallest line.
    const Size i = freeTypeMetric(kSansFile, 'i', 16);
    const Size w = freeTypeMetric(kSansFile, 'W', 16);
    EXPECT_EQ(measure(fonts, "iW", font(16, border)), (Size{i.width + w.width + 2 * pad, w.height + pad}));
    // More than eight characters go the same way.
    EXPECT_EQ(measure(fonts, "WWWWWWWWWW", font(16, border)), (Size{10 * (w.width + pad), w.height + pad}));
    // Multi-byte characters count once each.
    const Size e = freeTypeMetric(kSansFile, 0xE9, 16);
    EXPECT_EQ(measure(fonts, "\xC3\xA9W", font(16, border)), (Size{e.width + w.width + 2 * pad, w.height + pad}));
}

INSTANTIATE_TEST_SUITE_P(Borders, FreeTypeMeasure,
                         testing::Values(BorderCase{0, 0}, BorderCase{3, 6}, BorderCase{9, 8}),
                         [](const testing::TestParamInfo<BorderCase>& info) {
                             return "Border" + std::to_string(info.param.border);
                         });

TEST(FreeTypeMeasureEdges, NullEmptyMissingAndResizedText) {
    JCFreeTypeFontRender fonts;
    ASSERT_TRUE(fonts.initDefaultFont(kSansFile.c_str()));
    const JCFontInfo f16 = font(16);
    Size s{7, 9};
    fonts.measureText(nullptr, &f16, s.width, s.height);
    EXPECT_EQ(s, (Size{0, 0}));
    s = Size{7, 9};
    fonts.measureText("", &f16, s.width, s.height);
    EXPECT_EQ(s, (Size{7, 9}));  // left as it was
    // A character no face has: nothing, with a warning.
    EXPECT_EQ(measure(fonts, "\xE4\xB8\xAD", f16), (Size{0, 0}));  // U+4E2D
    // The size follows the font, both ways.
    EXPECT_EQ(measure(fonts, "W", font(40)), freeTypeMetric(kSansFile, 'W', 40));
    EXPECT_EQ(measure(fonts, "W", f16), kSansW);
}

TEST(FreeTypeThreads, FacesChangeWhileAnotherThreadMeasures) {
    // The script thread registers and removes a face while the render thread measures
    // with it: every measure sees either the face or the defaults, never a freed face.
    JCFreeTypeFontRender fonts;
    ASSERT_TRUE(fonts.initDefaultFont(kSansFile.c_str()));
    const std::string mono = readFile(kMono);
    std::thread script([&] {
        for (int n = 0; n < 100; ++n) {
            std::string copy = mono;
            fonts.setFontFaceFromBuffer("custom", copy.data(), static_cast<int>(copy.size()));
            fonts.removeFont("custom");
        }
    });
    const JCFontInfo custom = font(16, 0, "custom");
    for (int n = 0; n < 300; ++n) {
        const Size s = measure(fonts, "W", custom);
        ASSERT_TRUE(s == kSansW || s == kMonoW) << s;
    }
    script.join();
}

// ---- Drawing ----

// A 264 x 264 target whose pixels start as 0xAB bytes.
struct Target {
    Target() : pixels(264 * 264 * 4, 0xAB) {
        bitmap.m_nWidth = 264;
        bitmap.m_nHeight = 264;
        bitmap.m_pImageData = reinterpret_cast<char*>(pixels.data());
    }
    const unsigned char* px(int x, int y) const { return pixels.data() + (static_cast<size_t>(y) * bitmap.m_nWidth + x) * 4; }
    std::vector<unsigned char> pixels;
    omsa::BitmapData bitmap;
};

class FreeTypeDraw : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fonts.initDefaultFont(kSansFile.c_str())); }
    bool draw(Target& t, const char* text, int colour, const JCFontInfo& f, float scale = 1.0f) {
        return fonts.getTextBitmapData(text, &t.bitmap, colour, &f, scale, scale);
    }
    JCFreeTypeFontRender fonts;
    const Glyph w = freeTypeGlyph(kSansFile, 'W', 16);
};

TEST_F(FreeTypeDraw, WithoutBorderTheGlyphIsItsCoverageTimesTheColour) {
    Target t;
    // Only the first character is drawn; the top byte of the colour is ignored.
    ASSERT_TRUE(draw(t, "Wx", 0x12FF8040, font(16)));
    ASSERT_EQ(t.bitmap.m_nWidth, std::max(w.advance, std::max(0, w.left) + w.width));
    ASSERT_EQ(t.bitmap.m_nHeight, w.lineHeight);
    EXPECT_TRUE(t.bitmap.m_bPremultiplyAlpha);
    for (int y = 0; y < t.bitmap.m_nHeight; ++y) {
        for (int x = 0; x < t.bitmap.m_nWidth; ++x) {
            const unsigned c = w.at(x - std::max(0, w.left), y - w.top);
            const unsigned char* p = t.px(x, y);
            ASSERT_EQ(p[3], c) << x << "," << y;
            ASSERT_EQ(p[0], c);
            ASSERT_EQ(p[1], 0x80 * c / 255);
            ASSERT_EQ(p[2], 0x40 * c / 255);
        }
    }
}

TEST_F(FreeTypeDraw, ABorderIsTheSummedCoverageOfEightShiftedCopiesUnderAnOpaqueGlyph) {
    JCFontInfo f = font(16, 1);
    f.m_nBorderColor = 0xFF0000FF;  // blue
    Target t;
    ASSERT_TRUE(draw(t, "W", 0xFFFFFF, f));
    const int left = std::max(0, w.left);
    ASSERT_EQ(t.bitmap.m_nWidth, std::max(w.advance, left + w.width) + 2);
    ASSERT_EQ(t.bitmap.m_nHeight, w.lineHeight + 2);
    int opaque = 0;
    for (int y = 0; y < t.bitmap.m_nHeight; ++y) {
        for (int x = 0; x < t.bitmap.m_nWidth; ++x) {
            const unsigned char* p = t.px(x, y);
            const unsigned c = w.at(x - left - 1, y - w.top - 1);
            if (c > 0) {
                // White over blue by the coverage, fully opaque.
                ASSERT_EQ(p[0], c) << x << "," << y;
                ASSERT_EQ(p[1], c);
                ASSERT_EQ(p[2], 255);
                ASSERT_EQ(p[3], 255);
                ++opaque;
                continue;
            }
            unsigned sum = 0;
            for (int dy = 0; dy <= 2; ++dy) {
                for (int dx = 0; dx <= 2; ++dx) {
                    if (dx != 1 || dy != 1) sum += w.at(x - left - dx, y - w.top - dy);
                }
            }
            const unsigned a = std::min(sum, 255u);
            ASSERT_EQ(p[0], 0) << x << "," << y;
            ASSERT_EQ(p[1], 0);
            ASSERT_EQ(p[2], a);
            ASSERT_EQ(p[3], a);
        }
    }
    EXPECT_GT(opaque, 0);
}

TEST_F(FreeTypeDraw, AnUnderlineFillsItsRowsAcrossTheWholeWidth) {
    for (int border : {0, 2}) {
        SCOPED_TRACE(border);
        JCFontInfo f = font(16, border);
        f.m_nBorderColor = 0xFFFFFFFF;
        f.m_nDecoration = 1;
        f.m_nDecorationColor = 0x8000FF00;  // written as it is: 0, 255, 0, 128
        Target t;
        ASSERT_TRUE(draw(t, "W", 0xFF0000, f));
        const int first = 2 * border + w.underlineRow;
        EXPECT_EQ(t.bitmap.m_nHeight, std::max(w.lineHeight + 2 * border, first + w.thickness));
        for (int y = first; y < first + w.thickness; ++y) {
            for (int x = 0; x < t.bitmap.m_nWidth; ++x) {
                const unsigned char* p = t.px(x, y);
                ASSERT_EQ(std::vector<int>(p, p + 4), (std::vector<int>{0, 255, 0, 128})) << x << "," << y;
            }
        }
    }
}

TEST_F(FreeTypeDraw, LineBreaksAndMissingCharactersDrawNothing) {
    for (const char* text : {"\n", "\r\n", "\rW"}) {
        Target t;
        EXPECT_TRUE(draw(t, text, 0xFFFFFF, font(16, 3)));
        EXPECT_EQ(t.bitmap.m_nWidth, 0);
        EXPECT_EQ(t.bitmap.m_nHeight, 0);
    }
    Target t;
    omsa_test::LogCapture captured;
    EXPECT_TRUE(draw(t, "\xE4\xB8\xAD", 0xFFFFFF, font(16)));  // U+4E2D: no DejaVu face has it
    const std::string log = captured.text();
    EXPECT_EQ(t.bitmap.m_nWidth, 0);
    EXPECT_EQ(t.bitmap.m_nHeight, 0);
    const std::string warning = "JCFreeTypeFontRender::getBitmapData Cannot find the specified character in all fonts:4e2d";
    EXPECT_NE(log.find(warning), std::string::npos) << log;
    EXPECT_EQ(log.find(warning), log.rfind(warning));
}

TEST_F(FreeTypeDraw, ADrawingLargerThanTheBitmapIsRefusedAndWritesNothing) {
    struct Case {
        const char* name;
        int size, border, width, height;
        bool pixels;
    };
    // The capacity is a count of pixels: the drawing's width times one row less is short.
    const int width = std::max(w.advance, std::max(0, w.left) + w.width);
    for (const Case& c : {Case{"huge", 300, 4, 264, 264, true}, Case{"small", 16, 0, 4, 4, true},
                          Case{"one row short", 16, 0, width, w.lineHeight - 1, true},
                          Case{"no pixels", 16, 0, 264, 264, false}}) {
        SCOPED_TRACE(c.name);
        Target t;
        t.bitmap.m_nWidth = c.width;
        t.bitmap.m_nHeight = c.height;
        if (!c.pixels) t.bitmap.m_pImageData = nullptr;
        omsa_test::LogCapture captured;
        EXPECT_FALSE(draw(t, "W", 0xFFFFFF, font(c.size, c.border)));
        EXPECT_TRUE(captured.contains("JCFreeTypeFontRender::getTextBitmapData the buffersize is insufficient."))
            << captured.text();
        EXPECT_EQ(std::count(t.pixels.begin(), t.pixels.end(), 0xAB), static_cast<long>(t.pixels.size()));
    }
}

TEST_F(FreeTypeDraw, TheScaleSetsTheDrawingSize) {
    Target scaled, big;
    ASSERT_TRUE(draw(scaled, "W", 0xFFFFFF, font(16), 1.5f));
    ASSERT_TRUE(draw(big, "W", 0xFFFFFF, font(24)));
    EXPECT_EQ(scaled.bitmap.m_nWidth, big.bitmap.m_nWidth);
    EXPECT_EQ(scaled.bitmap.m_nHeight, big.bitmap.m_nHeight);
    EXPECT_EQ(scaled.pixels, big.pixels);
}

}  // namespace OMSA_UNITY_ID
