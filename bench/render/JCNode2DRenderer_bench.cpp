// The node tree's headline figure: N nodes of 32 x 32 with a background colour under one
// root, drawn every frame into the screen canvas of a 1024 x 768 GL view on Mesa, the
// way the renderer draws its root node. The positions are the anchors' sprite scene
// (sprites.h): every frame the sprites move and each node gets a pos record, as a script
// moving them writes. A frame is timed from the hand-over of those records to finished
// pixels: the records walked by the dispatcher table into the node dispatchers, the tree
// drawn into the canvas's mesh, the mesh sent to the GPU and drawn, glFinish.
// BM_NodeSpritesStill draws the same tree without records or movement.
// BM_NodeSpritesCached draws it still with the root cached as a render target: after the
// first frame the unchanged subtree is one textured quad, whatever the node count.
//
// bench/node_vs_anchor.sh runs it beside the anchors' gl_quads.cpp --modes chunk170 on
// the same counts and prints the ratio (goal: 2x at 10,000 nodes).
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "common/JCMemClass.h"
#include "common/JCSystemConfig.h"
#include "common/util/Log.h"
#include "oskit/GlView.h"
#include "render/canvas/JCHtml5Context.h"
#include "render/canvas/JCHtml5Render.h"
#include "render/gpu/JC2DShaderManager.h"
#include "render/JCCmdDispathManager.h"
#include "render/canvas/JCHtml5RenderManager.h"
#include "render/nodes/JCNode2D.h"
#include "render/nodes/JCNode2DRenderer.h"
#include "render/gpu/JCRenderer.h"
#include "support/CmdRecords.h"
#include "support/SamplePrograms.h"

#ifdef OMSA_ANCHORS_SPRITES
#include OMSA_ANCHORS_SPRITES

namespace {

using namespace omsa;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kCanvasId = 1;
constexpr int kRootId = 2;


// A GL view, the 2D programs, a screen canvas and a tree of n nodes under one root,
// built through the public and node records.
class Scene {
public:
    Scene(benchmark::State& state, int n) : m_kSprites(kWidth, kHeight, n) {
        g_nDebugLevel = 1;
        std::string error;
        m_pView = oskit::GlView::create({.width = kWidth, .height = kHeight}, &error);
        if (!m_pView) {
            state.SkipWithError(error.c_str());
            return;
        }
        m_pView->bindDrawable();
        JCRenderer::init();
        g_nInnerHeight = kHeight;
        if (const char* missing = omsa_test::loadSamplePrograms(m_kPrograms)) {
            std::fprintf(stderr, "cannot read %s of the sample bundle\n", missing);
            std::abort();
        }
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        JCNode2DRenderer::initAll();
        JCRenderManagers managers;
        managers.m_p2DShaderManager = &m_kPrograms;
        managers.m_pHtml5RenderManager = &m_kCanvases;
        m_pTable = std::make_unique<JCCmdDispathManager>(nullptr, managers);

        omsa_test::CmdRecords setup(omsa_test::CmdRecords::kNoId, true, 1 << 20);
        setup.cmd(JCPublicCmd::createHtml5Context, 0).i(kCanvasId);
        setup.cmd(JCPublicCmd::setHtml5CanvasSize, 0).i(kCanvasId).i(kWidth).i(kHeight);
        setup.cmd(JCPublicCmd::setContextType, 0).i(kCanvasId).i(CANVAS_TYPE_MAIN);
        setup.cmd(JCPublicCmd::createNode, 0).i(kRootId);
        for (int i = 0; i < n; ++i) {
            const int id = kRootId + 1 + i;
            const bench::Sprite& s = m_kSprites.s[static_cast<size_t>(i)];
            setup.cmd(JCPublicCmd::createNode, 0).i(id);
            setup.cmd(JCNode2DCmd::size, id).f(bench::kCell).f(bench::kCell);
            // Opaque, a colour per cell of the anchors' atlas.
            const uint32_t r = (s.cell * 37) & 255, g = (s.cell * 91 + 64) & 255, b = (s.cell * 53 + 128) & 255;
            setup.cmd(JCNode2DCmd::bgColor, id).u(0xff000000u | r << 16 | g << 8 | b);
            setup.cmd(JCNode2DCmd::addChildAt, kRootId).i(id).i(-1);
        }
        m_pTable->dispatchRenderCmd(setup.stream(), ++m_nFrame);
        m_pRoot = m_pTable->getDispath(kRootId)->getNode2D();
        m_pCanvas = dynamic_cast<JCHtml5Render*>(m_pTable->getDispath(kCanvasId));
    }
    ~Scene() {
        m_pTable.reset();
        JCNode2DRenderer::clearAll();
    }
    bool ok() const { return m_pView != nullptr; }
    JCNode2D* root() { return m_pRoot; }

    // The sprites move; one pos record per node.
    void move() {
        m_kSprites.step();
        m_kRecords.clear();
        for (size_t i = 0; i < m_kSprites.s.size(); ++i) {
            m_kRecords.cmd(JCNode2DCmd::pos, kRootId + 1 + static_cast<int32_t>(i))
                .f(static_cast<float>(m_kSprites.s[i].x))
                .f(static_cast<float>(m_kSprites.s[i].y));
        }
    }
    // One frame from the hand-over to finished pixels.
    void frame(bool withRecords) {
        glClearColor(0.f, 0.f, 0.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (withRecords) m_pTable->dispatchRenderCmd(m_kRecords.stream(), ++m_nFrame);
        m_pRoot->render(m_pCanvas->getContext(), 0.f, 0.f);
        m_pCanvas->getContext()->renderToGpu();
        glFinish();
    }

private:
    bench::Scene m_kSprites;
    std::unique_ptr<oskit::GlView> m_pView;
    JC2DShaderManager m_kPrograms;
    JCHtml5RenderManager m_kCanvases;
    std::unique_ptr<JCCmdDispathManager> m_pTable;
    JCNode2D* m_pRoot = nullptr;
    JCHtml5Render* m_pCanvas = nullptr;
    omsa_test::CmdRecords m_kRecords{omsa_test::CmdRecords::kNoId, true, 1 << 20};
    int m_nFrame = 0;
};

void BM_NodeSprites(benchmark::State& state) {
    Scene scene(state, static_cast<int>(state.range(0)));
    if (!scene.ok()) return;
    for (int i = 0; i < 2; ++i) {
        scene.move();
        scene.frame(true);
    }
    for (auto _ : state) {
        scene.move();
        const Clock::time_point t0 = Clock::now();
        scene.frame(true);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
}
BENCHMARK(BM_NodeSprites)->Arg(10000)->Arg(50000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_NodeSpritesStill(benchmark::State& state) {
    Scene scene(state, static_cast<int>(state.range(0)));
    if (!scene.ok()) return;
    scene.move();
    scene.frame(true);
    for (auto _ : state) scene.frame(false);
}
BENCHMARK(BM_NodeSpritesStill)->Arg(10000)->Arg(50000)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_NodeSpritesCached(benchmark::State& state) {
    Scene scene(state, static_cast<int>(state.range(0)));
    if (!scene.ok()) return;
    scene.root()->cacheAs(CANVAS_TYPE_RENDER_TARGET);
    scene.move();
    // The first frame fills the cache; the timed ones draw it.
    scene.frame(true);
    for (auto _ : state) scene.frame(false);
}
BENCHMARK(BM_NodeSpritesCached)->Arg(10000)->Arg(50000)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

#endif  // OMSA_ANCHORS_SPRITES
