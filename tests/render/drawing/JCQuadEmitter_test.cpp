// Quad emission without GL: which quads reach the mesh (those touching the draw bounds,
// edges included), where their vertices land, and the colour-matrix quads, whose matrix
// goes into the mesh before them and only when they are drawn.
#include "render/drawing/JCQuadEmitter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "render/drawing/DrawingParts.h"

namespace omsa_test {
namespace OMSA_UNITY_ID {

using omsa::JCTexturedRect;

TEST(JCQuadEmitter, QuadsTouchingTheDrawBoundsReachTheMesh) {
    struct Case {
        const char* name;
        JCTexturedRect quad;
        bool clip;  // the clip rectangle (20, 20, 10, 10) bounds the draws, not the canvas
        float moveX;
        bool drawn;
    };
    const Case cases[] = {
        {"inside", {10, 10, 20, 20, 0, 0, 1, 1}, false, 0, true},
        {"touching the right edge", {100, 0, 10, 10, 0, 0, 1, 1}, false, 0, true},
        {"beyond the right edge", {100.5f, 0, 10, 10, 0, 0, 1, 1}, false, 0, false},
        {"touching the top-left corner", {-10, -10, 10, 10, 0, 0, 1, 1}, false, 0, true},
        {"moved beyond the left edge", {5, 0, 10, 10, 0, 0, 1, 1}, false, -20, false},
        {"outside the clip", {0, 0, 10, 10, 0, 0, 1, 1}, true, 0, false},
        {"inside the clip", {25, 25, 2, 2, 0, 0, 1, 1}, true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawingParts p;
        if (c.clip) {
            p.state()->m_bClipApplied = 1;
            p.state()->m_kClipRect.setTo(20, 20, 10, 10);
        }
        p.state()->m_kMatrix.translate(c.moveX, 0);
        p.quads.drawTexture(nullptr, c.quad, false);
        const std::vector<DrawingParts::Vertex> v = p.vertices();
        ASSERT_EQ(v.size(), c.drawn ? 4u : 0u);
        if (!c.drawn) continue;
        EXPECT_FLOAT_EQ(v[2].x, c.quad.x + c.quad.w + c.moveX);
        EXPECT_FLOAT_EQ(v[2].y, c.quad.y + c.quad.h);
        EXPECT_EQ(p.quads.getMaterialsUsed(), 1);
    }
}

// A pixel-perfect quad's corners are rounded after the matrix, halves away from zero.
TEST(JCQuadEmitter, PixelPerfectQuadsLandOnWholePixels) {
    DrawingParts p;
    p.state()->m_kMatrix.translate(0.5f, -0.25f);
    p.quads.drawTexture(nullptr, {2, 3, 4.25f, 5, 0, 0, 1, 1}, true);
    const std::vector<DrawingParts::Vertex> v = p.vertices();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(std::vector<float>({v[0].x, v[0].y, v[2].x, v[2].y}), std::vector<float>({3, 3, 7, 8}));
}

// Under a colour matrix, images and pattern fills alike: a quad that is drawn brings the
// state's matrix and offset into the mesh right before it, moved by the matrix once; a
// quad outside the canvas brings nothing.
TEST(JCQuadEmitter, ColourMatrixQuadsBringTheirMatrixOnlyWhenDrawn) {
    struct Case {
        const char* name;
        bool pattern;
        float x;
        bool drawn;
    };
    const Case cases[] = {
        {"an image", false, 10, true},
        {"an image outside", false, 200, false},
        {"a pattern", true, 10, true},
        {"a pattern outside", true, 200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawingParts p;
        omsa::ContextDataInfo* s = p.state();
        s->m_nFilterType = 2;
        for (int k = 0; k < 16; ++k) s->m_fColorMatrix[k] = static_cast<float>(k);
        s->m_fColorOffset[3] = 0.5f;
        s->m_kMatrix.translate(5, 6);
        const JCTexturedRect quad{c.x, 0, 10, 10, 0, 0, 1, 1};
        if (c.pattern) {
            p.quads.fillTexture(nullptr, quad, 0, 1, 0, 1);
        } else {
            p.quads.drawTexture(nullptr, quad, false);
        }
        if (!c.drawn) {
            EXPECT_EQ(p.mesh()->getCurrentGroupPos(), 0);
            EXPECT_EQ(p.quads.getMaterialsUsed(), 0);
            continue;
        }
        ASSERT_EQ(p.mesh()->getCurrentGroupPos(), 2);
        EXPECT_EQ(p.mesh()->getGroup(0)->m_pMaterial, nullptr) << "the matrix goes first";
        p.runCommands(0);
        ASSERT_EQ(p.surface.matrices.size(), 1u);
        EXPECT_EQ(std::memcmp(p.surface.matrices[0].matrix, s->m_fColorMatrix, sizeof s->m_fColorMatrix), 0);
        EXPECT_FLOAT_EQ(p.surface.matrices[0].offset[3], 0.5f);
        const std::vector<DrawingParts::Vertex> v = p.vertices();
        ASSERT_EQ(v.size(), 4u);
        EXPECT_EQ(std::vector<float>({v[0].x, v[0].y, v[2].x, v[2].y}), std::vector<float>({15, 6, 25, 16}));
    }
}

// A colour fill's colour stays in the scratch quad's vertices, under its alpha times the
// global alpha in the material; a fill of a group of its own starts one.
TEST(JCQuadEmitter, ColourFillsCarryTheirColourInTheVertices) {
    DrawingParts p;
    p.state()->m_fAlpha = 0.5f;
    p.quads.fillColor(0, 0, 10, 10, 0x80FF8000u, false);
    p.quads.fillColor(20, 0, 10, 10, 0x80FF8000u, true);
    const std::vector<DrawingParts::Vertex> v = p.vertices();
    ASSERT_EQ(v.size(), 8u);
    EXPECT_FLOAT_EQ(v[5].r, 1.f);
    EXPECT_FLOAT_EQ(v[5].g, 128.f / 255.f);
    EXPECT_FLOAT_EQ(v[5].b, 0.f);
    EXPECT_FLOAT_EQ(v[5].a, 1.f);
    EXPECT_FLOAT_EQ(p.quads.getQuad().vertex[0].g, 128.f / 255.f);
    EXPECT_EQ(p.mesh()->getCurrentGroupPos(), 2);
}

}  // namespace OMSA_UNITY_ID
}  // namespace omsa_test
