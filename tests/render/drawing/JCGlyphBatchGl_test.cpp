// Glyph batching on a real GL context (the glyphs live in atlas pages): where the glyphs
// of a text land in the mesh, by font size, align, baseline and matrix, and that text
// at whole pixels takes a shorter way to the same vertices.
#include "render/drawing/JCGlyphBatch.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "render/drawing/DrawingParts.h"
#include "render/gl/TextFixture.h"
#include "render/text/JCWordRes.h"

namespace omsa_test {
namespace OMSA_UNITY_ID {

class JCGlyphBatchGl : public TextGlTest {
protected:
    void SetUp() override {
        TextGlTest::SetUp();
        if (HasFatalFailure()) return;
        m_pParts = std::make_unique<DrawingParts>(kSide, kSide, &m_kPrograms, &m_kText, &m_kFonts);
    }

    void TearDown() override {
        if (m_pParts) m_pParts->mesh()->freeGLResource();
        m_pParts.reset();
        TextGlTest::TearDown();
    }

    DrawingParts& parts() { return *m_pParts; }
    omsa::ContextDataInfo* state() { return m_pParts->state(); }
    // The text in the state's font, fill colour, baseline and align, as the canvas
    // fills it.
    void fillText(const char* text, float x, float y) {
        const omsa::ContextDataInfo* s = state();
        m_pParts->glyphs.drawText(text, x, y, s->m_sFont, static_cast<int>(s->m_nFillColor),
                                  static_cast<omsa::TEXT_BASE_LINE_TYPE>(s->m_nTextBaseLineType),
                                  static_cast<omsa::TEXT_ALIGN_TYPE>(s->m_nTextAlignType));
    }
    std::vector<float> quadLefts() { return quadCorners(parts().mesh(), 0); }
    std::vector<float> quadTops() { return quadCorners(parts().mesh(), 1); }
    // Glyphs are drawn as whole cells under copy: their quads then show where each glyph
    // is placed (under source-over they are cut to the glyph's ink).
    void drawWholeCells() { state()->m_nBlendType = 9; }
    omsa::JCWordRes* glyph(const char* font, const char* ch) { return glyphOf(m_kText, m_kFonts, font, ch); }

    std::unique_ptr<DrawingParts> m_pParts;
};

// "a b" in a 20-pixel font: the space advances floor(21 / 4) = 5 between the glyphs.
TEST_F(JCGlyphBatchGl, ASpaceAdvancesAQuarterOfTheFontSize) {
    parts().setSize(64, 64);
    omsa::JCWordRes* a = glyph("20px Arial", "a");
    drawWholeCells();
    state()->setFont("20px Arial");
    fillText("a b", 1, 0);
    const std::vector<float> xs = quadLefts();
    ASSERT_EQ(xs.size(), 2u);
    EXPECT_FLOAT_EQ(xs[0], 1.f);
    EXPECT_FLOAT_EQ(xs[1], 1.f + static_cast<float>(static_cast<int>(a->m_kLogicRect.width)) + 5.f);
}

TEST_F(JCGlyphBatchGl, AlignAndBaselinePlaceTheGlyphs) {
    parts().setSize(64, 64);
    omsa::JCWordRes* a = glyph("20px Arial", "a");
    const float h = a->m_kLogicRect.height;
    struct Case {
        int align, baseline;
        float x, y;
    };
    drawWholeCells();
    const Case cases[] = {
        {2, 1, 10.f - 3.f, 20.f},  // centred on a width of 7
        {3, 1, 10.f - 7.f, 20.f},  // ends at x
        {4, 1, 10.f - 7.f, 20.f},
        {0, 0, 10.f, static_cast<float>(static_cast<int>(20.f - 0.85f * h))},
        {0, 5, 10.f, static_cast<float>(static_cast<int>(20.f - h))},
        {0, 9, 10.f, 20.f},  // unknown codes: the top
    };
    for (const Case& c : cases) {
        parts().mesh()->resetData();
        std::vector<omsa::JCWordRes*> glyphs{a};
        parts().glyphs.drawGlyphs(glyphs, 7, 20, 10, 20, static_cast<omsa::TEXT_BASE_LINE_TYPE>(c.baseline),
                                  static_cast<omsa::TEXT_ALIGN_TYPE>(c.align));
        EXPECT_EQ(quadLefts(), std::vector<float>{c.x}) << "align " << c.align;
        EXPECT_EQ(quadTops(), std::vector<float>{c.y}) << "baseline " << c.baseline;
    }
}

// The start is truncated and the quads are snapped to whole pixels after the matrix.
TEST_F(JCGlyphBatchGl, TextStartsAtWholePixels) {
    drawWholeCells();
    state()->setFont("12px Arial");
    fillText("a", 10.9f, 3.7f);
    state()->m_kMatrix.translate(0.5f, 0.25f);
    fillText("a", 2, 2);
    EXPECT_EQ(quadLefts(), (std::vector<float>{10.f, 3.f}));
    EXPECT_EQ(quadTops(), (std::vector<float>{3.f, 2.f}));
}

// A glyph without ink (a no-break space, outlined: a cell two texels wide) is left out,
// yet moves the pen by its width.
TEST_F(JCGlyphBatchGl, AGlyphWithoutInkAdvancesAndDrawsNothing) {
    parts().setSize(64, 64);
    omsa::JCWordRes* a = glyph("20px Arial 1 #0000ff", "a");
    omsa::JCWordRes* space = glyph("20px Arial 1 #0000ff", "\xC2\xA0");
    ASSERT_TRUE(space->m_bInkKnown);
    ASSERT_EQ(space->m_kInkRect.width, 0.f);
    ASSERT_GT(space->m_kLogicRect.width, 0.f);
    state()->setFont("20px Arial 1 #0000ff");
    fillText(
        "a\xC2\xA0"
        "a",
        1, 0);
    EXPECT_EQ(quadLefts().size(), 2u);
    parts().mesh()->resetData();
    state()->m_nBlendType = 9;
    fillText(
        "a\xC2\xA0"
        "a",
        1, 0);
    const std::vector<float> xs = quadLefts();
    ASSERT_EQ(xs.size(), 3u);
    EXPECT_FLOAT_EQ(xs[2], 1.f + a->m_kLogicRect.width + space->m_kLogicRect.width);
}

// Text under a matrix that moves by whole pixels takes a shorter way to the mesh than
// text moved a quarter pixel, whose quads are rounded back onto the same pixels: both
// must give the same vertices, indices and groups, at the canvas's edges and a clip's
// too. (No quad of the cases starts exactly on the right or bottom bound: a quarter
// pixel more would take it out of bounds.)
TEST_F(JCGlyphBatchGl, TextAtWholePixelsMeetsTheMeshAsRoundedTextDoes) {
    struct Case {
        const char* name;
        const char* font;
        const char* text;
        float x, y;
        bool clip;
        float moveX;
    };
    const Case cases[] = {
        {"inside", "12px Arial", "Score 1234", 1, 1, false, 0},
        {"across the left and top edges", "16px Arial", "jgyQ|_.,'", -8, -7, false, 0},
        {"across the right and bottom edges", "16px Arial", "Wg.-i", 9, 6, false, 0},
        {"beyond the canvas", "12px Arial", "ab", 40, 3, false, 0},
        {"across a clip", "16px Arial", "Hi.x", -2, 0, true, 0},
        {"bordered, two fonts", "14px Arial 1 #0000ff", "Hi.", 2, 1, false, 0},
        // The first glyph lies below 2^21, the ones after it do not: they take the general
        // cut, behind it in the mesh.
        {"partly past the whole-pixel range", "12px Arial", "Score", 2097145, 1, false, -2097144},
    };
    auto meshBytes = [this](float offset, const Case& c) {
        parts().mesh()->resetData();
        parts().states.save();
        if (c.clip) parts().clipRect(3, 2, 6, 9);
        state()->m_kMatrix.translate(c.moveX, 0);
        state()->m_kMatrix.translate(offset, offset);
        state()->setFont(c.font);
        state()->m_nFillColor = 0xFF80C0FFu;
        fillText(c.text, c.x, c.y);
        fillText(c.text, c.x + 3, c.y + 4);
        parts().restore();
        omsa::JCBrennMesh2D* mesh = parts().mesh();
        const char* v = mesh->getVertexStream()->getBuffer();
        const char* i = mesh->getIndexStream()->getBuffer();
        return std::make_tuple(std::string(v, v + mesh->getVertexStream()->getDataSize()),
                               std::string(i, i + mesh->getIndexStream()->getDataSize()), mesh->getCurrentGroupPos());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto whole = meshBytes(0.f, c), rounded = meshBytes(0.25f, c);
        EXPECT_EQ(std::get<0>(whole), std::get<0>(rounded)) << "vertices";
        EXPECT_EQ(std::get<1>(whole), std::get<1>(rounded)) << "indices";
        EXPECT_EQ(std::get<2>(whole), std::get<2>(rounded)) << "groups";
        if (std::string(c.name) != "beyond the canvas") {
            EXPECT_FALSE(std::get<0>(whole).empty());
        }
    }
    parts().mesh()->resetData();
}

}  // namespace OMSA_UNITY_ID
}  // namespace omsa_test
