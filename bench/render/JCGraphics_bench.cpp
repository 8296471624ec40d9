// Retained graphics through nodes: N nodes under one root, each showing a graphics list
// of one drawImage of a 32 x 32 cell of the anchors' sprite atlas (sprites.h), drawn
// every frame into the screen canvas of a 1024 x 768 GL view on Mesa, the way the
// renderer draws its root node. A list of one image puts its node on the single-image
// path, which draws the image without walking the list. Every frame the sprites move and
// each node gets a pos record, as a script moving them writes; a frame is timed from the
// hand-over of those records to finished pixels (dispatch, tree walk into the canvas's
// mesh, the mesh sent to the GPU and drawn, glFinish).
//
// bench/graphics_vs_anchor.sh runs it beside the anchors' gl_quads.cpp --modes chunk170
// on the same count and prints both (goal: 2x at 10,000 nodes).
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/JCMemClass.h"
#include "common/JCSystemConfig.h"
#include "oskit/GlView.h"
#include "render/codecs/BitmapData.h"
#include "render/canvas/JCHtml5Context.h"
#include "render/canvas/JCHtml5Render.h"
#include "render/gpu/JC2DShaderManager.h"
#include "render/JCCmdDispathManager.h"
#include "render/canvas/JCHtml5RenderManager.h"
#include "render/images/JCImage.h"
#include "render/images/JCImageManager.h"
#include "render/nodes/JCNode2D.h"
#include "render/nodes/JCNode2DRenderer.h"
#include "render/gpu/JCRenderer.h"
#include "render/gpu/JCResManager.h"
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


// A GL view, the 2D programs, the atlas image, a screen canvas and n nodes under one
// root, each with a graphics list of its own, built through the public, graphics and
// node records.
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
        const int image = registerAtlas();
        JCNode2DRenderer::initAll();
        JCRenderManagers managers;
        managers.m_pResManager = &m_kResManager;
        managers.m_pImageManager = &m_kImages;
        managers.m_p2DShaderManager = &m_kPrograms;
        managers.m_pHtml5RenderManager = &m_kCanvases;
        m_pTable = std::make_unique<JCCmdDispathManager>(nullptr, managers);

        omsa_test::CmdRecords setup(omsa_test::CmdRecords::kNoId, true, 1 << 20);
        setup.cmd(JCPublicCmd::createHtml5Context, 0).i(kCanvasId);
        setup.cmd(JCPublicCmd::setHtml5CanvasSize, 0).i(kCanvasId).i(kWidth).i(kHeight);
        setup.cmd(JCPublicCmd::setContextType, 0).i(kCanvasId).i(CANVAS_TYPE_MAIN);
        setup.cmd(JCPublicCmd::createNode, 0).i(kRootId);
        const int perRow = bench::kTex / bench::kCell;
        for (int i = 0; i < n; ++i) {
            const int node = kRootId + 1 + 2 * i, graphics = node + 1;
            const bench::Sprite& s = m_kSprites.s[static_cast<size_t>(i)];
            setup.cmd(JCPublicCmd::createGraphics, 0).i(graphics).i(1);
            // drawImage of the sprite's cell at the node's origin.
            setup.cmd(JCGraphicsCmd::drawImage, graphics).i(image);
            setup.fs({static_cast<float>((s.cell % perRow) * bench::kCell),
                      static_cast<float>((s.cell / perRow) * bench::kCell), bench::kCell, bench::kCell});
            setup.fs({0, 0, bench::kCell, bench::kCell}).i(0).f(1);
            setup.cmd(JCPublicCmd::createNode, 0).i(node);
            setup.cmd(JCNode2DCmd::graphics, node).i(graphics);
            setup.cmd(JCNode2DCmd::addChildAt, kRootId).i(node).i(-1);
        }
        m_pTable->dispatchRenderCmd(setup.stream(), ++m_nFrame);
        m_pRoot = m_pTable->getDispath(kRootId)->getNode2D();
        m_pCanvas = dynamic_cast<JCHtml5Render*>(m_pTable->getDispath(kCanvasId));
        const JCNode2D* first = m_pTable->getDispath(kRootId + 1)->getNode2D();
        if (first->m_nType != (JCNode2D::kImage | JCNode2D::kGraphics)) {
            state.SkipWithError("the nodes are not on the single-image path");
        }
    }
    ~Scene() {
        m_pTable.reset();
        JCNode2DRenderer::clearAll();
    }
    bool ok() const { return m_pView != nullptr; }

    // The sprites move; one pos record per node.
    void move() {
        m_kSprites.step();
        m_kRecords.clear();
        for (size_t i = 0; i < m_kSprites.s.size(); ++i) {
            m_kRecords.cmd(JCNode2DCmd::pos, kRootId + 1 + 2 * static_cast<int32_t>(i))
                .f(static_cast<float>(m_kSprites.s[i].x))
                .f(static_cast<float>(m_kSprites.s[i].y));
        }
    }
    // One frame from the hand-over to finished pixels.
    void frame() {
        glClearColor(0.f, 0.f, 0.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        m_pTable->dispatchRenderCmd(m_kRecords.stream(), ++m_nFrame);
        m_pRoot->render(m_pCanvas->getContext(), 0.f, 0.f);
        m_pCanvas->getContext()->renderToGpu();
        glFinish();
    }

private:
    // The anchors' atlas as one image; its id.
    int registerAtlas() {
        const std::vector<uint8_t> pixels = bench::make_atlas_premultiplied();
        BitmapData bitmap;
        bitmap.m_nWidth = bench::kTex;
        bitmap.m_nHeight = bench::kTex;
        bitmap.m_fTextureWidth = static_cast<float>(bench::kTex);
        bitmap.m_fTextureHeight = static_cast<float>(bench::kTex);
        bitmap.m_pImageData = new char[pixels.size()];
        std::memcpy(bitmap.m_pImageData, pixels.data(), pixels.size());
        auto image = std::make_unique<JCImage>();
        image->setManager(nullptr, &m_kResManager, nullptr, &m_kImages);
        image->setBitmapData(bitmap);
        const int id = m_kImages.getImageID();
        m_kImages.setImage(id, image.release());
        return id;
    }

    bench::Scene m_kSprites;
    std::unique_ptr<oskit::GlView> m_pView;
    JCResManager m_kResManager{512 * 1024 * 1024};
    JCImageManager m_kImages;
    JC2DShaderManager m_kPrograms;
    JCHtml5RenderManager m_kCanvases;
    std::unique_ptr<JCCmdDispathManager> m_pTable;
    JCNode2D* m_pRoot = nullptr;
    JCHtml5Render* m_pCanvas = nullptr;
    omsa_test::CmdRecords m_kRecords{omsa_test::CmdRecords::kNoId, true, 1 << 20};
    int m_nFrame = 0;
};

void BM_GraphicsImageSprites(benchmark::State& state) {
    Scene scene(state, static_cast<int>(state.range(0)));
    if (!scene.ok()) return;
    for (int i = 0; i < 2; ++i) {
        scene.move();
        scene.frame();
    }
    for (auto _ : state) {
        scene.move();
        const Clock::time_point t0 = Clock::now();
        scene.frame();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
}
BENCHMARK(BM_GraphicsImageSprites)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

#endif  // OMSA_ANCHORS_SPRITES
