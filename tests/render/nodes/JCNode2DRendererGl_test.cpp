// The node renderer's cache and mask canvases on a real GL context: a cached subtree
// drawn again without change, masks that lead back to the node they mask, cache or
// mask canvases too large for a render target, and graphics lists whose transforms stay
// their own. Nodes are drawn into a 16 x 16 screen canvas and read back pixel by pixel.
#include "render/nodes/JCNode2DRenderer.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/JCSystemConfig.h"
#include "render/canvas/JCHtml5Context.h"
#include "render/canvas/JCHtml5Render.h"
#include "render/canvas/JCHtml5RenderManager.h"
#include "render/gl/Mesh2DFixture.h"
#include "render/gpu/JCBrennMesh2D.h"
#include "render/graphics/JCGraphics.h"
#include "render/graphics/JCGraphicsCmdDispath.h"
#include "render/images/JCImageManager.h"
#include "render/nodes/JCNode2D.h"
#include "support/CmdRecords.h"
#include "support/LogCapture.h"

namespace omsa_test {
namespace OMSA_UNITY_ID {

using omsa::JCHtml5Context;
using omsa::JCHtml5Render;
using omsa::JCNode;
using omsa::JCNode2D;
using omsa::JCNode2DRenderer;

using omsa_test::kBlack;

// Colours as nodes take them (0xAARRGGBB) and as pixels read back (R in the low byte).
struct Colour {
    uint32_t argb;
    uint32_t pixel;
};
constexpr Colour kRed{0xFFFF0000u, 0xFF0000FFu};
constexpr Colour kGreen{0xFF00FF00u, 0xFF00FF00u};
constexpr Colour kBlue{0xFF0000FFu, 0xFFFF0000u};
constexpr Colour kYellow{0xFFFFFF00u, 0xFF00FFFFu};

class NodeGlTest : public Mesh2DTest {
protected:
    void SetUp() override {
        Mesh2DTest::SetUp();
        if (HasFatalFailure()) return;
        m_nSavedInnerHeight = omsa::g_nInnerHeight.load();
        omsa::g_nInnerHeight = kSide;
        JCNode2DRenderer::initAll();
        JCNode2D::m_nCreateCacheCanvasID = JCNode2D::kFirstCacheCanvasID;
        m_pMain = std::make_unique<JCHtml5Render>(1, &m_kResManager, &m_kImages, &m_kPrograms, &m_kRegistry, nullptr,
                                                  nullptr);
        m_pMain->setCanvasSize(kSide, kSide);
        m_pMain->setCanvasType(omsa::CANVAS_TYPE_MAIN);
        m_kRegistry.pushHtml5Render(1, m_pMain.get());
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }

    void TearDown() override {
        // Cache canvases give their GL objects back while the context is still there.
        for (auto& n : m_vNodes) {
            if (n->getCacheCanvas() != nullptr) n->getCacheCanvas()->invalidGLRes();
        }
        m_vNodes.clear();
        m_vLists.clear();
        if (m_pMain) m_pMain->invalidGLRes();
        m_pMain.reset();
        m_kRegistry.releaseRetired();
        m_kImages.resetRenderThread();
        JCNode2DRenderer::clearAll();
        omsa::g_nInnerHeight = m_nSavedInnerHeight;
        Mesh2DTest::TearDown();
    }

    JCNode2D* node(int id) {
        omsa::JCRenderManagers managers;
        managers.m_pResManager = &m_kResManager;
        managers.m_pImageManager = &m_kImages;
        managers.m_p2DShaderManager = &m_kPrograms;
        managers.m_pHtml5RenderManager = &m_kRegistry;
        m_vNodes.push_back(std::make_unique<JCNode2D>(id, managers, nullptr));
        return m_vNodes.back().get();
    }
    JCNode2D* box(int id, float x, float y, float w, float h, Colour c) {
        JCNode2D* n = node(id);
        n->pos(x, y);
        n->size(w, h);
        n->bgColor(c.argb);
        return n;
    }

    JCHtml5Context& main() { return *m_pMain->getContext(); }
    // A graphics list of the records written by write, which get its id.
    omsa::JCGraphics* graphicsList(int id, const std::function<void(omsa_test::CmdRecords&)>& write) {
        omsa::JCRenderManagers managers;
        m_vLists.push_back(std::make_unique<omsa::JCGraphicsCmdDispath>(id, managers, 1));
        omsa_test::CmdRecords r(id);
        write(r);
        r.playTo(*m_vLists.back());
        return m_vLists.back()->getGraphics();
    }
    // Draws root into the cleared screen canvas; the vertices it pushed into the screen
    // canvas's mesh are counted before the mesh is sent to GL.
    int frame(JCNode2D* root) {
        clear(0, 0, 0, 1);
        const int before = main().getMesh()->getVertexNum();
        root->render(&main(), 0, 0);
        const int pushed = main().getMesh()->getVertexNum() - before;
        main().renderToGpu();
        return pushed;
    }

    // Every pixel of the screen, row by row.
    std::vector<uint32_t> screen() {
        std::vector<uint32_t> all;
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) all.push_back(pixel(x, y));
        }
        return all;
    }

    void expectPixel(int x, int y, uint32_t expected) {
        const uint32_t got = pixel(x, y);
        EXPECT_TRUE(near(got, expected, 1)) << "pixel (" << x << ", " << y << ") is " << hex(got) << ", expected "
                                            << hex(expected);
    }

    omsa::JCImageManager m_kImages;
    omsa::JCHtml5RenderManager m_kRegistry;
    std::unique_ptr<JCHtml5Render> m_pMain;
    std::vector<std::unique_ptr<JCNode2D>> m_vNodes;
    std::vector<std::unique_ptr<omsa::JCGraphicsCmdDispath>> m_vLists;
    int m_nSavedInnerHeight = 0;
};

// ---- Cached subtrees ----

// A subtree cached in a render target is drawn into it once; while nothing in it
// changes, each later frame costs one quad on the screen canvas and does not walk the
// subtree. A change anywhere below the cached node draws the cache again.
TEST_F(NodeGlTest, AnUnchangedCachedSubtreeCostsOneQuadAndAChangeRedrawsIt) {
    JCNode2D* root = box(1, 2, 2, 8, 8, kRed);
    JCNode2D* a = box(2, 0, 0, 4, 4, kGreen);
    JCNode2D* b = box(3, 4, 4, 4, 4, kBlue);
    root->addChildAt(a, -1);
    root->addChildAt(b, -1);
    root->cacheAs(omsa::CANVAS_TYPE_RENDER_TARGET);
    ASSERT_NE(root->getCacheCanvas(), nullptr);

    auto expectPicture = [&](uint32_t bPixel) {
        expectPixel(2, 2, kGreen.pixel);
        expectPixel(5, 5, kGreen.pixel);
        expectPixel(9, 2, kRed.pixel);
        expectPixel(2, 9, kRed.pixel);
        expectPixel(6, 6, bPixel);
        expectPixel(9, 9, bPixel);
        expectPixel(1, 1, kBlack);
        expectPixel(10, 10, kBlack);
    };
    struct Step {
        const char* name;
        std::function<void()> change;
        int walked;  // child entries the renderer walked
        uint32_t bPixel;
    };
    const Step steps[] = {
        {"first frame fills the cache", [] {}, 2, kBlue.pixel},
        {"unchanged", [] {}, 0, kBlue.pixel},
        {"unchanged again", [] {}, 0, kBlue.pixel},
        {"a child's colour changes", [&] { b->bgColor(kYellow.argb); }, 2, kYellow.pixel},
        {"unchanged after the change", [] {}, 0, kYellow.pixel},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.change();
        JCNode::s_nNodeCount = 0;
        EXPECT_EQ(frame(root), 4);
        EXPECT_EQ(JCNode::s_nNodeCount.load(), s.walked);
        expectPicture(s.bPixel);
    }
    // Uncached, the same tree is a quad per node.
    root->cacheAs(0);
    EXPECT_EQ(root->getCacheCanvas(), nullptr);
    EXPECT_EQ(frame(root), 12);
    expectPicture(kYellow.pixel);
}

// ---- Masks that lead back to their node ----

struct MaskLoop {
    const char* name;
    // Builds the tree under root (0, 0, 8, 8, red) and its masks; the mask node and the
    // node whose mask step refuses it, as the error line names them.
    std::function<void(JCNode2D* root, std::vector<JCNode2D*>& kids)> build;
    int maskID;
    int nodeID;
};

class NodeMaskLoopGl : public NodeGlTest, public testing::WithParamInterface<MaskLoop> {};

// Each kid is a 4 x 4 box; kid i has id 10 + i. A mask that is the node, one of its
// ancestors, or a chain of masks that comes back to the node is refused with an error
// line naming both, and the frame ends. Where the loop is refused depends on which node
// is drawn first; other nodes of the loop may meet it again in the same frame, but never
// more often than there are nodes in it. A later frame ends as well.
TEST_P(NodeMaskLoopGl, IsRefusedWithItsLineAndTheFrameEnds) {
    JCNode2D* root = box(1, 0, 0, 8, 8, kRed);
    std::vector<JCNode2D*> kids;
    const Colour colours[] = {kGreen, kBlue, kYellow};
    for (int i = 0; i < 3; ++i) kids.push_back(box(10 + i, 0, 0, 4, 4, colours[i]));
    GetParam().build(root, kids);
    char line[128];
    std::snprintf(line, sizeof line, "JCNode2DRenderer::mask error the mask node %d draws the node %d again",
                  GetParam().maskID, GetParam().nodeID);
    for (int f = 0; f < 2; ++f) {
        SCOPED_TRACE(f);
        LogCapture log;
        frame(root);
        if (f == 0) {
            EXPECT_EQ(log.count(line), 1u) << log.text();
        }
        EXPECT_LE(log.count("JCNode2DRenderer::mask error"), 3u) << log.text();
        EXPECT_FALSE(log.contains("size > 2048")) << log.text();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Loops, NodeMaskLoopGl,
    testing::Values(
        MaskLoop{"itself", [](JCNode2D* root, std::vector<JCNode2D*>&) { root->mask(root); }, 1, 1},
        MaskLoop{"its_parent",
                 [](JCNode2D* root, std::vector<JCNode2D*>& k) {
                     root->addChildAt(k[0], -1);
                     k[0]->mask(root);
                 },
                 1, 10},
        MaskLoop{"its_grandparent",
                 [](JCNode2D* root, std::vector<JCNode2D*>& k) {
                     root->addChildAt(k[0], -1);
                     k[0]->addChildAt(k[1], -1);
                     k[1]->mask(root);
                 },
                 1, 11},
        // 10 draws its mask 11, whose mask step draws 10 again: there it stops.
        MaskLoop{"each_other",
                 [](JCNode2D* root, std::vector<JCNode2D*>& k) {
                     root->addChildAt(k[0], -1);
                     root->addChildAt(k[1], -1);
                     k[0]->mask(k[1]);
                     k[1]->mask(k[0]);
                 },
                 11, 10},
        MaskLoop{"a_chain_of_three",
                 [](JCNode2D* root, std::vector<JCNode2D*>& k) {
                     root->addChildAt(k[0], -1);
                     k[0]->mask(k[1]);
                     k[1]->mask(k[2]);
                     k[2]->mask(k[0]);
                 },
                 11, 10},
        // The mask's own child is masked by the node: drawing the mask draws that child,
        // whose mask step comes back to the node.
        MaskLoop{"through_the_masks_child",
                 [](JCNode2D* root, std::vector<JCNode2D*>& k) {
                     root->addChildAt(k[0], -1);
                     k[1]->addChildAt(k[2], -1);
                     k[0]->mask(k[1]);
                     k[2]->mask(k[0]);
                 },
                 11, 10}),
    [](const testing::TestParamInfo<MaskLoop>& info) { return std::string(info.param.name); });

// A node's own child as its mask leads nowhere back: it is drawn as a mask, keeping the
// node's pixels where the child has alpha.
TEST_F(NodeGlTest, AChildAsTheMaskOfItsParentIsNoLoop) {
    JCNode2D* root = box(1, 0, 0, 8, 8, kRed);
    JCNode2D* child = box(2, 0, 0, 4, 4, kGreen);
    root->addChildAt(child, -1);
    root->mask(child);
    LogCapture log;
    frame(root);
    EXPECT_FALSE(log.contains("JCNode2DRenderer::mask error")) << log.text();
    expectPixel(1, 1, kGreen.pixel);
    expectPixel(3, 3, kGreen.pixel);
    expectPixel(6, 6, kBlack);
    expectPixel(6, 1, kBlack);
}

// ---- Canvases beyond 2048 pixels ----

// A render-target cache whose bound plus its border exceeds 2048 becomes a memory
// canvas: the frame that finds out says so twice and draws the node uncached; from the
// next frame on the node is drawn through the memory canvas without a word.
TEST_F(NodeGlTest, ACacheTooLargeForARenderTargetBecomesAMemoryCanvas) {
    JCNode2D* wide = box(1, 0, 0, 2030, 4, kRed);
    wide->addChildAt(box(2, 1, 1, 2, 2, kGreen), -1);
    wide->cacheAs(omsa::CANVAS_TYPE_RENDER_TARGET);
    ASSERT_NE(wide->getCacheCanvas(), nullptr);
    for (int f = 0; f < 3; ++f) {
        SCOPED_TRACE(f);
        LogCapture log;
        frame(wide);
        EXPECT_EQ(log.count("JCNode2DRenderer::canvas error size > 2048"), f == 0 ? 2u : 0u) << log.text();
        EXPECT_EQ(wide->getCacheCanvas()->getContext()->getCanvasType(), omsa::CANVAS_TYPE_MEMORY);
        expectPixel(0, 0, kRed.pixel);
        expectPixel(1, 1, kGreen.pixel);
        expectPixel(15, 3, kRed.pixel);
        expectPixel(0, 4, kBlack);
    }
    // Just within the limit (2016 + 32) a render target serves.
    JCNode2D* fits = box(3, 0, 0, 2016, 4, kBlue);
    fits->cacheAs(omsa::CANVAS_TYPE_RENDER_TARGET);
    LogCapture log;
    EXPECT_EQ(frame(fits), 4);
    EXPECT_FALSE(log.contains("error")) << log.text();
    EXPECT_EQ(fits->getCacheCanvas()->getContext()->getCanvasType(), omsa::CANVAS_TYPE_RENDER_TARGET);
    expectPixel(15, 3, kBlue.pixel);
}

// A mask whose overlap with the node, plus the border, exceeds 2048 is drawn at the
// scale that fits a render target (here one half) and stretched over the node: the
// rows under the mask keep the node, those below it (within the mask's border) lose it,
// in this frame and the next
// (the mask canvas stays a render target). A mask so large that the scale leaves no
// pixel is refused with its line, and the node shows unmasked.
TEST_F(NodeGlTest, AMaskLargerThanARenderTargetIsDrawnScaledOrRefusedWithItsLine) {
    JCNode2D* root = box(1, 0, 0, 4064, 16, kRed);
    JCNode2D* mask = box(2, 0, 0, 4064, 8, kGreen);
    root->mask(mask);
    for (int f = 0; f < 2; ++f) {
        SCOPED_TRACE(f);
        LogCapture log;
        frame(root);
        EXPECT_FALSE(log.contains("JCNode2DRenderer::mask error")) << log.text();
        ASSERT_NE(mask->getCacheCanvas(), nullptr);
        EXPECT_EQ(mask->getCacheCanvas()->getContext()->getCanvasType(), omsa::CANVAS_TYPE_RENDER_TARGET);
        // Away from the mask's edges, which blur by half a pixel of the mask canvas.
        for (int x : {8, 15}) {
            expectPixel(x, 2, kRed.pixel);
            expectPixel(x, 5, kRed.pixel);
            expectPixel(x, 10, 0u);
        }
    }

    JCNode2D* huge = box(3, 0, 0, 2.0e6f, 8, kBlue);
    huge->mask(box(4, 0, 0, 2.0e6f, 4, kGreen));
    LogCapture log;
    frame(huge);
    EXPECT_EQ(log.count("JCNode2DRenderer::mask error size > 2048"), 1u) << log.text();
    expectPixel(0, 1, kBlue.pixel);
    expectPixel(0, 6, kBlue.pixel);
}

// A mask loop refused in one frame changes no cache: once the loop is broken, in the
// next frame, the node is drawn through its cache, masked, and the root beside the mask
// keeps its colour (drawn uncached, the mask would clear the root's pixels next to it).
TEST_F(NodeGlTest, AMaskLoopRefusedOnceLeavesTheCachesAsTheyWere) {
    JCNode2D* root = box(1, 0, 0, 8, 8, kRed);
    JCNode2D* kid = box(10, 0, 0, 8, 8, kGreen);
    JCNode2D* half = box(11, 0, 0, 4, 8, kBlue);
    root->addChildAt(kid, -1);
    kid->mask(half);
    half->mask(kid);
    {
        LogCapture log;
        frame(root);
        EXPECT_EQ(log.count("JCNode2DRenderer::mask error the mask node 11 draws the node 10 again"), 1u)
            << log.text();
    }
    half->mask(nullptr);
    LogCapture log;
    frame(root);
    EXPECT_FALSE(log.contains("error")) << log.text();
    EXPECT_NE(kid->m_nType & JCNode2D::kCanvas, 0);
    for (int y : {1, 6}) {
        expectPixel(1, y, kGreen.pixel);
        expectPixel(5, y, kRed.pixel);
        expectPixel(7, y, kRed.pixel);
    }
}

// ---- Graphics lists ----

struct ListState {
    const char* name;
    // The records before the list's red 4 x 4 square at (0, 0), which they move, turn,
    // grow or fade.
    std::function<void(omsa_test::CmdRecords&)> before;
    // A pixel the square covers as the records leave it, and its colour.
    int x, y;
    uint32_t pixel;
};

class GraphicsListStateGl : public NodeGlTest, public testing::WithParamInterface<ListState> {};

// A transform, alpha or blend mode in a node's graphics list acts on the list's own
// drawing only: the sibling drawn after the node, the canvas's own drawing after the
// tree and every later frame find the canvas as it was, so frames some apart are the
// same picture.
TEST_P(GraphicsListStateGl, StaysInsideTheList) {
    using omsa::JCGraphicsCmd;
    JCNode2D* root = node(1);
    JCNode2D* shows = node(2);
    shows->graphics(graphicsList(20,
                                 [](omsa_test::CmdRecords& r) {
                                     GetParam().before(r);
                                     r.cmd(JCGraphicsCmd::drawRect).fs({0, 0, 4, 4, 1}).u(kRed.argb).u(0).i(-2);
                                 }),
                    true);
    root->addChildAt(shows, -1);
    root->addChildAt(box(3, 0, 12, 4, 4, kGreen), -1);
    std::vector<uint32_t> first;
    for (int f = 0; f < 3; ++f) {
        SCOPED_TRACE(f);
        clear(0, 0, 0, 1);
        root->render(&main(), 0, 0);
        // The canvas's own drawing after the tree: a blue square at (12, 0).
        main().setFillStyle(kBlue.argb);
        main().fillRect(12, 0, 4, 4);
        main().renderToGpu();
        expectPixel(GetParam().x, GetParam().y, GetParam().pixel);
        expectPixel(1, 13, kGreen.pixel);
        expectPixel(3, 15, kGreen.pixel);
        expectPixel(5, 13, kBlack);
        expectPixel(13, 1, kBlue.pixel);
        expectPixel(11, 1, kBlack);
        EXPECT_TRUE(main().state()->m_kMatrix.isIdentity());
        EXPECT_FLOAT_EQ(main().state()->m_fAlpha, 1.f);
        const std::vector<uint32_t> picture = screen();
        if (f == 0) {
            first = picture;
            continue;
        }
        for (size_t i = 0; i < picture.size(); ++i) {
            EXPECT_TRUE(near(picture[i], first[i], 1)) << "pixel (" << i % kSide << ", " << i / kSide << ") is "
                                                       << hex(picture[i]) << ", was " << hex(first[i]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Records, GraphicsListStateGl,
                         testing::Values(
                             // A quarter turn about (4, 4) puts the square at (4, 0) to (8, 4).
                             ListState{"rotate",
                                       [](omsa_test::CmdRecords& r) {
                                           r.cmd(omsa::JCGraphicsCmd::rotate).fs({1.5707964f, 4, 4});
                                       },
                                       6, 2, kRed.pixel},
                             ListState{"translate",
                                       [](omsa_test::CmdRecords& r) {
                                           r.cmd(omsa::JCGraphicsCmd::translate).fs({4, 0});
                                       },
                                       6, 2, kRed.pixel},
                             ListState{"scale",
                                       [](omsa_test::CmdRecords& r) {
                                           r.cmd(omsa::JCGraphicsCmd::scale).fs({2, 2, 0, 0});
                                       },
                                       6, 6, kRed.pixel},
                             ListState{"transform",
                                       [](omsa_test::CmdRecords& r) {
                                           r.cmd(omsa::JCGraphicsCmd::transform).fs({1, 0, 0, 1, 4, 0});
                                       },
                                       6, 2, kRed.pixel},
                             // Half the red over black, premultiplied.
                             ListState{"alpha",
                                       [](omsa_test::CmdRecords& r) { r.cmd(omsa::JCGraphicsCmd::alpha).f(0.5f); }, 2,
                                       2, 0xFF000080u},
                             // A list that pairs its own save and restore draws as it always did.
                             ListState{"save_translate_restore",
                                       [](omsa_test::CmdRecords& r) {
                                           r.cmd(omsa::JCGraphicsCmd::save);
                                           r.cmd(omsa::JCGraphicsCmd::translate).fs({4, 0});
                                           r.cmd(omsa::JCGraphicsCmd::restore);
                                       },
                                       2, 2, kRed.pixel}),
                         [](const testing::TestParamInfo<ListState>& info) { return std::string(info.param.name); });

}  // namespace OMSA_UNITY_ID
}  // namespace omsa_test
