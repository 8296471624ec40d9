// Canvas paths, text and clips drawn on a real GL context (a 16 x 16 drawable with an
// 8-bit stencil), for the engine's own rules a browser does not share: path colours
// fill opaque, thin lines are two pixels, turned clips are exact, glyph placement.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "common/JCSystemConfig.h"
#include "render/KelVG/KelVGContext.h"
#include "render/canvas/JCHtml5Context.h"
#include "render/canvas/JCHtml5Render.h"
#include "render/drawing/DrawingParts.h"
#include "render/gl/TextFixture.h"
#include "render/gpu/JCBrennMesh2D.h"
#include "render/gpu/JCMaterial.h"
#include "render/gpu/JCTexture.h"
#include "render/images/JCAtlas.h"
#include "render/images/JCAtlasManager.h"
#include "render/images/JCImageManager.h"
#include "render/text/JCFontInfo.h"
#include "render/text/JCFontManager.h"
#include "render/text/JCFreeTypeFontRender.h"
#include "render/text/JCTextManager.h"
#include "render/text/JCWordRes.h"
#include "support/Fonts.h"

namespace omsa_test {
namespace OMSA_UNITY_ID {

using omsa::JCHtml5Context;
using omsa::JCHtml5Render;
using omsa::JCQuadEmitter;
using Vertex = omsa::RectGeometry::VertexInfo;

using omsa_test::kSans;
using omsa_test::kBlack;
const uint32_t kWhite = 0xFFFFFFFFu;

class CanvasGlTest : public TextGlTest {
protected:
    void SetUp() override {
        TextGlTest::SetUp();
        if (HasFatalFailure()) return;
        m_nSavedInnerHeight = omsa::g_nInnerHeight.load();
        omsa::g_nInnerHeight = kSide;
        m_pCanvas = std::make_unique<JCHtml5Render>(1, &m_kResManager, &m_kImages, &m_kPrograms, nullptr, &m_kText,
                                                    &m_kFonts);
        m_pCanvas->setCanvasSize(kSide, kSide);
        m_pCanvas->setCanvasType(omsa::CANVAS_TYPE_MAIN);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        clear(0, 0, 0, 1);
        glClear(GL_STENCIL_BUFFER_BIT);
    }

    void TearDown() override {
        if (m_pCanvas) m_pCanvas->invalidGLRes();
        m_pCanvas.reset();
        m_kImages.resetRenderThread();
        omsa::g_nInnerHeight = m_nSavedInnerHeight;
        TextGlTest::TearDown();
    }

    JCHtml5Context& ctx() { return *m_pCanvas->getContext(); }
    void flush() {
        ctx().renderToGpu();
        ctx().onRenderEnd();
    }
    void expectPixel(int x, int y, uint32_t expected, int tolerance = 1) {
        const uint32_t got = pixel(x, y);
        EXPECT_TRUE(near(got, expected, tolerance)) << "pixel (" << x << ", " << y << ") is " << hex(got)
                                                    << ", expected " << hex(expected);
    }
    // The rows of column x that are not black.
    std::vector<int> litRows(int x) {
        std::vector<int> rows;
        for (int y = 0; y < kSide; ++y)
            if (!near(pixel(x, y), kBlack, 8)) rows.push_back(y);
        return rows;
    }
    // The x of the top-left corner of every quad in the mesh, in order.
    std::vector<float> quadLefts() { return quadCorners(ctx().getMesh(), 0); }
    omsa::JCWordRes* glyph(const char* font, const char* ch, int colour = 0xFFFFFF) {
        return glyphOf(m_kText, m_kFonts, font, ch, colour);
    }

    omsa::JCImageManager m_kImages;
    std::unique_ptr<JCHtml5Render> m_pCanvas;
    int m_nSavedInnerHeight = 0;
};

// ---- Paths ----

TEST_F(CanvasGlTest, AHalfTransparentPathColourFillsOpaque) {
    ctx().setFillStyle(0x80FF0000u);
    ctx().rect(2, 2, 8, 8);
    ctx().fill();
    flush();
    expectPixel(5, 5, 0xFF0000FFu);
    expectPixel(12, 12, kBlack);
}

TEST_F(CanvasGlTest, AOnePixelLineColoursExactlyTwoRows) {
    ctx().setStrokeStyle(0xFFFFFFFFu);
    ctx().setLineWidth(1);
    ctx().moveTo(0, 8);
    ctx().lineTo(16, 8);
    ctx().stroke();
    flush();
    EXPECT_EQ(litRows(8), (std::vector<int>{7, 8}));
}

TEST_F(CanvasGlTest, ArcsFillTheirPolygon) {
    ctx().setFillStyle(0xFF00FF00u);
    ctx().arc(8, 8, 6, 0, 6.2831855f, false);
    ctx().fill();
    flush();
    expectPixel(8, 8, 0xFF00FF00u);
    expectPixel(3, 8, 0xFF00FF00u);
    expectPixel(1, 1, kBlack);
    expectPixel(15, 15, kBlack);
}

// Convex fills reach the mesh as indexed fans (corners once, three indices a triangle);
// they must colour exactly the pixels the same triangles colour as a plain list, shared
// edges and overlaps under a half global alpha included.
TEST_F(CanvasGlTest, IndexedFansColourThePixelsOfTheTriangleList) {
    auto frame = [&](bool indexed) {
        clear(0, 0, 0, 1);
        ctx().setGlobalAlpha(0.5f);
        const struct {
            uint32_t colour;
            float x, y, r;
        } circles[] = {{0xFF3366FFu, 6.3f, 7.1f, 5.2f}, {0xFFFFCC00u, 9.75f, 8.5f, 4.6f}, {0xFF00FF66u, 3.5f, 12.2f, 2.9f}};
        for (const auto& c : circles) {
            ctx().setFillStyle(c.colour);
            ctx().beginPath();
            ctx().arc(c.x, c.y, c.r, 0.3f, 6.5831857f, false);
            ctx().fill();
        }
        ctx().setFillStyle(0xFFFF00FFu);
        ctx().beginPath();
        ctx().moveTo(1.2f, 0.7f);
        ctx().lineTo(14.6f, 3.3f);
        ctx().lineTo(8.1f, 14.9f);
        ctx().fill();
        const omsa::JCBrennMesh2D* mesh = ctx().getMesh();
        for (int i = 0; i < mesh->getCurrentGroupPos(); ++i)
            EXPECT_EQ(mesh->getGroup(i)->m_bIndexed != 0, indexed) << "group " << i;
        // 32 corners a circle and 3 for the triangle, each once.
        if (indexed) {
            EXPECT_EQ(mesh->getVertexNum(), 3 * 32 + 3);
        }
        flush();
        std::vector<uint32_t> pixels;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) pixels.push_back(pixel(x, y));
        return pixels;
    };
    const std::vector<uint32_t> fans = frame(true);
    ctx().getPath().getPathContext()->SetIndexedTrianglesCallbackMNK(nullptr);
    const std::vector<uint32_t> list = frame(false);
    for (int i = 0; i < kSide * kSide; ++i)
        EXPECT_EQ(hex(fans[static_cast<size_t>(i)]), hex(list[static_cast<size_t>(i)]))
            << "pixel (" << i % kSide << ", " << i / kSide << ")";
    // Something was drawn where the shapes overlap.
    EXPECT_NE(hex(fans[8 * kSide + 8]), hex(0xFF000000u));
}

// The path list is gone once the frame ends.
TEST_F(CanvasGlTest, PathsEndWithTheFrame) {
    ctx().setFillStyle(0xFFFFFFFFu);
    ctx().rect(0, 0, 4, 4);
    ctx().fill();
    flush();
    clear(0, 0, 0, 1);
    ctx().fill();
    flush();
    expectPixel(1, 1, kBlack);
}

// ---- Clipping ----

// A turned clip is exact: the corners of its bounding box outside the turned square stay
// untouched, the inside is drawn, and the stencil test ends with the frame.
TEST_F(CanvasGlTest, ATurnedClipMasksOutsideTheTurnedRectangle) {
    ctx().save();
    ctx().translate(8, 1);
    ctx().rotate(0.5f);
    ctx().clipRect(0, 0, 8, 8);
    ctx().setTransform(1, 0, 0, 1, 0, 0);
    ctx().setFillStyle(kWhite);
    ctx().fillRect(0, 0, 16, 16);
    ctx().restore();
    flush();
    // The turned square's corners: (8, 1), (15.0, 4.8), (11.2, 11.8), (4.2, 8.0).
    expectPixel(10, 6, kWhite);
    expectPixel(14, 2, kBlack);   // in the bounding box, outside the square
    expectPixel(5, 2, kBlack);    // likewise
    expectPixel(5, 12, kBlack);   // likewise
    expectPixel(1, 14, kBlack);   // outside the bounding box
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
}

// Two nested turned clips draw only where both squares overlap; restoring the inner one
// tests against the outer one alone again.
TEST_F(CanvasGlTest, NestedStencilClipsCountTheirDepth) {
    ctx().save();
    ctx().setTransform(0.9998f, 0.0175f, -0.0175f, 0.9998f, 0, 0);  // one degree: a stencil clip
    ctx().clipRect(0, 0, 10, 16);
    ctx().save();
    ctx().clipRect(6, 0, 10, 16);
    EXPECT_EQ(ctx().getClip().getStencilDepth(), 2);
    ctx().save();
    ctx().setTransform(1, 0, 0, 1, 0, 0);
    ctx().setFillStyle(kWhite);
    ctx().fillRect(0, 0, 16, 4);
    ctx().restore();
    ctx().restore();
    EXPECT_EQ(ctx().getClip().getStencilDepth(), 1);
    ctx().save();
    ctx().setTransform(1, 0, 0, 1, 0, 0);
    ctx().setFillStyle(0xFFFF0000u);
    ctx().fillRect(0, 8, 16, 4);
    ctx().restore();
    ctx().restore();
    EXPECT_EQ(ctx().getClip().getStencilDepth(), 0);
    flush();
    expectPixel(8, 2, kWhite);    // inside both
    expectPixel(2, 2, kBlack);    // inside the outer only
    expectPixel(13, 2, kBlack);   // inside the inner only
    expectPixel(2, 10, 0xFF0000FFu);
    expectPixel(13, 10, kBlack);
}

// Two turned clips on one level: its restore takes back both counts, so that a turned
// clip made after it masks by itself (and the outer one) alone, not by what the level
// left behind.
TEST_F(CanvasGlTest, ALevelWithTwoStencilClipsRestoresBoth) {
    const auto turned = [this] { ctx().setTransform(0.9998f, 0.0175f, -0.0175f, 0.9998f, 0, 0); };
    const auto fillAll = [this](uint32_t colour) {
        ctx().save();
        ctx().setTransform(1, 0, 0, 1, 0, 0);
        ctx().setFillStyle(colour);
        ctx().fillRect(0, 0, 16, 16);
        ctx().restore();
    };
    ctx().save();
    turned();
    ctx().clipRect(-4, -4, 24, 24);  // the whole canvas
    ctx().save();
    ctx().clipRect(0, 0, 10, 16);
    ctx().clipRect(6, 0, 10, 16);
    EXPECT_EQ(ctx().getClip().getStencilDepth(), 3);
    fillAll(kWhite);
    ctx().restore();
    EXPECT_EQ(ctx().getClip().getStencilDepth(), 1);
    ctx().save();
    turned();
    ctx().clipRect(0, 8, 16, 8);  // the bottom half
    fillAll(0xFFFF0000u);
    ctx().restore();
    ctx().restore();
    EXPECT_EQ(ctx().getClip().getStencilDepth(), 0);
    flush();
    expectPixel(8, 3, kWhite);          // inside both clips of the first level
    expectPixel(2, 3, kBlack);          // inside the first of them only
    expectPixel(13, 3, kBlack);         // inside the second of them only
    expectPixel(2, 12, 0xFF0000FFu);    // the later clip, inside the first of them
    expectPixel(8, 12, 0xFF0000FFu);    // inside both
    expectPixel(13, 12, 0xFF0000FFu);   // outside the first of them
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
}

// The screen canvas draws without the depth and stencil buffers until a turned clip
// needs the stencil, in any frame: a frame of plain draws first, then one whose turned
// clip comes after plain draws, masks exactly as a clip at the start of a frame does.
// Both buffers are back after every frame.
TEST_F(CanvasGlTest, ATurnedClipAfterPlainDrawsStillMasks) {
    auto stencilBits = [] {
        GLint bits = -1;
        glGetIntegerv(GL_STENCIL_BITS, &bits);
        return bits;
    };
    std::vector<GLint> seen;
    auto look = [&] { ctx().getMesh()->pushCmd([&] { seen.push_back(stencilBits()); }); };

    ctx().setFillStyle(0xFF0000FFu);
    ctx().fillRect(0, 0, 16, 16);
    look();
    flush();
    EXPECT_EQ(seen, std::vector<GLint>{0}) << "plain draws go without the stencil";
    EXPECT_EQ(stencilBits(), 8);

    seen.clear();
    clear(0, 0, 0, 1);
    ctx().setFillStyle(0xFF00FF00u);
    ctx().fillRect(0, 14, 16, 2);
    look();
    ctx().save();
    ctx().translate(8, 1);
    ctx().rotate(0.5f);
    ctx().clipRect(0, 0, 8, 8);
    look();
    ctx().setTransform(1, 0, 0, 1, 0, 0);
    ctx().setFillStyle(kWhite);
    ctx().fillRect(0, 0, 16, 14);
    ctx().restore();
    flush();
    EXPECT_EQ(seen, (std::vector<GLint>{0, 8}));
    EXPECT_EQ(stencilBits(), 8);
    expectPixel(10, 6, kWhite);
    expectPixel(14, 2, kBlack);
    expectPixel(5, 2, kBlack);
    expectPixel(5, 12, kBlack);
    expectPixel(1, 10, kBlack);
    expectPixel(1, 15, 0xFF00FF00u);
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
}

TEST_F(CanvasGlTest, ScissorClipsNestAndEndWithTheFrame) {
    ctx().setFillStyle(kWhite);
    ctx().save();
    ctx().clipRect(2, 2, 10, 10);
    ctx().save();
    ctx().clipRect(6, 6, 10, 10);
    ctx().fillRect(0, 0, 16, 16);
    ctx().restore();
    ctx().setFillStyle(0xFF0000FFu);
    ctx().fillRect(0, 0, 4, 4);
    ctx().restore();
    ctx().setFillStyle(0xFF00FF00u);
    ctx().fillRect(14, 0, 2, 2);
    flush();
    expectPixel(8, 8, kWhite);
    expectPixel(4, 8, kBlack);
    expectPixel(12, 12, kBlack);
    expectPixel(3, 3, 0xFFFF0000u);
    expectPixel(1, 1, kBlack);
    expectPixel(15, 0, 0xFF00FF00u);
    EXPECT_FALSE(ctx().getClip().isGLScissorOn());
}

// A level that clips both ways undoes both on restore, whichever came first: the
// stencil goes back one count over the whole mask, even where the level's scissor
// covered part of it, and the scissor goes back to the outer level's.
TEST_F(CanvasGlTest, ALevelWithAStencilAndAScissorClipUndoesBoth) {
    const auto turned = [this] { ctx().setTransform(0.9998f, 0.0175f, -0.0175f, 0.9998f, 0, 0); };
    const auto straight = [this] { ctx().setTransform(1, 0, 0, 1, 0, 0); };
    const auto fillAll = [this](uint32_t colour) {
        ctx().setFillStyle(colour);
        ctx().fillRect(0, 0, 16, 16);
    };

    // Stencil first: a turned clip over the whole canvas, then one level with a turned
    // clip of the top half and a scissor of the top-left corner.
    ctx().save();
    turned();
    ctx().clipRect(0, 0, 16, 16);
    ctx().save();
    ctx().clipRect(0, 0, 16, 8);
    straight();
    ctx().clipRect(0, 0, 4, 4);
    EXPECT_EQ(ctx().getClip().getStencilDepth(), 2);
    EXPECT_EQ(ctx().getClip().getScissorCount(), 1);
    fillAll(kWhite);
    ctx().restore();
    EXPECT_EQ(ctx().getClip().getStencilDepth(), 1);
    EXPECT_EQ(ctx().getClip().getScissorCount(), 0);
    fillAll(0xFFFF0000u);  // red
    ctx().restore();
    EXPECT_EQ(ctx().getClip().getStencilDepth(), 0);
    flush();
    expectPixel(2, 2, 0xFF0000FFu);
    expectPixel(8, 4, 0xFF0000FFu);   // in the inner mask, outside the inner scissor
    expectPixel(8, 12, 0xFF0000FFu);  // in the outer mask only
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));

    // Scissor first: the left half, then a turned clip of the top half at the same level.
    clear(0, 0, 0, 1);
    glClear(GL_STENCIL_BUFFER_BIT);
    ctx().save();
    ctx().clipRect(0, 0, 8, 16);
    turned();
    ctx().clipRect(0, 0, 16, 8);
    fillAll(kWhite);
    ctx().restore();
    EXPECT_EQ(ctx().getClip().getStencilDepth(), 0);
    EXPECT_EQ(ctx().getClip().getScissorCount(), 0);
    ctx().setFillStyle(0xFF00FF00u);
    ctx().fillRect(10, 10, 6, 6);
    flush();
    expectPixel(4, 4, kWhite);
    expectPixel(12, 4, kBlack);
    expectPixel(4, 12, kBlack);
    expectPixel(12, 12, 0xFF00FF00u);
    EXPECT_FALSE(ctx().getClip().isGLScissorOn());
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
}

// On a drawable 768 pixels high, GL counts the clip's rows from the bottom.
TEST_F(CanvasGlTest, TheScissorBoxCountsRowsFromTheBottom) {
    omsa::g_nInnerHeight = 768;
    m_pCanvas->setCanvasSize(1024, 768);
    ctx().save();
    ctx().clipRect(10, 20, 100, 50);
    ctx().restore();
    ctx().renderToGpu();
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(std::vector<GLint>(box, box + 4), (std::vector<GLint>{10, 698, 100, 50}));
    const omsa::Rectangle& last = ctx().getClip().getLastScissorRect();
    EXPECT_EQ(std::vector<float>({last.x, last.y, last.width, last.height}), std::vector<float>({10, 20, 100, 50}));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));

    // A clip outside the last one leaves an empty box, not a negative one.
    ctx().save();
    ctx().clipRect(0, 0, 10, 10);
    ctx().clipRect(20, 20, 10, 10);
    ctx().restore();
    ctx().renderToGpu();
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[2], 0);
    EXPECT_EQ(box[3], 0);
}

// ---- Text ----

// Stroked text is filled text in the stroke colour.
TEST_F(CanvasGlTest, StrokeTextFillsInTheStrokeColour) {
    ctx().setFont("14px Arial");
    ctx().setFillStyle(0xFF0000FFu);
    ctx().setStrokeStyle(0xFFFF0000u);
    ctx().strokeText("H", 1, 1);
    flush();
    int red = 0, blue = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const uint32_t p = pixel(x, y);
            if ((p & 0xFF) > 200 && ((p >> 16) & 0xFF) < 30) ++red;
            if (((p >> 16) & 0xFF) > 30) ++blue;
        }
    EXPECT_GT(red, 10);
    EXPECT_EQ(blue, 0);
}

// Glyphs take the state's colour filter and colour matrix as images do. A red "H" is
// drawn plain first to find its opaque pixels; under a grey filter those pixels turn
// grey ((1 + 0 + 0) / 3 of full), under a matrix that swaps red and blue they turn blue.
TEST_F(CanvasGlTest, GlyphsTakeTheColourFilterAndMatrix) {
    ctx().setFont("14px Arial");
    ctx().setFillStyle(0xFFFF0000u);
    ctx().fillText("H", 1, 1);
    flush();
    std::vector<std::pair<int, int>> solid;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            if (pixel(x, y) == rgba(255, 0, 0, 255)) solid.emplace_back(x, y);
    ASSERT_GT(solid.size(), 10u);

    static const float kSwapRedBlue[16] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    static const float kNoOffset[4] = {0, 0, 0, 0};
    struct Case {
        const char* name;
        std::function<void(JCHtml5Context&)> filter;
        int program;
        uint32_t colour;
    };
    const Case cases[] = {
        {"colour filter", [](JCHtml5Context& c) { c.setFilter(1, 1, 1, 1); }, JCQuadEmitter::kProgramFilterImage,
         rgba(85, 85, 85, 255)},
        {"colour matrix", [](JCHtml5Context& c) { c.setFilterMatrix(kSwapRedBlue, kNoOffset); },
         JCQuadEmitter::kProgramMatFilterImage, rgba(0, 0, 255, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear(0, 0, 0, 1);
        ctx().save();
        c.filter(ctx());
        ctx().fillText("H", 1, 1);
        ctx().restore();
        omsa::JCBrennMesh2D* mesh = ctx().getMesh();
        ASSERT_GT(mesh->getCurrentGroupPos(), 0);
        auto* m = dynamic_cast<omsa::JCMaterial*>(mesh->getGroup(mesh->getCurrentGroupPos() - 1)->m_pMaterial);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->getShaderProgram(), m_kPrograms.getProgram(c.program));
        // Still snapped to whole pixels.
        EXPECT_EQ(quadLefts(), std::vector<float>{1.f});
        flush();
        for (const auto& [x, y] : solid) expectPixel(x, y, c.colour, 2);
    }
}

// ---- Glyphs drawn only where they have ink ----

// Source-over skips the empty texels of a glyph's cell; copy draws them. On an opaque
// black canvas both leave the same colours wherever the glyphs' quads tile the text, so
// copy's whole cells are the reference for source-over's cut ones. Each text is looked
// at through the 16 x 16 drawable in steps, under plain, moved and scaled matrices, and
// the cut quads must cover less than the whole cells.
TEST_F(CanvasGlTest, GlyphsCutToTheirInkDrawTheSamePixelsAsWholeCells) {
    const int kSourceOver = 0, kCopy = 9;
    struct Case {
        const char* font;
        const char* text;
        uint32_t colour;
        float sx, sy, tx, ty;
    };
    const Case cases[] = {
        {"16px Arial", "Score 1234", 0xFFFFFFFFu, 1.f, 1.f, 0.f, 0.f},
        {"12px Arial", "jgyQ|_.,'", 0xFF40C0FFu, 1.f, 1.f, 0.5f, 0.25f},
        {"16px Arial", "Wg.-i", 0xFFFFFFFFu, 1.5f, 1.5f, 0.f, -3.f},
        {"20px Arial", "a.b:T", 0xFFFF8000u, 0.75f, 1.25f, 0.3f, 0.6f},
        {"14px Arial", "x,y", 0xFFFFFFFFu, 2.f, 2.f, 0.f, -8.f},
        {"13px Arial", "Il1|.", 0xFFFFFFFFu, 1.7f, 1.3f, 0.4f, 0.2f},
        {"10px Arial", "mW'", 0xFFFFFFFFu, 2.5f, 2.5f, 0.f, -6.f},
        {"9px Arial", "-=+", 0xFFFFFFFFu, 3.3f, 2.7f, 0.f, -4.f},
        {"14px Arial 1 #0000ff", "Hi.", 0xFFFFFF00u, 1.f, 1.f, 0.f, 0.f},
    };
    // The RGB of the drawable; the alpha differs by design (copy writes the glyph's).
    auto frame = []() {
        std::vector<uint8_t> rgba(kSide * kSide * 4);
        glReadPixels(0, 0, kSide, kSide, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        std::vector<uint32_t> rgb;
        for (size_t i = 0; i < rgba.size(); i += 4) rgb.push_back(rgba[i] | rgba[i + 1] << 8 | rgba[i + 2] << 16);
        return rgb;
    };
    // The area of the quads in the mesh, after snapping.
    auto quadArea = [this]() {
        omsa::JCBrennMesh2D* mesh = ctx().getMesh();
        const Vertex* v = reinterpret_cast<const Vertex*>(mesh->getVertexStream()->getBuffer());
        float area = 0.f;
        for (int i = 0; i < mesh->getVertexNum(); i += 4) area += (v[i + 2].x - v[i].x) * (v[i + 2].y - v[i].y);
        return area;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.font) + " \"" + c.text + "\" scale " + std::to_string(c.sx) + " x " +
                     std::to_string(c.sy));
        float cutArea = 0.f, wholeArea = 0.f;
        int inked = 0;
        const float reach = static_cast<float>(std::strlen(c.text)) * 20.f * c.sx;
        for (float shift = 0.f; shift > -reach; shift -= 14.f) {
            SCOPED_TRACE("seen from x " + std::to_string(-shift));
            std::vector<uint32_t> drawn[2];
            for (int k = 0; k < 2; ++k) {
                clear(0, 0, 0, 1);
                ctx().save();
                ctx().setGlobalCompositeOperation(k == 0 ? kSourceOver : kCopy);
                ctx().translate(c.tx + shift, c.ty);
                ctx().scale(c.sx, c.sy);
                ctx().setFont(c.font);
                ctx().setFillStyle(c.colour);
                ctx().fillText(c.text, 1, 1);
                (k == 0 ? cutArea : wholeArea) += quadArea();
                ctx().restore();
                flush();
                drawn[k] = frame();
            }
            int differing = 0;
            for (int i = 0; i < kSide * kSide; ++i) {
                if (drawn[0][i] == drawn[1][i]) continue;
                if (++differing <= 4) {
                    ADD_FAILURE() << "pixel (" << i % kSide << ", " << kSide - 1 - i / kSide << ") is "
                                  << hex(drawn[0][i]) << " cut, " << hex(drawn[1][i]) << " whole";
                }
            }
            EXPECT_EQ(differing, 0);
            inked += static_cast<int>(
                std::count_if(drawn[1].begin(), drawn[1].end(), [](uint32_t p) { return p != 0; }));
        }
        EXPECT_GT(inked, 20);
        EXPECT_LT(cutArea, 0.8f * wholeArea);
    }
}

// Only a mode in which a clear texel changes nothing (and no colour filter) cuts a glyph
// to its ink: under copy, and under source-over with a colour filter, a full stop's
// whole cell is drawn, and under copy its empty texels replace the white canvas.
TEST_F(CanvasGlTest, OnlyModesThatKeepTheDestinationCutAGlyph) {
    omsa::JCWordRes* stop = glyph("16px Arial", ".");
    const float cellW = stop->m_kLogicRect.width, cellH = stop->m_kLogicRect.height;
    ASSERT_GT(stop->m_kRect.height, stop->m_kInkRect.height + 4.f);
    struct Case {
        const char* name;
        int mode;
        bool filter;
        bool cut;
        uint32_t top;  // the top-left pixel of the cell, above the ink
    };
    const Case cases[] = {
        {"source-over", 0, false, true, kWhite},
        {"lighter", 8, false, true, kWhite},
        {"copy", 9, false, false, 0u},
        {"source-over under a colour filter", 0, true, false, kWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear(1, 1, 1, 1);
        ctx().save();
        ctx().setGlobalCompositeOperation(c.mode);
        if (c.filter) ctx().setFilter(1, 1, 1, 0);
        ctx().setFont("16px Arial");
        ctx().fillText(".", 2, 0);
        ctx().restore();
        omsa::JCBrennMesh2D* mesh = ctx().getMesh();
        ASSERT_EQ(mesh->getVertexNum(), 4);
        const Vertex* v = reinterpret_cast<const Vertex*>(mesh->getVertexStream()->getBuffer());
        const bool whole = v[0].x == 2.f && v[0].y == 0.f && v[2].x == 2.f + cellW && v[2].y == cellH;
        EXPECT_EQ(whole, !c.cut);
        if (c.cut) {
            EXPECT_GT(v[0].y, 0.f);
        }
        flush();
        expectPixel(2, 0, c.top, 0);
    }
}

// Whether a clear source keeps the destination, as GL blends it: a transparent fill
// over a half-transparent colour in every mode, and one beyond the table.
TEST_F(CanvasGlTest, TheModesThatKeepTheDestinationUnderAClearSource) {
    const uint32_t background = rgba(51, 102, 153, 204);
    for (int mode = 0; mode <= 18; ++mode) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        clear(0.2f, 0.4f, 0.6f, 0.8f);
        ctx().save();
        ctx().setGlobalCompositeOperation(mode);
        ctx().setFillStyle(0x00FFFFFFu);
        ctx().fillRect(0, 0, kSide, kSide);
        ctx().restore();
        flush();
        EXPECT_EQ(pixel(5, 5) == background, omsa::JCMaterial::keepsDestinationUnderClearSource(mode))
            << hex(pixel(5, 5));
    }
}

// The six-argument fillText leaves its font, colour, align and baseline 1 behind.
TEST_F(CanvasGlTest, FillTextWithAFontKeepsItsSettings) {
    ctx().setTextBaseline(0);
    ctx().fillText("a", "16px Arial", 2, 2, static_cast<int>(0xFF00FF00u), omsa::TEXT_ALIGN_CENTER);
    const omsa::ContextDataInfo* s = ctx().state();
    EXPECT_STREQ(s->m_sFont, "16px Arial");
    EXPECT_EQ(s->m_nFillColor, 0xFF00FF00u);
    EXPECT_EQ(s->m_nTextAlignType, 2);
    EXPECT_EQ(s->m_nTextBaseLineType, 1);
    EXPECT_EQ(quadLefts().size(), 1u);
}

// A glyph placed again in another cell (its page lost its storage and another glyph
// took its old cell) draws from its new cell.
TEST_F(CanvasGlTest, AGlyphPlacedAgainDrawsFromItsNewCell) {
    auto drawB = [this]() {
        clear(0, 0, 0, 1);
        ctx().setFont("16px Arial");
        ctx().setFillStyle(kWhite);
        ctx().fillText("B", 2, 0);
        flush();
        std::vector<uint32_t> pixels;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) pixels.push_back(pixel(x, y));
        return pixels;
    };
    const std::vector<uint32_t> before = drawB();
    omsa::JCWordRes* b = glyph("16px Arial", "B", static_cast<int>(kWhite));
    const omsa::Rectangle first = b->m_kRect;
    m_kAtlases.freeGLResource();
    glyph("16px Arial", "A", static_cast<int>(kWhite));
    const std::vector<uint32_t> after = drawB();
    EXPECT_TRUE(b->m_kRect.x != first.x || b->m_kRect.y != first.y);
    EXPECT_GT(std::count_if(before.begin(), before.end(), [](uint32_t p) { return !near(p, kBlack, 8); }), 10);
    EXPECT_EQ(after, before);
}

}  // namespace OMSA_UNITY_ID
}  // namespace omsa_test
