// Text a script draws through "BrennTextCanvas" ends up in a texture as the glyph that
// FreeType draws for the same font and colour, at the place the script gave. The render
// side's part is done as the WebGL side does it for each queued unit: take the unit,
// draw it into the glyph bitmap, upload the bitmap into the bound texture at the unit's
// place. The reference is FreeType's own drawing, so the FreeType and font versions decide
// the pixels, never the test.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "brenn/JCScriptRuntime.h"
#include "brenn/JSCTestContext.h"
#include "brenn/JSWrapper/OmsaWrap/JSMeasureTextInfo.h"
#include "brenn/JSWrapper/OmsaWrap/JSTextMemoryCanvas.h"
#include "oskit/GlView.h"
#include "render/codecs/BitmapData.h"
#include "render/text/JCFontManager.h"
#include "render/text/JCFreeTypeFontRender.h"
#include "render/text/JCTextMemoryCanvas.h"
#include "render/text/JCTextUnitInfo.h"

namespace omsa::test {
namespace OMSA_UNITY_ID {

const char* const kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kSide = 64;

// One RGBA image, 4 bytes a pixel, rows top to bottom as uploaded.
using Pixels = std::vector<uint32_t>;

class TextCanvasGl : public JSCContextTest {
protected:
    void SetUp() override {
        std::string error;
        m_pView = oskit::GlView::create({.width = 16, .height = 16}, &error);
        ASSERT_NE(m_pView, nullptr) << error;
        m_pView->bindDrawable();
        JSCContextTest::SetUp();
        ASSERT_TRUE(m_kFreeType.initDefaultFont(kSans));
        m_pRuntime = std::make_unique<JCScriptRuntime>();
        m_pRuntime->bindToCallingThread();
        m_pRuntime->init(nullptr, nullptr, nullptr, &m_kFreeType);
        m_kCanvas.setFreeTypeFontRender(&m_kFreeType);
        m_kCanvas.setFontManager(&m_pRuntime->fontManager());
        JSMeasureTextInfo::exportJS();
        auto* global = new JSTextMemoryCanvas();
        global->setMemoryCanvas(&m_kCanvas);
        global->exportJS();

        glGenTextures(1, &m_nTexture);
        glBindTexture(GL_TEXTURE_2D, m_nTexture);
        const Pixels clear(kSide * kSide, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSide, kSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, clear.data());
    }

    void TearDown() override {
        if (m_pView) {
            glDeleteTextures(1, &m_nTexture);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        }
        JSCContextTest::TearDown();
        m_pRuntime.reset();
        m_pView.reset();
    }

    // The render side of one frame: every queued unit drawn and uploaded into the
    // texture at its place, as texSubImage2D does; the units are freed at the end.
    int uploadQueuedUnits() {
        m_kCanvas.swapMemoryCanvasData();
        int uploads = 0;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        while (JCTextUnitInfo* unit = m_kCanvas.getTextInfoFromRenderThread()) {
            if (!m_kCanvas.drawTextToBitmapData(unit)) continue;
            const BitmapData* bitmap = m_kCanvas.getBitmapData();
            glTexSubImage2D(GL_TEXTURE_2D, 0, unit->m_nX, unit->m_nY, bitmap->m_nWidth, bitmap->m_nHeight, GL_RGBA,
                            GL_UNSIGNED_BYTE, bitmap->m_pImageData);
            ++uploads;
        }
        m_kCanvas.clearRenderThreadData();
        return uploads;
    }

    Pixels readTexture() {
        Pixels out(kSide * kSide);
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_nTexture, 0);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, kSide, kSide, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
        return out;
    }

    // What the texture should hold: FreeType's drawing of the text's first character in
    // the font and colour, placed at (x, y) of a cleared texture.
    Pixels expected(const char* text, const char* font, uint32_t colour, int x, int y) {
        JCFontManager fonts;
        std::vector<uint32_t> glyph(JCFreeTypeFontRender::kWordBuffSize * JCFreeTypeFontRender::kWordBuffSize, 0);
        BitmapData bitmap;
        bitmap.m_nWidth = JCFreeTypeFontRender::kWordBuffSize;
        bitmap.m_nHeight = JCFreeTypeFontRender::kWordBuffSize;
        bitmap.m_pImageData = reinterpret_cast<char*>(glyph.data());
        EXPECT_TRUE(m_kFreeType.getTextBitmapData(text, &bitmap, static_cast<int>(colour),
                                                  fonts.getFontInfoFromText(font), 1.0f, 1.0f));
        Pixels out(kSide * kSide, 0);
        for (int row = 0; row < bitmap.m_nHeight && y + row < kSide; ++row)
            for (int col = 0; col < bitmap.m_nWidth && x + col < kSide; ++col)
                out[(y + row) * kSide + x + col] = glyph[row * bitmap.m_nWidth + col];
        return out;
    }

    // The largest difference of any channel of any pixel.
    static int maxChannelDifference(const Pixels& a, const Pixels& b) {
        int worst = 0;
        for (size_t i = 0; i < a.size(); ++i)
            for (int k = 0; k < 32; k += 8) {
                const int d = static_cast<int>((a[i] >> k) & 255) - static_cast<int>((b[i] >> k) & 255);
                worst = std::max(worst, d < 0 ? -d : d);
            }
        return worst;
    }

    static int coveredPixels(const Pixels& p) {
        int n = 0;
        for (uint32_t v : p) n += (v >> 24) != 0;
        return n;
    }

    std::unique_ptr<oskit::GlView> m_pView;
    JCFreeTypeFontRender m_kFreeType;
    std::unique_ptr<JCScriptRuntime> m_pRuntime;
    JCTextMemoryCanvas m_kCanvas;
    GLuint m_nTexture = 0;
};

TEST_F(TextCanvasGl, TheScriptsTextLandsInTheTextureAsFreeTypeDrawsIt) {
    eval("BrennTextCanvas.font = '32px Arial'; BrennTextCanvas.fillStyle = '#ff8000';"
         "BrennTextCanvas.fillText('Wave', 5, 9); BrennTextCanvas.setTargetTextureID(1);");
    ASSERT_EQ(uploadQueuedUnits(), 1);
    const Pixels got = readTexture();
    const Pixels want = expected("W", "32px Arial", 0xFF8000, 5, 9);
    ASSERT_GT(coveredPixels(want), 50) << "FreeType drew no glyph";
    EXPECT_LE(maxChannelDifference(got, want), 1);
    // A fully covered pixel carries the fill style's colour.
    bool opaqueInColour = false;
    for (uint32_t v : got) opaqueInColour |= v == 0xFF0080FFu;
    EXPECT_TRUE(opaqueInColour);
}

TEST_F(TextCanvasGl, TheBaselineAndABorderChangeWhatLandsWhere) {
    eval("BrennTextCanvas.font = '20px Arial 2 #0000ff'; BrennTextCanvas.fillStyle = '#ffffff';"
         "BrennTextCanvas.textBaseline = 'middle'; BrennTextCanvas.fillText('g', 30, 40);"
         "BrennTextCanvas.setTargetTextureID(1);");
    ASSERT_EQ(uploadQueuedUnits(), 1);
    EXPECT_LE(maxChannelDifference(readTexture(), expected("g", "20px Arial 2 #0000ff", 0xFFFFFF, 30, 30)), 1);
}

TEST_F(TextCanvasGl, AUnitQueuedForTwoTexturesIsUploadedTwice) {
    eval("BrennTextCanvas.font = '16px Arial'; BrennTextCanvas.fillStyle = '#00ff00';"
         "BrennTextCanvas.fillText('A', 0, 0); BrennTextCanvas.setTargetTextureID(1);"
         "BrennTextCanvas.setTargetTextureID(2);");
    EXPECT_EQ(uploadQueuedUnits(), 2);
    EXPECT_LE(maxChannelDifference(readTexture(), expected("A", "16px Arial", 0x00FF00, 0, 0)), 1);
    // Nothing is left for the next frame.
    EXPECT_EQ(uploadQueuedUnits(), 0);
}

}  // namespace OMSA_UNITY_ID
}  // namespace omsa::test
