// The node renderer over a canvas without GL: the chain table, the order and effect of
// the steps, and what the walk over the children draws and skips. Fills land in the
// canvas's mesh as quads of four vertices, read back here.
#include "render/nodes/JCNode2DRenderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/CmdRecords.h"
#include "render/gpu/JCBrennMesh2D.h"
#include "render/canvas/JCHtml5Context.h"
#include "render/canvas/JCHtml5Render.h"
#include "render/nodes/JCNode2D.h"
#include "render/geometry/RectGeometry.h"
#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

using omsa::JCHtml5Cmd;

using omsa::JCHtml5Context;
using omsa::JCHtml5Render;
using omsa::JCNode2D;
using omsa::JCNode2DRenderer;

// Bounding box of one drawn quad in canvas pixels. A rotated quad is recorded by its outer bounds,
// so only quarter turns keep their exact shape.
struct Quad {
    float x, y, right, bottom;
    // Packed as 0xRRGGBB with the alpha left out: a background set as 0xff00ff00 is compared with
    // 0x00ff00.
    uint32_t rgb;
};

class Renderer : public testing::Test {
protected:
    // The chain table has to exist before a node renders, because rendering picks its chain from
    // there. The canvas gets null for its six other arguments, so whatever a test draws has to be
    // read from the mesh.
    Renderer() : canvas(1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) {
        JCNode2DRenderer::initAll();
        canvas.setCanvasSize(256, 256);
        canvas.setCanvasType(omsa::CANVAS_TYPE_MAIN);
    }
    // The body of the destructor runs before the members go, so the table is cleared while the
    // nodes and the canvas are still alive. The next test then starts without built chains.
    ~Renderer() override { JCNode2DRenderer::clearAll(); }

    JCNode2D* node(int id) {
        // The fixture owns the node. The raw pointer stays good when the vector grows, because
        // only the unique_ptr moves, not the node.
        nodes.push_back(std::make_unique<JCNode2D>(id, omsa::JCRenderManagers{}, nullptr));
        return nodes.back().get();
    }
    JCNode2D* box(int id, float x, float y, float w, float h, uint32_t colour) {
        JCNode2D* n = node(id);
        n->pos(x, y);
        n->size(w, h);
        n->bgColor(colour);
        return n;
    }
    JCHtml5Context& ctx() { return *canvas.getContext(); }
    // The quads drawn so far, as bounds of their four vertices and their colour.
    std::vector<Quad> quads() {
        std::vector<Quad> out;
        omsa::JCBrennMesh2D* mesh = ctx().getMesh();
        const auto* v = reinterpret_cast<const omsa::RectGeometry::VertexInfo*>(mesh->getVertexStream()->getBuffer());
        // Only whole groups of four vertices are read; the test on i + 3 keeps v[i + k] inside the
        // buffer, also when the mesh is empty.
        for (int i = 0; i + 3 < mesh->getVertexNum(); i += 4) {
            // Both corners start at the first vertex and the loop widens them over the other
            // three, so the order in which a quad's corners were written does not matter.
            Quad q{v[i].x, v[i].y, v[i].x, v[i].y, 0};
            for (int k = 1; k < 4; ++k) {
                q.x = std::min(q.x, v[i + k].x);
                q.y = std::min(q.y, v[i + k].y);
                q.right = std::max(q.right, v[i + k].x);
                q.bottom = std::max(q.bottom, v[i + k].y);
            }
            // The cast truncates, so half a step is added first: 0.5 gives 127.5 + 0.5 = 128, and
            // 1.0 gives 255.5, cut to 255. The colour is taken from the first vertex alone.
            auto c = [](float f) { return static_cast<uint32_t>(f * 255.f + 0.5f); };
            q.rgb = c(v[i].r) << 16 | c(v[i].g) << 8 | c(v[i].b);
            out.push_back(q);
        }
        return out;
    }

    // Declared before the nodes, so it is destroyed after them.
    JCHtml5Render canvas;
    std::vector<std::unique_ptr<JCNode2D>> nodes;
};

TEST(JCNode2DRendererTable, ChainsRunTheirStepsInAscendingBitOrder) {
    JCNode2DRenderer::initAll();
    // 2 alpha, 4 transform, 128 clip, 256 style, 2048 childs.
    JCNode2DRenderer* chain = JCNode2DRenderer::getTypeRenderer(2048 | 256 | 128 | 4 | 2 | 1);
    // The mask has six bits but five steps are expected: the bit 1 adds no link when it is
    // combined with the others here.
    const std::vector<JCNode2DRenderer::Step> expected = {&JCNode2DRenderer::alpha, &JCNode2DRenderer::transform,
                                                         &JCNode2DRenderer::clip, &JCNode2DRenderer::style,
                                                         &JCNode2DRenderer::childs};
    std::vector<JCNode2DRenderer*> links;
    // NORENDER is the shared end marker. It must stay out of the list, since every link collected
    // here is deleted below.
    for (JCNode2DRenderer* l = chain; l != &JCNode2DRenderer::NORENDER; l = l->next()) links.push_back(l);
    ASSERT_EQ(links.size(), expected.size());
    for (size_t i = 0; i < links.size(); ++i) EXPECT_TRUE(links[i]->step() == expected[i]) << i;
    // The links of a chain obtained this way belong to the caller. They are freed one by one,
    // which is why the walk along next() had to finish first.
    for (JCNode2DRenderer* l : links) delete l;

    // The single-image entries, and chains built on first use only.
    EXPECT_EQ(JCNode2DRenderer::tableEntry(0), &JCNode2DRenderer::NORENDER);
    // 519 is 512 + 4 + 2 + 1 and shares its link with 1. 513 is 512 + 1 and runs image2, while
    // 517, which is 512 + 4 + 1, has a different entry. 515 still holds the placeholder
    // INITRENDER, because nothing has been drawn with it.
    EXPECT_EQ(JCNode2DRenderer::tableEntry(1), JCNode2DRenderer::tableEntry(519));
    EXPECT_TRUE(JCNode2DRenderer::tableEntry(1)->step() == &JCNode2DRenderer::image);
    EXPECT_TRUE(JCNode2DRenderer::tableEntry(513)->step() == &JCNode2DRenderer::image2);
    EXPECT_NE(JCNode2DRenderer::tableEntry(513), JCNode2DRenderer::tableEntry(517));
    EXPECT_EQ(JCNode2DRenderer::tableEntry(515), &JCNode2DRenderer::INITRENDER);
    // clearAll frees the link shared by entries 1, 513 ... once (the sanitizers see a
    // second free).
    JCNode2DRenderer::clearAll();
    EXPECT_FALSE(JCNode2DRenderer::hasTable());
}

TEST_F(Renderer, AChainIsBuiltOnceAMaskIsFirstDrawnAndShared) {
    JCNode2D* a = box(1, 0, 0, 10, 10, 0xffff0000);
    JCNode2D* b = box(2, 20, 0, 10, 10, 0xff00ff00);
    // Position and size set no bit, so both boxes have the mask 256 and meet in the same table
    // entry. The first render replaces the placeholder, the second must find that very chain
    // again.
    EXPECT_EQ(JCNode2DRenderer::tableEntry(256), &JCNode2DRenderer::INITRENDER);
    a->render(&ctx(), 0, 0);
    JCNode2DRenderer* built = JCNode2DRenderer::tableEntry(256);
    EXPECT_NE(built, &JCNode2DRenderer::INITRENDER);
    b->render(&ctx(), 0, 0);
    EXPECT_EQ(JCNode2DRenderer::tableEntry(256), built);
    const std::vector<Quad> q = quads();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[1].x, 20.f);
    EXPECT_EQ(q[1].rgb, 0x00ff00u);
}

TEST_F(Renderer, ChildrenDrawInArrayOrderAtTheirParentsOffsetMinusItsPivot) {
    JCNode2D* root = box(1, 10, 20, 100, 100, 0xffff0000);
    root->pivot(5, 5);
    JCNode2D* a = box(2, 1, 1, 10, 10, 0xff00ff00);
    JCNode2D* b = box(3, 2, 2, 10, 10, 0xff0000ff);
    JCNode2D* hidden = box(4, 3, 3, 10, 10, 0xffffffff);
    hidden->visible(false);
    root->addChildAt(a, -1);
    root->addChildAt(b, -1);
    // Two children are in the array, so index 5 leaves the entries 2 to 4 empty. The walk meets
    // six entries: two drawn, three empty, one hidden.
    root->addChildAt(hidden, 5);
    // The counter is static and keeps what earlier renders added, so it is zeroed right before the
    // one to be counted.
    omsa::JCNode::s_nNodeCount = 0;
    root->render(&ctx(), 0, 0);
    const std::vector<Quad> q = quads();
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0].x, 5.f);  // 10 - 5
    EXPECT_EQ(q[0].y, 15.f);
    EXPECT_EQ(q[1].x, 6.f);  // 10 - 5 + 1
    EXPECT_EQ(q[1].rgb, 0x00ff00u);
    // 20 - 5 + 2: the parent's y less its pivot, plus the child's own y.
    EXPECT_EQ(q[2].y, 17.f);
    EXPECT_EQ(q[2].rgb, 0x0000ffu);
    // Every entry counts, empty and hidden ones too.
    EXPECT_EQ(omsa::JCNode::s_nNodeCount.load(), 6);
    // Rendering clears the flag of a node it draws. The hidden child is passed over, so its flag
    // is still set.
    EXPECT_EQ(root->m_nRepaint, 0);
    EXPECT_EQ(hidden->m_nRepaint, 1);
}

TEST_F(Renderer, ANearlyTransparentNodeDrawsNothingChildrenIncluded) {
    // One value on each side of the 0.01 used in the expectation: 0.02 draws the root and its
    // child, 0.005 draws neither.
    for (float alpha : {0.005f, 0.02f}) {
        SCOPED_TRACE(alpha);
        ctx().clearSaveCmd();
        JCNode2D* root = box(1, 0, 0, 10, 10, 0xffff0000);
        root->addChildAt(box(2, 0, 0, 5, 5, 0xff00ff00), -1);
        root->alpha(alpha);
        root->render(&ctx(), 0, 0);
        EXPECT_EQ(quads().size(), alpha > 0.01f ? 2u : 0u);
        // The state's alpha is back where it was.
        EXPECT_EQ(ctx().state()->m_fAlpha, 1.f);
        // Each save must be matched by a restore on both paths, the one that draws and the one
        // that gives up early.
        EXPECT_EQ(ctx().getContextData()->getDepth(), 0);
    }
}

TEST_F(Renderer, RotationTurnsAboutThePivot) {
    JCNode2D* n = box(1, 100, 100, 40, 20, 0xffff0000);
    // The position says where the pivot lands, not the corner. Before the turn the box would span
    // 80 to 120 across and 90 to 110 down.
    n->pivot(20, 10);
    n->rotate(90);
    n->render(&ctx(), 0, 0);
    const std::vector<Quad> q = quads();
    ASSERT_EQ(q.size(), 1u);
    // A 40 x 20 box centred on (100, 100), turned a quarter: 20 x 40.
    EXPECT_NEAR(q[0].x, 90.f, 1e-3);
    EXPECT_NEAR(q[0].y, 80.f, 1e-3);
    EXPECT_NEAR(q[0].right, 110.f, 1e-3);
    EXPECT_NEAR(q[0].bottom, 120.f, 1e-3);
    EXPECT_EQ(ctx().getContextData()->getDepth(), 0);
    EXPECT_TRUE(ctx().state()->m_kMatrix.isIdentity());
}

TEST_F(Renderer, DrawToCanvasIgnoresThePositionAndKeepsTheRepaintFlag) {
    JCNode2D* n = box(1, 50, 50, 10, 10, 0xffff0000);
    n->drawToCanvas(&canvas, 3, 4);
    const std::vector<Quad> q = quads();
    ASSERT_EQ(q.size(), 1u);
    // Only the offset passed in counts; with the node's own position added the quad would start at
    // 53, 54.
    EXPECT_EQ(q[0].x, 3.f);
    EXPECT_EQ(q[0].y, 4.f);
    EXPECT_EQ(n->m_nRepaint, 1);
}

TEST_F(Renderer, AnOptimisedScrollRectangleSkipsChildrenOutsideIt) {
    JCNode2D* root = node(1);
    root->scrollRect(0, 0, 50, 50);
    root->optimizeScrollRect(true);
    JCNode2D* inside = box(2, 10, 10, 10, 10, 0xff00ff00);
    JCNode2D* outside = box(3, 60, 10, 10, 10, 0xff0000ff);
    root->addChildAt(inside, -1);
    root->addChildAt(outside, -1);
    root->render(&ctx(), 0, 0);
    // The repaint flag is the probe here: rendering clears it on a node it reaches, so a 1 means
    // the child was skipped. The inner box spans 10 to 20, the outer one starts at 60, past the
    // right edge at 50.
    EXPECT_EQ(inside->m_nRepaint, 0);
    EXPECT_EQ(outside->m_nRepaint, 1);
    // A scroll rectangle with no later step touches nothing.
    JCNode2D* lone = node(4);
    lone->scrollRect(0, 0, 5, 5);
    lone->render(&ctx(), 0, 0);
    EXPECT_EQ(ctx().getContextData()->getDepth(), 0);
}

TEST_F(Renderer, ACustomListIsReplayedInTheNodesSpaceAndStopsAtARecordThatDoesNotAdvance) {
    omsa_test::CmdRecords list;
    // The colour goes into the list as a signed 32-bit value; the cast keeps its bits.
    list.cmd(JCHtml5Cmd::fillStyle).i(static_cast<int32_t>(0xff00ff00));
    list.cmd(JCHtml5Cmd::fillRect).fs({1, 2, 3, 4});
    JCNode2D* n = node(1);
    n->pos(10, 20);
    n->custom(&list.stream());
    n->render(&ctx(), 0, 0);
    std::vector<Quad> q = quads();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].x, 11.f);
    EXPECT_EQ(q[0].y, 22.f);
    EXPECT_EQ(q[0].rgb, 0x00ff00u);
    // The fill style of the list stays inside its save level.
    EXPECT_EQ(ctx().state()->m_nFillColor, 0xffffffffu);

    // A command the canvas does not know consumes nothing: the replay ends there.
    omsa_test::LogCapture log;
    // The records are appended to the same list, so the second render replays the first rectangle
    // too. That makes two quads in all; a third would mean that the rectangle behind command 99
    // was still run.
    list.cmd(99);
    list.cmd(JCHtml5Cmd::fillRect).fs({1, 2, 3, 4});
    n->render(&ctx(), 0, 0);
    EXPECT_EQ(quads().size(), 2u);
    EXPECT_EQ(log.count("Wrong command number!,cmd=99"), 1u) << log.text();
}

TEST_F(Renderer, ACacheFlagWithoutCanvasIsAnErrorAndDrawsUncached) {
    JCNode2D* n = box(1, 0, 0, 10, 10, 0xffff0000);
    // The bit is set by hand instead of through cacheAs, which leaves the node with the flag but
    // no cache canvas behind it.
    n->m_nType |= JCNode2D::kCanvas;
    omsa_test::LogCapture log;
    n->render(&ctx(), 0, 0);
    EXPECT_EQ(quads().size(), 1u);
    EXPECT_TRUE(log.contains("JCNode2DRenderer::canvas error")) << log.text();
}

}  // namespace OMSA_UNITY_ID
