// The text memory canvas: units filled and queued on the script side, handed over, handed
// out in order and drawn on the render side, and freed at the end of the frame.
#include "support/Fonts.h"
#include "render/text/JCTextMemoryCanvas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "render/codecs/BitmapData.h"
#include "render/text/JCFontInfo.h"
#include "render/text/JCFontManager.h"
#include "render/text/JCFreeTypeFontRender.h"
#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

using omsa::JCFontInfo;
using omsa::JCTextMemoryCanvas;
using omsa::JCTextUnitInfo;

using omsa_test::kSans;

class TextMemoryCanvas : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_kFreeType.initDefaultFont(kSans));
        m_kCanvas.setFreeTypeFontRender(&m_kFreeType);
        m_kCanvas.setFontManager(&m_kFonts);
    }

    // What the render side of one frame is handed, in order.
    std::vector<JCTextUnitInfo*> handOver() {
        m_kCanvas.swapMemoryCanvasData();
        std::vector<JCTextUnitInfo*> units;
        while (JCTextUnitInfo* unit = m_kCanvas.getTextInfoFromRenderThread()) units.push_back(unit);
        return units;
    }

    omsa::JCFreeTypeFontRender m_kFreeType;
    omsa::JCFontManager m_kFonts;
    JCTextMemoryCanvas m_kCanvas;
};

TEST_F(TextMemoryCanvas, StartsWithItsDefaults) {
    EXPECT_EQ(m_kCanvas.getFontInfo(), "normal 100 16px Arial");
    EXPECT_EQ(m_kCanvas.getFillStyle(), "#000000");
    EXPECT_STREQ(m_kCanvas.getTextBaseline(), "top");
    EXPECT_EQ(m_kCanvas.getPendingUnit(), nullptr);
}

TEST_F(TextMemoryCanvas, TheBaselineMovesTheTextUpByItsShareOfTheSize) {
    struct Case {
        const char* baseline;
        const char* reads;
        int y;
    } cases[] = {
        {"middle", "middle", 12},
        {"bottom", "bottom", 4},
        {"top", "top", 20},
        {"alphabetic", "top", 20},  // unknown names change nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baseline);
        m_kCanvas.setFontInfo("16px Arial");
        m_kCanvas.setTextBaseline(c.baseline);
        EXPECT_STREQ(m_kCanvas.getTextBaseline(), c.reads);
        m_kCanvas.fillText("t", 10, 20);
        ASSERT_NE(m_kCanvas.getPendingUnit(), nullptr);
        EXPECT_EQ(m_kCanvas.getPendingUnit()->m_nX, 10);
        EXPECT_EQ(m_kCanvas.getPendingUnit()->m_nY, c.y);
        m_kCanvas.setTargetTextureID(1);
    }
    m_kCanvas.setTextBaseline("bottom");
    m_kCanvas.setTextBaseline("hanging");
    EXPECT_STREQ(m_kCanvas.getTextBaseline(), "bottom");
}

TEST_F(TextMemoryCanvas, AUnitWithoutAFontTakesTheCanvasFont) {
    m_kCanvas.setFontInfo("30px Arial");
    m_kCanvas.fillText("a", 0, 0);
    m_kCanvas.setTargetTextureID(1);
    // The next unit has no font of its own yet.
    m_kCanvas.setTextBaseline("bottom");
    m_kCanvas.fillText("b", 0, 100);
    JCTextUnitInfo* unit = m_kCanvas.getPendingUnit();
    ASSERT_NE(unit, nullptr);
    ASSERT_NE(unit->m_pFontInfo, nullptr);
    EXPECT_EQ(unit->m_pFontInfo, m_kFonts.getFontInfoFromText("30px Arial"));
    EXPECT_EQ(unit->m_nY, 70);
}

TEST_F(TextMemoryCanvas, SettersFillOneUnitThatTheTargetQueues) {
    m_kCanvas.setFillStyle("#ff8000");
    m_kCanvas.setFontInfo("bold 20px Arial");
    m_kCanvas.fillText("hello", 3, 4);
    m_kCanvas.setTargetTextureID(42);
    EXPECT_EQ(m_kCanvas.getPendingUnit(), nullptr);
    EXPECT_EQ(m_kCanvas.getFillStyle(), "#ff8000");
    EXPECT_EQ(m_kCanvas.getFontInfo(), "bold 20px Arial");

    // Nothing reaches the render side before the hand-over.
    EXPECT_EQ(m_kCanvas.getTextInfoFromRenderThread(), nullptr);
    const std::vector<JCTextUnitInfo*> units = handOver();
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0]->m_sText, "hello");
    EXPECT_EQ(units[0]->m_nColor, 0xFFFF8000u);
    EXPECT_TRUE(units[0]->m_bColorSet);
    EXPECT_EQ(units[0]->m_nTextureID, 42);
    EXPECT_EQ(units[0]->m_pFontInfo->m_nFontSize, 20);
    m_kCanvas.clearRenderThreadData();
    // The next frame's hand-over has nothing new.
    EXPECT_TRUE(handOver().empty());
}

TEST_F(TextMemoryCanvas, ATargetNamedTwiceHandsTheUnitOutTwiceAndFreesItOnce) {
    m_kCanvas.setFontInfo("16px Arial");
    m_kCanvas.fillText("x", 0, 0);
    m_kCanvas.setTargetTextureID(5);
    m_kCanvas.setTargetTextureID(6);
    const std::vector<JCTextUnitInfo*> units = handOver();
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0], units[1]);
    EXPECT_EQ(units[0]->m_nTextureID, 5);  // the unit keeps the texture it was queued for
    EXPECT_EQ(units[0]->m_nExtraRefs, 1);
    // Both uploads draw it.
    EXPECT_TRUE(m_kCanvas.drawTextToBitmapData(units[0]));
    EXPECT_TRUE(m_kCanvas.drawTextToBitmapData(units[1]));
    // Freed once (AddressSanitizer reports a second delete or a leak).
    m_kCanvas.clearRenderThreadData();
    EXPECT_EQ(m_kCanvas.getTextInfoFromRenderThread(), nullptr);
}

TEST_F(TextMemoryCanvas, ATargetWithNothingToQueueIsAnError) {
    omsa_test::LogCapture log;
    m_kCanvas.setTargetTextureID(1);
    EXPECT_EQ(log.count("JCTextMemoryCanvas::setTargetTextureID error"), 1u);
    EXPECT_TRUE(handOver().empty());

    // After the hand-over the queue is empty again: a second target has nothing to repeat.
    m_kCanvas.fillText("x", 0, 0);
    m_kCanvas.setTargetTextureID(1);
    EXPECT_EQ(handOver().size(), 1u);
    m_kCanvas.setTargetTextureID(2);
    EXPECT_EQ(log.count("JCTextMemoryCanvas::setTargetTextureID error"), 2u);
    m_kCanvas.clearRenderThreadData();
}

TEST_F(TextMemoryCanvas, OnlyTheFirstCharacterIsDrawn) {
    // "A" alone, drawn by the font renderer, and "AB" as measured.
    const JCFontInfo* font = m_kFonts.getFontInfoFromText("16px Arial");
    std::vector<uint32_t> alone(64 * 64);
    omsa::BitmapData a;
    a.m_nWidth = 64;
    a.m_nHeight = 64;
    a.m_pImageData = reinterpret_cast<char*>(alone.data());
    ASSERT_TRUE(m_kFreeType.getTextBitmapData("A", &a, 0xFFFFFF, font, 1.f, 1.f));
    int abWidth = 0, abHeight = 0;
    m_kFreeType.measureText("AB", font, abWidth, abHeight);
    ASSERT_GT(abWidth, a.m_nWidth);

    m_kCanvas.setFontInfo("16px Arial");
    m_kCanvas.setFillStyle("#ffffff");
    m_kCanvas.fillText("AB", 0, 0);
    m_kCanvas.setTargetTextureID(1);
    const std::vector<JCTextUnitInfo*> units = handOver();
    ASSERT_EQ(units.size(), 1u);
    ASSERT_TRUE(m_kCanvas.drawTextToBitmapData(units[0]));
    const omsa::BitmapData* bitmap = m_kCanvas.getBitmapData();
    EXPECT_EQ(bitmap->m_nWidth, a.m_nWidth);
    EXPECT_EQ(bitmap->m_nHeight, a.m_nHeight);
    // White text: some pixel is fully covered, and it is premultiplied white.
    const auto* pixels = reinterpret_cast<const uint8_t*>(bitmap->m_pImageData);
    int opaque = 0;
    for (int i = 0; i < bitmap->m_nWidth * bitmap->m_nHeight; ++i) {
        const uint8_t* p = pixels + i * 4;
        EXPECT_TRUE(p[0] == p[3] && p[1] == p[3] && p[2] == p[3]) << "pixel " << i;
        opaque += p[3] == 255;
    }
    EXPECT_GT(opaque, 0);
    m_kCanvas.clearRenderThreadData();
}

TEST_F(TextMemoryCanvas, UnitsThatCannotBeDrawn) {
    EXPECT_FALSE(m_kCanvas.drawTextToBitmapData(nullptr));

    JCTextUnitInfo empty;
    empty.m_pFontInfo = m_kFonts.getFontInfoFromText("16px Arial");
    EXPECT_FALSE(m_kCanvas.drawTextToBitmapData(&empty));

    // No font: nothing drawn, the whole bitmap cleared for upload.
    JCTextUnitInfo noFont;
    noFont.m_sText = "x";
    EXPECT_TRUE(m_kCanvas.drawTextToBitmapData(&noFont));
    EXPECT_EQ(m_kCanvas.getBitmapData()->m_nWidth, omsa::JCFreeTypeFontRender::kWordBuffSize);

    // Too large for the bitmap: the cleared bitmap, whole.
    JCTextUnitInfo huge;
    huge.m_sText = "W";
    huge.m_pFontInfo = m_kFonts.getFontInfoFromText("400px Arial");
    omsa_test::LogCapture log;
    EXPECT_TRUE(m_kCanvas.drawTextToBitmapData(&huge));
    EXPECT_EQ(log.count("the buffersize is insufficient"), 1u);
    const omsa::BitmapData* bitmap = m_kCanvas.getBitmapData();
    EXPECT_EQ(bitmap->m_nWidth, omsa::JCFreeTypeFontRender::kWordBuffSize);
    EXPECT_EQ(bitmap->m_nHeight, omsa::JCFreeTypeFontRender::kWordBuffSize);
    const auto* pixels = reinterpret_cast<const uint8_t*>(bitmap->m_pImageData);
    for (int i = 0; i < bitmap->m_nWidth * bitmap->m_nHeight * 4; ++i) ASSERT_EQ(pixels[i], 0) << i;
}

TEST_F(TextMemoryCanvas, ResetDropsWhatWasQueuedAndHandedOver) {
    m_kCanvas.fillText("a", 0, 0);
    m_kCanvas.setTargetTextureID(1);
    m_kCanvas.setTargetTextureID(1);
    ASSERT_EQ(handOver().size(), 2u);
    m_kCanvas.fillText("b", 0, 0);
    m_kCanvas.setTargetTextureID(2);
    m_kCanvas.reset();
    EXPECT_EQ(m_kCanvas.getTextInfoFromRenderThread(), nullptr);
    EXPECT_TRUE(handOver().empty());
}

// A frame whose end was not run must not hand its units back to the script side.
TEST_F(TextMemoryCanvas, AHandOverDropsUnitsOfAFrameThatWasNotEnded) {
    m_kCanvas.fillText("a", 0, 0);
    m_kCanvas.setTargetTextureID(1);
    m_kCanvas.setTargetTextureID(1);
    ASSERT_EQ(handOver().size(), 2u);
    m_kCanvas.fillText("b", 0, 0);
    m_kCanvas.setTargetTextureID(2);
    const std::vector<JCTextUnitInfo*> next = handOver();
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0]->m_sText, "b");
    m_kCanvas.clearRenderThreadData();
    EXPECT_TRUE(handOver().empty());
}

}  // namespace OMSA_UNITY_ID
