// Word resources on a real GL context, drawn with DejaVu Sans: which requests share a
// resource, what enable() draws into the atlas page, and how a word comes back after its
// page lost its GL storage or was collected.
#include "support/Fonts.h"
#include "render/text/JCTextManager.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "render/gl/GlResourceFixture.h"
#include "render/images/JCAtlas.h"
#include "render/images/JCAtlasManager.h"
#include "render/JCBrennRender.h"
#include "render/text/JCFontInfo.h"
#include "render/text/JCFontManager.h"
#include "render/text/JCFreeTypeFontRender.h"
#include "render/gpu/JCTexture.h"
#include "render/text/JCWordRes.h"
#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

using omsa::JCAtlasManager;
using omsa::JCFontInfo;
using omsa::JCTextManager;
using omsa::JCWordRes;

using omsa_test::kSans;

class TextManagerGl : public omsa_test::GlResourceTest {
protected:
    void SetUp() override {
        GlResourceTest::SetUp();
        ASSERT_TRUE(m_kFreeType.initDefaultFont(kSans));
        m_kText.setFreeTypeRender(&m_kFreeType);
        m_pFont = m_kFonts.getFontInfoFromText("16px Arial 1 #0000ff");
    }
    void TearDown() override {
        // Words go before their pages, the pages' textures before the tear-down's check.
        m_kText.clearAll();
        for (int i = 0; i < m_kAtlases.getPageCount(); ++i) watch(m_kAtlases.getPage(i)->getTexture()->getGpuTexture());
        m_kAtlases.freeGLResource();
        GlResourceTest::TearDown();
    }

    // The glyph as the font renderer draws it at a scale: size and premultiplied pixels.
    struct Drawing {
        int width = 0, height = 0;
        std::vector<uint32_t> pixels;
    };
    Drawing draw(const char* text, int colour, float scale) {
        Drawing d;
        d.pixels.resize(omsa::JCFreeTypeFontRender::kWordBuffSize * omsa::JCFreeTypeFontRender::kWordBuffSize);
        omsa::BitmapData bitmap;
        bitmap.m_nWidth = bitmap.m_nHeight = omsa::JCFreeTypeFontRender::kWordBuffSize;
        bitmap.m_pImageData = reinterpret_cast<char*>(d.pixels.data());
        EXPECT_TRUE(m_kFreeType.getTextBitmapData(text, &bitmap, colour, m_pFont, scale, scale));
        d.width = bitmap.m_nWidth;
        d.height = bitmap.m_nHeight;
        d.pixels.resize(static_cast<size_t>(d.width) * d.height);
        return d;
    }

    // What the word's place in its page holds.
    std::vector<uint32_t> inPage(JCWordRes* word) {
        omsa::JCTexture* page = word->getTexture();
        if (page == nullptr || page->getGpuTexture() == 0) return {};
        return readTexture(page->getGpuTexture(), static_cast<int>(word->m_kRect.x), static_cast<int>(word->m_kRect.y),
                           static_cast<int>(word->m_kRect.width), static_cast<int>(word->m_kRect.height));
    }

    omsa::JCFreeTypeFontRender m_kFreeType;
    omsa::JCFontManager m_kFonts;
    JCAtlasManager m_kAtlases{256, 256, 16, 2};
    JCTextManager m_kText{&m_kAtlases};
    JCFontInfo* m_pFont = nullptr;
};

TEST_F(TextManagerGl, RequestsOfTheSameScaledSizeShareAWord) {
    JCWordRes* word = m_kText.getWordRes(m_pFont, 0xFFFFFF, "A", 1.0f, 1.0f);
    ASSERT_NE(word, nullptr);
    // 16 x 1.01 is still 16 pixels.
    EXPECT_EQ(m_kText.getWordRes(m_pFont, 0xFFFFFF, "A", 1.01f, 1.01f), word);
    EXPECT_NE(m_kText.getWordRes(m_pFont, 0xFF0000, "A", 1.0f, 1.0f), word);
    EXPECT_NE(m_kText.getWordRes(m_pFont, 0xFFFFFF, "B", 1.0f, 1.0f), word);
    EXPECT_NE(m_kText.getWordRes(m_pFont, 0xFFFFFF, "A", 1.0f, 2.0f), word);
    // The same font under another string has another id.
    EXPECT_NE(m_kText.getWordRes(m_kFonts.getFontInfoFromText("16px  Arial 1 #0000ff"), 0xFFFFFF, "A", 1.f, 1.f),
              word);
    EXPECT_EQ(m_kText.size(), 5u);
    // Nothing is drawn before the first enable.
    EXPECT_EQ(word->getTexture(), nullptr);
}

// Clearing deletes every word: a text asked for again, even the last one asked for, is
// a new word, drawn at its first enable.
TEST_F(TextManagerGl, AWordAskedForAfterClearingIsMadeAnew) {
    for (const char* text : {"K", "Kx", "\xC3\xA9"}) {
        SCOPED_TRACE(text);
        JCWordRes* word = m_kText.getWordRes(m_pFont, 0xFFFFFF, text, 1.f, 1.f);
        ASSERT_NE(word, nullptr);
        ASSERT_EQ(word->enable(), 2);
        EXPECT_EQ(m_kText.getWordRes(m_pFont, 0xFFFFFF, text, 1.f, 1.f), word);
        m_kText.clearAll();
        EXPECT_EQ(m_kText.size(), 0u);

        JCWordRes* again = m_kText.getWordRes(m_pFont, 0xFFFFFF, text, 1.f, 1.f);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(m_kText.size(), 1u);
        EXPECT_EQ(again->getTexture(), nullptr);
        EXPECT_EQ(again->enable(), 2);
        EXPECT_EQ(inPage(again), draw(text, 0xFFFFFF, 1.0f).pixels);
        m_kText.clearAll();
    }
}

TEST_F(TextManagerGl, WithoutAFontRendererThereAreNoWords) {
    JCTextManager unattached(&m_kAtlases);
    omsa_test::LogCapture log;
    EXPECT_EQ(unattached.getWordRes(m_pFont, 0, "A", 1.f, 1.f), nullptr);
    EXPECT_EQ(log.count("JCTextManager::getWordRes m_pFreeTypeRender == NULL"), 1u);
}

TEST_F(TextManagerGl, EnableDrawsTheWordAtItsScaleIntoAPage) {
    JCWordRes* word = m_kText.getWordRes(m_pFont, 0x20C040, "g", 2.0f, 2.0f);
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(word->enable(), 2);
    EXPECT_EQ(word->enable(), 1);

    const Drawing logical = draw("g", 0x20C040, 1.0f);
    const Drawing scaled = draw("g", 0x20C040, 2.0f);
    EXPECT_EQ(word->m_kLogicRect.width, static_cast<float>(logical.width));
    EXPECT_EQ(word->m_kLogicRect.height, static_cast<float>(logical.height));
    EXPECT_EQ(word->m_kRect.width, static_cast<float>(scaled.width));
    EXPECT_EQ(word->m_kRect.height, static_cast<float>(scaled.height));
    EXPECT_GT(scaled.width, logical.width);
    ASSERT_EQ(word->m_pAtlas, m_kAtlases.getPage(0));
    EXPECT_EQ(inPage(word), scaled.pixels);
}

TEST_F(TextManagerGl, AWordComesBackAfterItsPageLostItsStorage) {
    JCWordRes* word = m_kText.getWordRes(m_pFont, 0xFFFFFF, "Q", 1.0f, 1.0f);
    ASSERT_EQ(word->enable(), 2);
    const Drawing glyph = draw("Q", 0xFFFFFF, 1.0f);
    ASSERT_EQ(inPage(word), glyph.pixels);

    m_kAtlases.freeGLResource();
    EXPECT_EQ(word->getTexture(), nullptr);
    EXPECT_EQ(word->enable(), 2);
    EXPECT_EQ(inPage(word), glyph.pixels);
    EXPECT_EQ(word->enable(), 1);
}

TEST_F(TextManagerGl, AWordComesBackAfterItsPageWasCollectedAndLeavesItsPageWhenDeleted) {
    JCWordRes* word = m_kText.getWordRes(m_pFont, 0xFFFFFF, "Z", 1.0f, 1.0f);
    ASSERT_EQ(word->enable(), 2);
    ASSERT_EQ(word->m_pAtlas, m_kAtlases.getPage(0));
    watch(m_kAtlases.getPage(0)->getTexture()->getGpuTexture());

    m_kAtlases.setAtlasNum(1);
    m_kAtlases.toGarbageCollection();  // the oldest page, the word's, goes
    EXPECT_EQ(word->m_pAtlas, nullptr);
    EXPECT_EQ(word->enable(), 2);
    ASSERT_NE(word->m_pAtlas, nullptr);
    EXPECT_EQ(inPage(word), draw("Z", 0xFFFFFF, 1.0f).pixels);

    omsa::JCAtlas* page = word->m_pAtlas;
    ASSERT_EQ(page->getInAtlasRes().size(), 1u);
    m_kText.clearAll();
    EXPECT_TRUE(page->getInAtlasRes().empty());
}

// A word knows where its drawing has ink: every texel outside the rectangle is zero, and
// each side lies one texel out from the outermost inked texel, or on the drawing's edge.
// A glyph without an outline (a no-break space, its cell two texels wide for the outline
// it would have) has an empty rectangle.
TEST_F(TextManagerGl, AWordKnowsWhereItsDrawingHasInk) {
    JCFontInfo* plain = m_kFonts.getFontInfoFromText("16px Arial");
    struct Case {
        JCFontInfo* font;
        const char* text;
        float scale;
    };
    const Case cases[] = {{plain, ".", 1.f}, {plain, "I", 1.f}, {plain, "g", 1.f}, {plain, "_", 1.f},
                          {plain, ".", 1.5f}, {plain, "W", 0.75f}, {m_pFont, "o", 1.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.scale));
        JCWordRes* word = m_kText.getWordRes(c.font, 0xFFFFFF, c.text, c.scale, c.scale);
        ASSERT_NE(word, nullptr);
        ASSERT_NE(word->enable(), 0);
        ASSERT_TRUE(word->m_bInkKnown);
        const int w = static_cast<int>(word->m_kRect.width), h = static_cast<int>(word->m_kRect.height);
        const std::vector<uint32_t> texels = inPage(word);
        ASSERT_EQ(texels.size(), static_cast<size_t>(w) * h);
        const omsa::Rectangle& ink = word->m_kInkRect;
        const int left = static_cast<int>(ink.x), top = static_cast<int>(ink.y);
        const int right = left + static_cast<int>(ink.width), bottom = top + static_cast<int>(ink.height);
        ASSERT_TRUE(left >= 0 && top >= 0 && right <= w && bottom <= h && left < right && top < bottom)
            << left << "," << top << " - " << right << "," << bottom << " in " << w << " x " << h;
        auto inked = [&](int x0, int y0, int x1, int y1) {
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    if (texels[static_cast<size_t>(y) * w + x] != 0) return true;
            return false;
        };
        EXPECT_FALSE(inked(0, 0, w, top));
        EXPECT_FALSE(inked(0, bottom, w, h));
        EXPECT_FALSE(inked(0, 0, left, h));
        EXPECT_FALSE(inked(right, 0, w, h));
        // One texel of margin where there is room, and ink right inside it.
        if (left > 0) {
            EXPECT_TRUE(inked(left + 1, 0, left + 2, h)) << "left";
            EXPECT_FALSE(inked(left, 0, left + 1, h)) << "left";
        }
        if (top > 0) {
            EXPECT_TRUE(inked(0, top + 1, w, top + 2)) << "top";
            EXPECT_FALSE(inked(0, top, w, top + 1)) << "top";
        }
        if (right < w) {
            EXPECT_TRUE(inked(right - 2, 0, right - 1, h)) << "right";
            EXPECT_FALSE(inked(right - 1, 0, right, h)) << "right";
        }
        if (bottom < h) {
            EXPECT_TRUE(inked(0, bottom - 2, w, bottom - 1)) << "bottom";
            EXPECT_FALSE(inked(0, bottom - 1, w, bottom)) << "bottom";
        }
        // The exact ink: inked on each of its four sides, nothing outside it.
        const omsa::Rectangle& exact = word->m_kExactInkRect;
        const int ex0 = static_cast<int>(exact.x), ey0 = static_cast<int>(exact.y);
        const int ex1 = ex0 + static_cast<int>(exact.width), ey1 = ey0 + static_cast<int>(exact.height);
        ASSERT_TRUE(ex0 >= left && ey0 >= top && ex1 <= right && ey1 <= bottom && ex0 < ex1 && ey0 < ey1);
        EXPECT_TRUE(inked(ex0, ey0, ex0 + 1, ey1) && inked(ex1 - 1, ey0, ex1, ey1));
        EXPECT_TRUE(inked(ex0, ey0, ex1, ey0 + 1) && inked(ex0, ey1 - 1, ex1, ey1));
        EXPECT_FALSE(inked(0, 0, w, ey0) || inked(0, ey1, w, h) || inked(0, 0, ex0, h) || inked(ex1, 0, w, h));
    }
    // A full stop at 16 pixels inks a few texels of a cell about a line high.
    JCWordRes* stop = m_kText.getWordRes(plain, 0xFFFFFF, ".", 1.f, 1.f);
    EXPECT_LE(stop->m_kInkRect.width, 6.f);
    EXPECT_LE(stop->m_kInkRect.height, 6.f);
    EXPECT_GE(stop->m_kRect.height, 16.f);

    JCWordRes* space = m_kText.getWordRes(m_pFont, 0xFFFFFF, "\xC2\xA0", 1.f, 1.f);
    ASSERT_NE(space->enable(), 0);
    EXPECT_TRUE(space->m_bInkKnown);
    EXPECT_GT(space->m_kRect.width, 0.f);
    EXPECT_EQ(space->m_kInkRect.width, 0.f);
    EXPECT_EQ(space->m_kInkRect.height, 0.f);
    const std::vector<uint32_t> blank = inPage(space);
    EXPECT_TRUE(std::all_of(blank.begin(), blank.end(), [](uint32_t t) { return t == 0; }));
}

// The renderer's loss of GL resources empties its atlas pages; words come back when used.
TEST_F(TextManagerGl, TheRendererDropsItsAtlasPagesWithItsGLResources) {
    omsa::JCBrennRender render;
    ASSERT_TRUE(render.getFreeTypeRender()->initDefaultFont(kSans));
    JCWordRes* word = render.getTextManager()->getWordRes(m_pFont, 0xFFFFFF, "R", 1.f, 1.f);
    ASSERT_NE(word, nullptr);
    ASSERT_EQ(word->enable(), 2);
    const uint32_t page = watch(word->getTexture()->getGpuTexture());
    ASSERT_NE(page, 0u);

    render.invalidGLRes();
    EXPECT_FALSE(glIsTexture(page));
    EXPECT_EQ(word->getTexture(), nullptr);
    EXPECT_EQ(word->enable(), 2);
    watch(word->getTexture()->getGpuTexture());
}

}  // namespace OMSA_UNITY_ID
