// Measuring text from cached character sizes, with DejaVu Sans as the default face:
// spaces by rule, non-ASCII characters sharing one entry per font, one cache per font id,
// and measuring on one thread while another draws glyphs.
#include "support/Fonts.h"
#include "render/text/JCMeasureTextManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

#include "render/text/JCFontInfo.h"
#include "render/text/JCFontManager.h"
#include "render/text/JCFreeTypeFontRender.h"
#include "render/text/JCTextMemoryCanvas.h"
#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

using omsa::JCFontInfo;
using omsa::JCFontManager;
using omsa::JCFreeTypeFontRender;
using omsa::JCMeasureTextManager;

using omsa_test::kSans;

struct MeasuredSize {
    int width = -1, height = -1;
    bool operator==(const MeasuredSize& o) const { return width == o.width && height == o.height; }
};
std::ostream& operator<<(std::ostream& os, const MeasuredSize& s) { return os << s.width << " x " << s.height; }

class MeasureText : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_kFreeType.initDefaultFont(kSans));
        m_kMeasure.setFreeTypeFontRender(&m_kFreeType);
    }

    // The font renderer's own size of a text.
    MeasuredSize direct(const JCFontInfo* font, const char* text) {
        MeasuredSize s;
        m_kFreeType.measureText(text, font, s.width, s.height);
        return s;
    }
    MeasuredSize measured(const JCFontInfo* font, const char* text) {
        MeasuredSize s;
        EXPECT_TRUE(m_kMeasure.measureText(font, text, s.width, s.height)) << text;
        return s;
    }

    JCFreeTypeFontRender m_kFreeType;
    JCMeasureTextManager m_kMeasure;
    JCFontManager m_kFonts;
};

TEST_F(MeasureText, CharactersAddUpAndASpaceIsAQuarterOfTheSize) {
    const JCFontInfo* font = m_kFonts.getFontInfoFromText("16px Arial");
    const MeasuredSize a = direct(font, "a");
    ASSERT_GT(a.width, 0);
    const MeasuredSize text = measured(font, "a a");
    EXPECT_EQ(text.width, 2 * a.width + 4);  // floor((16 + 1) / 4)
    EXPECT_EQ(text.height, std::max(a.height, 8));

    // Spaces alone: floor((size + 1) x 0.25) each by floor(size x 0.5).
    const JCFontInfo* font30 = m_kFonts.getFontInfoFromText("30px Arial");
    EXPECT_EQ(measured(font30, "   "), (MeasuredSize{3 * 7, 15}));
    // Characters are measured with the font's border.
    const JCFontInfo* bordered = m_kFonts.getFontInfoFromText("16px Arial 3 #000000");
    EXPECT_EQ(measured(bordered, "ab"), (MeasuredSize{direct(bordered, "a").width + direct(bordered, "b").width,
                                             direct(bordered, "a").height}));
}

TEST_F(MeasureText, EveryNonAsciiCharacterOfAFontSharesTheFirstOnesSize) {
    const JCFontInfo* font = m_kFonts.getFontInfoFromText("16px Arial");
    const MeasuredSize i = direct(font, "í");
    const MeasuredSize zhe = direct(font, "Ж");
    ASSERT_NE(i.width, zhe.width);

    EXPECT_EQ(measured(font, "í"), i);
    EXPECT_EQ(measured(font, "Ж"), i);
    EXPECT_EQ(m_kMeasure.getWordSize(font, "Ж"), (JCMeasureTextManager::WordSize{i.width, i.height}));
    // The same font under another string has its own id, hence its own entry.
    const JCFontInfo* other = m_kFonts.getFontInfoFromText("16px  Arial");
    EXPECT_EQ(measured(other, "Ж"), zhe);

    // Forgotten by clearAll: the next one measured fills the entry anew.
    m_kMeasure.clearAll();
    EXPECT_EQ(measured(font, "Ж"), zhe);
    EXPECT_EQ(measured(font, "íí"), (MeasuredSize{2 * zhe.width, zhe.height}));
}

// Characters measured before the default font was named measured 0: once it is named,
// and whenever the renderer's faces change, they are measured anew.
TEST(MeasureTextBeforeTheFont, IsMeasuredAnewOnceTheFontIsNamed) {
    JCFreeTypeFontRender fonts;
    JCMeasureTextManager measure;
    measure.setFreeTypeFontRender(&fonts);
    JCFontManager names;
    const JCFontInfo* font = names.getFontInfoFromText("16px Arial");
    int width = -1, height = -1;
    omsa_test::LogCapture quiet;
    ASSERT_TRUE(measure.measureText(font, "WWWW|", width, height));
    EXPECT_EQ(width, 0);

    ASSERT_TRUE(fonts.initDefaultFont(kSans));
    int w = 0, h = 0, bar = 0;
    fonts.measureText("W", font, w, h);
    fonts.measureText("|", font, bar, h);
    ASSERT_GT(w, 0);
    ASSERT_TRUE(measure.measureText(font, "WWWW|", width, height));
    EXPECT_EQ(width, 4 * w + bar);
    EXPECT_EQ(height, h);

    // A face registered under the font's family changes the sizes again.
    ASSERT_TRUE(fonts.setFontFaceFromUrl("Arial", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"));
    int mono = 0;
    fonts.measureText("W", font, mono, h);
    ASSERT_NE(mono, w);
    ASSERT_TRUE(measure.measureText(font, "W", width, height));
    EXPECT_EQ(width, mono);
}

TEST_F(MeasureText, NothingToMeasureWritesNothing) {
    const JCFontInfo* font = m_kFonts.getFontInfoFromText("16px Arial");
    int width = 7, height = 9;
    EXPECT_FALSE(m_kMeasure.measureText(font, "", width, height));
    EXPECT_FALSE(m_kMeasure.measureText(font, nullptr, width, height));
    EXPECT_FALSE(m_kMeasure.measureText(nullptr, "a", width, height));
    EXPECT_EQ(width, 7);
    EXPECT_EQ(height, 9);

    JCMeasureTextManager unattached;
    omsa_test::LogCapture log;
    EXPECT_FALSE(unattached.measureText(font, "a", width, height));
    EXPECT_EQ(width, 7);
    EXPECT_EQ(log.count("JCMeasureTextManager::measureText no font renderer"), 1u);
}

// The script thread measures through its own manager and fonts while the render thread
// draws glyphs through the same font renderer with fonts of its own.
TEST_F(MeasureText, MeasuringWhileAnotherThreadDrawsGlyphs) {
    const JCFontInfo* font = m_kFonts.getFontInfoFromText("16px Arial");
    const MeasuredSize expected{direct(font, "W").width + 4 + direct(font, "i").width, direct(font, "W").height};
    std::atomic<bool> measuring{true};
    std::thread render([this, &measuring] {
        JCFontManager renderFonts;
        omsa::JCTextMemoryCanvas canvas;
        canvas.setFreeTypeFontRender(&m_kFreeType);
        canvas.setFontManager(&renderFonts);
        int drawn = 0;
        // At least a few glyphs, and on until the measuring is done.
        for (int i = 0; i < 20 || measuring.load(); ++i) {
            canvas.setFontInfo((std::to_string(10 + i % 40) + "px Arial 1 #ff0000").c_str());
            canvas.fillText(i % 2 ? "Ж" : "g", 0, 0);
            canvas.setTargetTextureID(1);
            canvas.swapMemoryCanvasData();
            while (omsa::JCTextUnitInfo* unit = canvas.getTextInfoFromRenderThread()) {
                if (canvas.drawTextToBitmapData(unit) && canvas.getBitmapData()->m_nWidth > 0) ++drawn;
            }
            canvas.clearRenderThreadData();
        }
        EXPECT_GE(drawn, 20);
    });
    for (int i = 0; i < 200; ++i) {
        if (i % 50 == 0) m_kMeasure.clearAll();
        EXPECT_EQ(measured(font, "W i"), expected);
    }
    measuring = false;
    render.join();
}

}  // namespace OMSA_UNITY_ID
