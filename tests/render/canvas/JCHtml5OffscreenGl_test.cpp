// Canvases drawn into other canvases, pixel read-back and the colour effects, on a real
// GL context: render-target and memory canvases fed through their dispatchers as a
// script feeds them, drawn into a 16 x 16 screen canvas and read back pixel by pixel.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/CmdRecords.h"
#include "render/gl/Mesh2DFixture.h"
#include "common/JCSystemConfig.h"
#include "common/util/JCBase64.h"
#include "render/gpu/JCBrennMesh2D.h"
#include "render/gpu/JCMaterial.h"
#include "render/codecs/BitmapData.h"
#include "render/images/JCAtlas.h"
#include "render/images/JCAtlasManager.h"
#include "render/canvas/JCHtml5Context.h"
#include "render/canvas/JCHtml5Render.h"
#include "render/canvas/JCHtml5RenderManager.h"
#include "render/images/JCImage.h"
#include "render/images/JCImageManager.h"
#include "render/gpu/JCRenderTarget.h"
#include "render/codecs/PngCodec.h"
#include "support/LogCapture.h"

using omsa::JCHtml5Cmd;

namespace omsa_test {
namespace OMSA_UNITY_ID {

using omsa::CANVAS_TYPE;
using omsa::JCHtml5Context;
using omsa::JCHtml5Render;
using omsa::JCQuadEmitter;

using omsa_test::kBlack;
constexpr int kMainID = 1;

class Html5OffscreenGlTest : public Mesh2DTest {
protected:
    void SetUp() override {
        Mesh2DTest::SetUp();
        if (HasFatalFailure()) return;
        m_nSavedInnerWidth = omsa::g_nInnerWidth.load();
        m_nSavedInnerHeight = omsa::g_nInnerHeight.load();
        m_nSavedScreenWidth = omsa::g_nScreenWidth.load();
        m_nSavedScreenHeight = omsa::g_nScreenHeight.load();
        omsa::g_nInnerWidth = kSide;
        omsa::g_nInnerHeight = kSide;
        m_pMain = &make(kMainID, kSide, kSide, omsa::CANVAS_TYPE_MAIN);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        clear(0, 0, 0, 1);
        omsa::JCBrennMesh::s_nCurrentFrameGroupNum = 0;
    }

    void TearDown() override {
        for (auto& c : m_vCanvases) c->invalidGLRes();
        m_vCanvases.clear();
        m_kRegistry.releaseRetired();
        m_kImages.resetRenderThread();
        // Atlas pages after the images placed on them, before the GL context.
        m_pAtlases.reset();
        omsa::g_nInnerWidth = m_nSavedInnerWidth;
        omsa::g_nInnerHeight = m_nSavedInnerHeight;
        omsa::g_nScreenWidth = m_nSavedScreenWidth;
        omsa::g_nScreenHeight = m_nSavedScreenHeight;
        Mesh2DTest::TearDown();
    }

    JCHtml5Render& make(int id, int w, int h, CANVAS_TYPE type) {
        m_vCanvases.push_back(std::make_unique<JCHtml5Render>(id, &m_kResManager, &m_kImages, &m_kPrograms,
                                                              &m_kRegistry, nullptr, nullptr));
        JCHtml5Render& c = *m_vCanvases.back();
        c.setCanvasSize(w, h);
        c.setCanvasType(type);
        m_kRegistry.pushHtml5Render(id, &c);
        return c;
    }

    JCHtml5Context& main() { return *m_pMain->getContext(); }
    void flush() { main().renderToGpu(); }

    // Hands every record of r to the canvas as the records of frame.
    static void feed(JCHtml5Render& canvas, CmdRecords& r, int frame) {
        omsa::JCMemClass& s = r.stream();
        s.m_nReadPos = 0;
        while (s.m_nReadPos < s.m_nDataSize) {
            const auto before = s.m_nReadPos;
            canvas.dispatchRenderCmd(s, frame);
            ASSERT_NE(s.m_nReadPos, before);
        }
    }
    static CmdRecords& fill(CmdRecords& r, uint32_t colour, float x, float y, float w, float h) {
        r.cmd(JCHtml5Cmd::fillStyle).i(static_cast<int32_t>(colour));
        r.cmd(JCHtml5Cmd::fillRect).fs({x, y, w, h});
        return r;
    }

    void expectPixel(int x, int y, uint32_t expected, int tolerance = 1) {
        const uint32_t got = pixel(x, y);
        EXPECT_TRUE(near(got, expected, tolerance)) << "pixel (" << x << ", " << y << ") is " << hex(got)
                                                    << ", expected " << hex(expected);
    }

    // An image of w x h opaque pixels of imagePixel, under a new id; placed on an atlas
    // page when atlases are given.
    static uint32_t imagePixel(int x, int y) { return rgba(40 + 50 * x, 200 - 40 * y, 90, 255); }
    int addImage(int w, int h, omsa::JCAtlasManager* atlases = nullptr) {
        omsa::BitmapData bitmap;
        bitmap.m_nWidth = w;
        bitmap.m_nHeight = h;
        bitmap.m_fTextureWidth = static_cast<float>(w);
        bitmap.m_fTextureHeight = static_cast<float>(h);
        bitmap.m_pImageData = new char[static_cast<size_t>(w) * h * 4];
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int k = 0; k < 4; ++k)
                    bitmap.m_pImageData[(static_cast<size_t>(y) * w + x) * 4 + k] =
                        static_cast<char>(imagePixel(x, y) >> (8 * k));
        auto image = std::make_unique<omsa::JCImage>();
        image->setManager(atlases, &m_kResManager, nullptr, &m_kImages);
        image->setBitmapData(bitmap);
        const int id = m_kImages.getImageID();
        EXPECT_TRUE(m_kImages.setImage(id, image.get()));
        image.release();
        return id;
    }

    // The whole drawable, top row first, as getPixels gives it.
    std::vector<uint8_t> snapshot() {
        std::vector<uint8_t> out(static_cast<size_t>(kSide) * kSide * 4);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const uint32_t p = pixel(x, y);
                for (int k = 0; k < 4; ++k) out[(static_cast<size_t>(y) * kSide + x) * 4 + k] = static_cast<uint8_t>(p >> (8 * k));
            }
        return out;
    }

    struct Pixels {
        int calls = 0;
        std::vector<uint8_t> bytes;
        int byteLength = 0, width = 0, height = 0;
        JCHtml5Context::PixelsCallback callback() {
            return [this](std::unique_ptr<unsigned char[]> p, int n, int w, int h) {
                ++calls;
                bytes.assign(p.get(), p.get() + n);
                byteLength = n;
                width = w;
                height = h;
            };
        }
    };

    omsa::JCImageManager m_kImages;
    std::unique_ptr<omsa::JCAtlasManager> m_pAtlases;
    omsa::JCHtml5RenderManager m_kRegistry;
    std::vector<std::unique_ptr<JCHtml5Render>> m_vCanvases;
    JCHtml5Render* m_pMain = nullptr;
    int m_nSavedInnerWidth = 0;
    int m_nSavedInnerHeight = 0;
    int m_nSavedScreenWidth = 0;
    int m_nSavedScreenHeight = 0;
};

// ---- Render-target canvases ----

// Drawn once it shows upright; drawn again in a later frame without new records it
// shows the same without replaying them.
TEST_F(Html5OffscreenGlTest, ARenderTargetCanvasShowsUprightUntilItIsDrawnAnew) {
    JCHtml5Render& rt = make(2, 8, 4, omsa::CANVAS_TYPE_RENDER_TARGET);
    CmdRecords r;
    fill(r, 0xFFFF0000u, 0, 0, 8, 2);
    fill(r, 0xFF00FF00u, 0, 2, 8, 2);
    feed(rt, r, 1);
    EXPECT_EQ(rt.getContext()->getRenderTarget(), nullptr) << "made on first need";
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        clear(0, 0, 0, 1);
        omsa::JCBrennMesh::s_nCurrentFrameGroupNum = 0;
        main().drawCanvas(2, 2, 3);
        flush();
        // The replay draws one group into the target, the screen one.
        EXPECT_EQ(omsa::JCBrennMesh::s_nCurrentFrameGroupNum.load(), frame == 0 ? 2 : 1);
        expectPixel(2, 3, rgba(255, 0, 0, 255));
        expectPixel(9, 4, rgba(255, 0, 0, 255));
        expectPixel(2, 5, rgba(0, 255, 0, 255));
        expectPixel(9, 6, rgba(0, 255, 0, 255));
        expectPixel(1, 3, kBlack);
        expectPixel(10, 3, kBlack);
        expectPixel(2, 7, kBlack);
    }
    ASSERT_NE(rt.getContext()->getRenderTarget(), nullptr);
    EXPECT_EQ(rt.getContext()->getRenderTarget()->getWidth(), 8);
}

// The render target's v runs upwards: (sx, sy) of the canvas lands at the destination's
// top-left corner in the five- and nine-argument forms.
TEST_F(Html5OffscreenGlTest, TheSourceRectangleOfARenderTargetIsTakenFromTheTop) {
    JCHtml5Render& rt = make(2, 8, 8, omsa::CANVAS_TYPE_RENDER_TARGET);
    CmdRecords r;
    fill(r, 0xFFFF0000u, 0, 0, 4, 4);
    fill(r, 0xFF0000FFu, 4, 4, 4, 4);
    feed(rt, r, 1);
    main().drawCanvas(2, 0, 0, 4, 4);
    main().drawCanvas(2, 4, 4, 4, 4, 8, 0, 8, 8);
    flush();
    expectPixel(0, 0, rgba(255, 0, 0, 255));
    expectPixel(1, 1, rgba(255, 0, 0, 255));
    expectPixel(3, 3, rgba(0, 0, 255, 255));
    expectPixel(2, 0, kBlack);
    // Scaled up, the outermost pixels blend in the texels around the source rectangle.
    expectPixel(9, 1, rgba(0, 0, 255, 255));
    expectPixel(14, 6, rgba(0, 0, 255, 255));
    expectPixel(8, 8, kBlack);
}

TEST_F(Html5OffscreenGlTest, ARenderTargetAbove2048BecomesAMemoryCanvasWithoutItsTarget) {
    JCHtml5Render& rt = make(2, 8, 8, omsa::CANVAS_TYPE_RENDER_TARGET);
    main().drawCanvas(2, 0, 0);
    ASSERT_NE(rt.getContext()->getRenderTarget(), nullptr);
    LogCapture log;
    rt.setCanvasSize(3000, 8);
    EXPECT_EQ(rt.getContext()->getRenderTarget(), nullptr);
    EXPECT_EQ(rt.getContext()->getCanvasType(), omsa::CANVAS_TYPE_MEMORY);
    EXPECT_TRUE(log.contains("JCHtml5Context::setCanvasSize size > 2048 auto change to memory canvas"));
    EXPECT_EQ(m_kRegistry.retiredCount(), 1u);
}

// Canvases deleted after the screen drew them in a frame, as the public commands delete
// them: the render target stays until the frame is drawn and shows; the memory canvas
// is gone and its draw draws nothing.
TEST_F(Html5OffscreenGlTest, ACanvasDeletedAfterItWasDrawnIsNotUsedAfterItsEnd) {
    JCHtml5Render& rt = make(2, 4, 4, omsa::CANVAS_TYPE_RENDER_TARGET);
    JCHtml5Render& mem = make(3, 4, 4, omsa::CANVAS_TYPE_MEMORY);
    CmdRecords r;
    fill(r, 0xFFFF0000u, 0, 0, 4, 4);
    feed(rt, r, 1);
    feed(mem, r, 1);
    main().drawCanvas(2, 0, 0);
    main().drawCanvas(3, 8, 0);
    for (JCHtml5Render* gone : {&rt, &mem}) {
        m_kRegistry.removeHtml5Render(gone->getID());
        std::erase_if(m_vCanvases, [gone](const std::unique_ptr<JCHtml5Render>& c) { return c.get() == gone; });
    }
    EXPECT_EQ(m_kRegistry.retiredCount(), 1u);
    flush();
    expectPixel(0, 0, rgba(255, 0, 0, 255));
    expectPixel(3, 3, rgba(255, 0, 0, 255));
    expectPixel(8, 0, kBlack);
    m_kRegistry.releaseRetired();
    EXPECT_EQ(m_kRegistry.retiredCount(), 0u);
}

// ---- Memory canvases ----

// Drawn twice in a frame it renders its mesh twice, each with its own transform, and
// replays its records once.
TEST_F(Html5OffscreenGlTest, AMemoryCanvasDrawnTwiceRendersTwiceAndReplaysOnce) {
    JCHtml5Render& mem = make(3, 4, 4, omsa::CANVAS_TYPE_MEMORY);
    CmdRecords r;
    fill(r, 0xFF0000FFu, 0, 0, 4, 4);
    feed(mem, r, 1);
    main().drawCanvas(3, 0, 0);
    main().drawCanvas(3, 8, 8, 8, 8);
    main().setGlobalAlpha(0.5f);
    main().drawCanvas(3, 0, 0, 2, 2, 12, 0, 4, 4);
    flush();
    expectPixel(0, 0, rgba(0, 0, 255, 255));
    expectPixel(3, 3, rgba(0, 0, 255, 255));
    expectPixel(4, 4, kBlack);
    expectPixel(8, 8, rgba(0, 0, 255, 255));
    expectPixel(15, 15, rgba(0, 0, 255, 255));
    expectPixel(7, 7, kBlack);
    // The nine-argument form scales by the source rectangle (2 x 2 to 4 x 4) and draws
    // the whole canvas from there, at the alpha of the draw.
    expectPixel(12, 0, rgba(0, 0, 128, 255));
    expectPixel(15, 3, rgba(0, 0, 128, 255));
    expectPixel(15, 7, rgba(0, 0, 128, 255));
    expectPixel(11, 0, kBlack);
    EXPECT_EQ(mem.getContext()->getMaterialsUsed(), 1);
    EXPECT_FALSE(mem.getContext()->m_bNeedsRedraw);
}

// Frames 7 and 8 fill it; after frame 8 its list holds frame 8's records only. Frame 9
// brings none: the list and the picture stay and nothing is replayed.
TEST_F(Html5OffscreenGlTest, TheSavedListHoldsTheLastFrameThatDrewTheCanvas) {
    JCHtml5Render& mem = make(3, 4, 4, omsa::CANVAS_TYPE_MEMORY);
    CmdRecords f7, f8;
    fill(f7, 0xFFFF0000u, 0, 0, 4, 4);
    fill(f7, 0xFF00FF00u, 0, 0, 2, 2);
    fill(f8, 0xFF0000FFu, 0, 0, 4, 4);
    feed(mem, f7, 7);
    main().drawCanvas(3, 0, 0);
    flush();
    expectPixel(0, 0, rgba(0, 255, 0, 255));
    feed(mem, f8, 8);
    EXPECT_EQ(mem.getContext()->getSaveCmd()->m_nDataSize, f8.stream().m_nDataSize);
    EXPECT_TRUE(mem.getContext()->m_bNeedsRedraw);
    for (int frame = 8; frame <= 9; ++frame) {
        SCOPED_TRACE(frame);
        clear(0, 0, 0, 1);
        main().drawCanvas(3, 0, 0);
        flush();
        expectPixel(0, 0, rgba(0, 0, 255, 255));
        expectPixel(3, 3, rgba(0, 0, 255, 255));
        EXPECT_EQ(mem.getContext()->getSaveCmd()->m_nDataSize, f8.stream().m_nDataSize);
        EXPECT_FALSE(mem.getContext()->m_bNeedsRedraw);
    }
}

// A memory canvas inside a memory canvas takes both transforms.
TEST_F(Html5OffscreenGlTest, NestedMemoryCanvasesMultiplyTheirMatrices) {
    JCHtml5Render& outer = make(3, 8, 8, omsa::CANVAS_TYPE_MEMORY);
    JCHtml5Render& inner = make(4, 2, 2, omsa::CANVAS_TYPE_MEMORY);
    CmdRecords ri, ro;
    fill(ri, 0xFFFFFFFFu, 0, 0, 2, 2);
    feed(inner, ri, 1);
    ro.cmd(JCHtml5Cmd::drawCanvas5).i(4).fs({2, 0, 4, 2});
    feed(outer, ro, 1);
    main().drawCanvas(3, 4, 4);
    flush();
    expectPixel(6, 4, rgba(255, 255, 255, 255));
    expectPixel(9, 5, rgba(255, 255, 255, 255));
    expectPixel(5, 4, kBlack);
    expectPixel(10, 4, kBlack);
    expectPixel(6, 6, kBlack);
    EXPECT_EQ(inner.getContext()->getTarget(), &main());
    EXPECT_EQ(outer.getContext()->getTarget(), &main());
}

// A clip made inside a memory canvas moves and scales with the draw of the canvas: its
// scissor box is mapped into the screen's pixels by the matrix the canvas is drawn with.
TEST_F(Html5OffscreenGlTest, AClipInsideAMemoryCanvasFollowsItsDraw) {
    struct Case {
        const char* name;
        float x, y, w, h;
        int left, top, right, bottom;  // the red area, last pixels included
    };
    const Case cases[] = {
        {"moved", 8, 8, 8, 8, 9, 9, 11, 11},
        {"scaled", 4, 0, 16, 16, 6, 2, 11, 7},
    };
    int id = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear(0, 0, 0, 1);
        JCHtml5Render& mem = make(id, 8, 8, omsa::CANVAS_TYPE_MEMORY);
        CmdRecords r;
        r.cmd(JCHtml5Cmd::save);
        r.cmd(JCHtml5Cmd::clipRect).fs({1, 1, 3, 3});
        fill(r, 0xFFFF0000u, 0, 0, 8, 8);
        r.cmd(JCHtml5Cmd::restore);
        feed(mem, r, 1);
        main().drawCanvas(id, c.x, c.y, c.w, c.h);
        flush();
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const bool inside = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
                expectPixel(x, y, inside ? rgba(255, 0, 0, 255) : kBlack);
            }
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
        ++id;
    }
}

// A turned clip inside a memory canvas masks on the screen even when the screen's own
// draws before it went without the stencil buffer.
TEST_F(Html5OffscreenGlTest, ATurnedClipInsideAMemoryCanvasMasksOnTheScreen) {
    JCHtml5Render& mem = make(3, kSide, kSide, omsa::CANVAS_TYPE_MEMORY);
    CmdRecords r;
    r.cmd(JCHtml5Cmd::save);
    r.cmd(JCHtml5Cmd::translate).fs({8, 1});
    r.cmd(JCHtml5Cmd::rotate).f(0.5f);
    r.cmd(JCHtml5Cmd::clipRect).fs({0, 0, 8, 8});
    r.cmd(JCHtml5Cmd::setTransform).fs({1, 0, 0, 1, 0, 0});
    fill(r, 0xFFFFFFFFu, 0, 0, 16, 16);
    r.cmd(JCHtml5Cmd::restore);
    feed(mem, r, 1);
    main().setFillStyle(0xFF0000FFu);
    main().fillRect(0, 14, 16, 2);
    main().drawCanvas(3, 0, 0);
    flush();
    // The turned square's corners: (8, 1), (15.0, 4.8), (11.2, 11.8), (4.2, 8.0).
    expectPixel(10, 6, rgba(255, 255, 255, 255));
    expectPixel(14, 2, kBlack);
    expectPixel(5, 2, kBlack);
    expectPixel(5, 12, kBlack);
    expectPixel(1, 15, rgba(0, 0, 255, 255));
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
}

// With its clip on, a memory canvas draws only inside its destination, and the scissor
// test of a screen whose scissor is off is on for its draw alone.
TEST_F(Html5OffscreenGlTest, TheMemoryCanvasClipKeepsItsDrawToTheDestination) {
    JCHtml5Render& clipped = make(3, 4, 4, omsa::CANVAS_TYPE_MEMORY);
    JCHtml5Render& free = make(4, 4, 4, omsa::CANVAS_TYPE_MEMORY);
    clipped.setMemoryCanvasClip(true);
    EXPECT_TRUE(clipped.getMemoryCanvasClip());
    CmdRecords r;
    // Larger than the canvas: drawn whole unless clipped.
    fill(r, 0xFFFF0000u, 0, 0, 8, 8);
    feed(clipped, r, 1);
    feed(free, r, 1);
    main().drawCanvas(3, 0, 0);
    main().drawCanvas(4, 8, 8);
    main().setFillStyle(0xFF00FF00u);
    main().fillRect(0, 12, 4, 4);
    flush();
    expectPixel(0, 0, rgba(255, 0, 0, 255));
    expectPixel(3, 3, rgba(255, 0, 0, 255));
    expectPixel(4, 4, kBlack);
    expectPixel(5, 2, kBlack);
    expectPixel(8, 8, rgba(255, 0, 0, 255));
    expectPixel(15, 15, rgba(255, 0, 0, 255));
    expectPixel(0, 12, rgba(0, 255, 0, 255));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    // Only memory canvases take the flag.
    m_pMain->setMemoryCanvasClip(true);
    EXPECT_FALSE(m_pMain->getMemoryCanvasClip());
}

// Replaying after a lost GL context takes the pool from its start: it never grows.
TEST_F(Html5OffscreenGlTest, AMemoryCanvasReplayRewindsItsMaterialPool) {
    JCHtml5Render& mem = make(3, 4, 4, omsa::CANVAS_TYPE_MEMORY);
    CmdRecords r;
    fill(r, 0xFF0000FFu, 0, 0, 2, 2);
    fill(r, 0xFFFF0000u, 2, 2, 2, 2);
    feed(mem, r, 1);
    for (int i = 0; i < 3; ++i) {
        mem.invalidGLRes();
        main().drawCanvas(3, 0, 0);
        flush();
        EXPECT_EQ(mem.getContext()->getMaterialsUsed(), 2);
    }
    expectPixel(0, 0, rgba(0, 0, 255, 255));
    expectPixel(3, 3, rgba(255, 0, 0, 255));
}

// A memory canvas whose mesh holds an image on an atlas page is told to replay its
// records when that page is emptied (the image's place on it is gone); a canvas that
// cleared its atlas callbacks is not.
TEST_F(Html5OffscreenGlTest, AMemoryCanvasReplaysWhenAnAtlasPageItDrewFromIsEmptied) {
    m_pAtlases = std::make_unique<omsa::JCAtlasManager>(64, 64, 16.f, 1);
    const int id = addImage(4, 4, m_pAtlases.get());
    JCHtml5Render& told = make(3, 4, 4, omsa::CANVAS_TYPE_MEMORY);
    JCHtml5Render& cleared = make(4, 4, 4, omsa::CANVAS_TYPE_MEMORY);
    for (JCHtml5Render* c : {&told, &cleared}) {
        CmdRecords r;
        r.cmd(JCHtml5Cmd::drawImage3).i(id).fs({0, 0});
        feed(*c, r, 1);
    }
    main().drawCanvas(3, 0, 0);
    main().drawCanvas(4, 8, 0);
    flush();
    expectPixel(0, 0, imagePixel(0, 0));
    expectPixel(11, 3, imagePixel(3, 3));
    omsa::JCAtlas* page = m_pAtlases->getPage(0);
    ASSERT_EQ(page->getInAtlasRes().size(), 1u);
    ASSERT_FALSE(told.getContext()->m_bNeedsRedraw);
    ASSERT_FALSE(cleared.getContext()->m_bNeedsRedraw);

    cleared.getContext()->clearAllAtlasCallback();
    page->clear();
    EXPECT_TRUE(told.getContext()->m_bNeedsRedraw);
    EXPECT_FALSE(cleared.getContext()->m_bNeedsRedraw);
    // Told once: the page's next emptying does not reach it before it registers again.
    told.getContext()->m_bNeedsRedraw = false;
    page->clear();
    EXPECT_FALSE(told.getContext()->m_bNeedsRedraw);
}

// A canvas whose records draw itself, directly or through another canvas, does not
// recurse: the inner draw draws nothing and the rest of the canvas shows.
TEST_F(Html5OffscreenGlTest, ACanvasThatDrawsItselfDrawsTheRestOfItsContent) {
    JCHtml5Render& mem = make(3, 4, 4, omsa::CANVAS_TYPE_MEMORY);
    JCHtml5Render& rt = make(4, 4, 4, omsa::CANVAS_TYPE_RENDER_TARGET);
    JCHtml5Render& a = make(5, 4, 4, omsa::CANVAS_TYPE_MEMORY);
    JCHtml5Render& b = make(6, 4, 4, omsa::CANVAS_TYPE_RENDER_TARGET);
    for (JCHtml5Render* c : {&mem, &rt}) {
        CmdRecords r;
        fill(r, 0xFFFF0000u, 0, 0, 2, 2);
        r.cmd(JCHtml5Cmd::drawCanvas3).i(c->getID()).fs({2, 0});
        feed(*c, r, 1);
    }
    // a draws b, b draws a.
    CmdRecords ra, rb;
    fill(ra, 0xFF00FF00u, 0, 0, 1, 1);
    ra.cmd(JCHtml5Cmd::drawCanvas3).i(6).fs({1, 0});
    fill(rb, 0xFF0000FFu, 0, 0, 1, 1);
    rb.cmd(JCHtml5Cmd::drawCanvas3).i(5).fs({1, 1});
    feed(a, ra, 1);
    feed(b, rb, 1);
    main().drawCanvas(3, 0, 0);
    main().drawCanvas(4, 4, 0);
    main().drawCanvas(5, 8, 0);
    flush();
    expectPixel(0, 0, rgba(255, 0, 0, 255));
    expectPixel(2, 0, kBlack);
    expectPixel(4, 0, rgba(255, 0, 0, 255));
    expectPixel(6, 0, kBlack);
    // a's own pixel, then b at (1, 0) with b's own pixel; a inside b draws nothing.
    expectPixel(8, 0, rgba(0, 255, 0, 255));
    expectPixel(9, 0, rgba(0, 0, 255, 255));
    expectPixel(10, 1, kBlack);
}

TEST_F(Html5OffscreenGlTest, DrawCanvasOfAnUnknownOrScreenCanvas) {
    LogCapture log;
    main().drawCanvas(99, 0, 0);
    main().drawCanvas(99, 0, 0, 1, 1);
    main().drawCanvas(99, 0, 0, 1, 1, 0, 0, 1, 1);
    EXPECT_TRUE(log.lines().empty()) << log.text();
    make(7, 4, 4, omsa::CANVAS_TYPE_MAIN);
    main().drawCanvas(7, 0, 0);
    main().drawCanvas(7, 0, 0, 1, 1);
    main().drawCanvas(7, 0, 0, 1, 1, 0, 0, 1, 1);
    EXPECT_EQ(log.count("JCHtml5Context::drawCanvas3 src canvas type error"), 1);
    EXPECT_EQ(log.count("JCHtml5Context::drawCanvas5 src canvas type error"), 1);
    EXPECT_EQ(log.count("JCHtml5Context::drawCanvas9 src canvas type error"), 1);
    EXPECT_EQ(main().getMesh()->getCurrentGroupPos(), 0);
}

// ---- Read-back ----

// The screen's pixels after the frame, top row first, equal the drawable's.
TEST_F(Html5OffscreenGlTest, GetPixelsOfTheScreenEqualsTheDrawable) {
    main().setFillStyle(0xFFFF8000u);
    main().fillRect(0, 0, 16, 8);
    main().setFillStyle(0xFF00FF00u);
    main().fillRect(0, 14, 16, 1);
    main().setFillStyle(0xFF0000FFu);
    main().fillRect(0, 15, 16, 1);
    main().setFillStyle(0xFF808080u);
    main().fillRect(5, 3, 2, 9);
    Pixels whole, corner;
    main().getPixels(0, 0, kSide, kSide, whole.callback());
    main().getPixels(0, 0, 2, 2, corner.callback());
    EXPECT_EQ(whole.calls, 0) << "not before the flush";
    flush();
    ASSERT_EQ(whole.calls, 1);
    EXPECT_EQ(whole.byteLength, kSide * kSide * 4);
    EXPECT_EQ(whole.bytes, snapshot());
    // GL rows 0 and 1 are the canvas's rows 15 and 14: the upper one comes first.
    ASSERT_EQ(corner.calls, 1);
    ASSERT_EQ(corner.bytes.size(), 16u);
    EXPECT_EQ(std::vector<uint8_t>(corner.bytes.begin(), corner.bytes.begin() + 4), (std::vector<uint8_t>{0, 255, 0, 255}));
    EXPECT_EQ(std::vector<uint8_t>(corner.bytes.begin() + 8, corner.bytes.begin() + 12),
              (std::vector<uint8_t>{0, 0, 255, 255}));
    GLint pack = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &pack);
    EXPECT_EQ(pack, 1);
    // A second flush calls nothing again.
    flush();
    EXPECT_EQ(whole.calls, 1);
}

TEST_F(Html5OffscreenGlTest, GetPixelsOfARenderTargetCanvasReadsItsTarget) {
    JCHtml5Render& rt = make(2, 8, 4, omsa::CANVAS_TYPE_RENDER_TARGET);
    CmdRecords r;
    fill(r, 0xFFFF0000u, 0, 0, 8, 1);
    fill(r, 0x80008000u, 0, 1, 8, 3);
    feed(rt, r, 1);
    Pixels got;
    int canvasId = 0;
    m_kRegistry.setReadBackReceivers(
        [&](int id, std::unique_ptr<unsigned char[]> p, int n, int w, int h) {
            canvasId = id;
            got.callback()(std::move(p), n, w, h);
        },
        nullptr);
    // As the script asks, in a later frame: the record, then the canvas brings its
    // target up to date at once, since its records changed.
    CmdRecords ask;
    ask.cmd(JCHtml5Cmd::getPixels).fs({0, 0, 8, 4.9f});
    feed(rt, ask, 2);
    ASSERT_EQ(got.calls, 1);
    EXPECT_EQ(canvasId, 2);
    ASSERT_EQ(got.bytes.size(), 8u * 4 * 4);
    // Top row red; the rest half-transparent green, premultiplied in the target.
    EXPECT_EQ(std::vector<uint8_t>(got.bytes.begin(), got.bytes.begin() + 4), (std::vector<uint8_t>{255, 0, 0, 255}));
    const uint8_t* last = &got.bytes[got.bytes.size() - 4];
    EXPECT_NEAR(last[1], 64, 1);
    EXPECT_NEAR(last[3], 128, 1);
    // The read-back record started no new list: the records of frame 1 are kept.
    EXPECT_EQ(rt.getContext()->getSaveCmd()->m_nDataSize, r.stream().m_nDataSize);
    // Unchanged, the canvas answers at its next flush.
    feed(rt, ask, 3);
    EXPECT_EQ(got.calls, 1);
    main().drawCanvas(2, 0, 0);
    EXPECT_EQ(got.calls, 1);
    feed(rt, r, 4);
    main().drawCanvas(2, 0, 0);
    EXPECT_EQ(got.calls, 2);
}

// The rectangle keeps to the canvas; outside it, or too many bytes, nothing is read.
TEST_F(Html5OffscreenGlTest, GetPixelsKeepsItsReadWithinTheCanvas) {
    struct Case {
        int x, y, w, h;
        int calls, width, height;
        const char* error;
    };
    const Case cases[] = {
        {10, 12, 100, 100, 1, 6, 4, nullptr},
        {0, 0, 16, 16, 1, 16, 16, nullptr},
        {20, 0, 4, 4, 0, 0, 0, "lies outside"},
        {0, 16, 4, 4, 0, 0, 0, "lies outside"},
        {-1, 0, 4, 4, 0, 0, 0, nullptr},
        {0, 0, 0, 4, 0, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.w << ", " << c.h);
        LogCapture log;
        Pixels got;
        main().getPixels(c.x, c.y, c.w, c.h, got.callback());
        flush();
        EXPECT_EQ(got.calls, c.calls);
        if (c.calls == 1) {
            EXPECT_EQ(got.width, c.width);
            EXPECT_EQ(got.height, c.height);
            EXPECT_EQ(got.byteLength, c.width * c.height * 4);
            EXPECT_EQ(got.bytes.size(), static_cast<size_t>(got.byteLength));
        }
        if (c.error != nullptr) {
            EXPECT_TRUE(log.contains(c.error)) << log.text();
        }
    }
    // A canvas whose whole area has more bytes than an int counts: its picture is
    // refused, while a read of its pixels keeps to the drawable.
    JCHtml5Render& huge = make(9, 40000, 40000, omsa::CANVAS_TYPE_MAIN);
    LogCapture log;
    Pixels got;
    int texts = 0;
    huge.getContext()->getPixels(0, 0, 40000, 40000, got.callback());
    huge.getContext()->toBase64("image/png", 1.f, [&](const char*) { ++texts; });
    EXPECT_EQ(log.count("too many bytes"), 1) << log.text();
    huge.getContext()->renderToGpu();
    EXPECT_EQ(texts, 0);
    ASSERT_EQ(got.calls, 1);
    EXPECT_EQ(got.width, kSide);
    EXPECT_EQ(got.height, kSide);
}

// A screen canvas smaller than the drawable covers its top left; getPixels names GL
// window coordinates of the drawable, so rows below the canvas's own height (counted
// from the drawable's bottom) are still its pixels.
TEST_F(Html5OffscreenGlTest, GetPixelsOfASmallScreenCanvasReadsTheDrawable) {
    JCHtml5Render& small = make(5, 8, 8, omsa::CANVAS_TYPE_MAIN);
    JCHtml5Context& ctx = *small.getContext();
    ctx.setFillStyle(0xFFFF0000u);
    ctx.fillRect(0, 6, 8, 1);
    ctx.setFillStyle(0xFF00FF00u);
    ctx.fillRect(0, 7, 8, 1);
    // Canvas rows 6 and 7 are the drawable's rows 6 and 7 from the top: GL rows 9 and 8.
    LogCapture log;
    Pixels got;
    ctx.getPixels(0, 8, 2, 2, got.callback());
    ctx.renderToGpu();
    ASSERT_EQ(got.calls, 1) << log.text();
    EXPECT_EQ(got.width, 2);
    EXPECT_EQ(got.height, 2);
    ASSERT_EQ(got.bytes.size(), 16u);
    EXPECT_EQ(std::vector<uint8_t>(got.bytes.begin(), got.bytes.begin() + 4), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(std::vector<uint8_t>(got.bytes.begin() + 8, got.bytes.begin() + 12),
              (std::vector<uint8_t>{0, 255, 0, 255}));
    // Beyond the drawable nothing is read.
    ctx.getPixels(0, 16, 2, 2, got.callback());
    ctx.renderToGpu();
    EXPECT_EQ(got.calls, 1);
    EXPECT_TRUE(log.contains("lies outside the 16 x 16 canvas")) << log.text();
}

// The game's canvas lies at the screen's top left, and the screen canvas's drawing at
// the canvas's top left: getPixels counts from the canvas's bottom left corner, and
// toBase64 gives the screen canvas's own pixels, wherever the canvas lies on the screen.
// Each case paints the screen canvas's top row red, its bottom row blue and the rows
// between orange, over the black 16 x 16 screen.
TEST_F(Html5OffscreenGlTest, ReadBacksOfTheScreenCanvasCountFromTheCanvasCorner) {
    const struct Case {
        const char* name;
        int innerWidth, innerHeight;  // the game's canvas
        int width, height;            // the screen canvas's drawing
    } cases[] = {
        {"a canvas at the top of a taller screen", kSide, 6, kSide, 6},
        {"a screen canvas set smaller than the canvas", kSide, kSide, 8, 8},
        {"both", 12, 10, 8, 4},
    };
    omsa::g_nScreenWidth = kSide;
    omsa::g_nScreenHeight = kSide;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        omsa::g_nInnerWidth = c.innerWidth;
        omsa::g_nInnerHeight = c.innerHeight;
        m_pMain->setCanvasSize(c.width, c.height);
        main().beginFrame();
        clear(0, 0, 0, 1);
        main().setFillStyle(0xFFFF8000u);
        main().fillRect(0, 0, static_cast<float>(c.width), static_cast<float>(c.height));
        main().setFillStyle(0xFFFF0000u);
        main().fillRect(0, 0, static_cast<float>(c.width), 1);
        main().setFillStyle(0xFF0000FFu);
        main().fillRect(0, static_cast<float>(c.height - 1), static_cast<float>(c.width), 1);
        // The drawing's rows, from the bottom of the canvas; then one row above the canvas.
        Pixels drawing, above;
        std::string text;
        main().getPixels(0, c.innerHeight - c.height, c.width, c.height, drawing.callback());
        main().toBase64("image/png", 1.f, [&](const char* t) { text = t; });
        LogCapture log;
        main().getPixels(0, c.innerHeight, 1, 1, above.callback());
        EXPECT_TRUE(log.contains("lies outside the " + std::to_string(c.innerWidth) + " x " +
                                 std::to_string(c.innerHeight) + " canvas"))
            << log.text();
        flush();
        EXPECT_EQ(above.calls, 0);
        // What the screen shows at its top left.
        std::vector<uint8_t> shown;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                for (int k = 0; k < 4; ++k) shown.push_back(static_cast<uint8_t>(pixel(x, y) >> (8 * k)));
        ASSERT_EQ(shown[0], 255);
        ASSERT_EQ(drawing.calls, 1);
        EXPECT_EQ(drawing.width, c.width);
        EXPECT_EQ(drawing.height, c.height);
        EXPECT_EQ(drawing.bytes, shown);
        const std::string png = "data:image/png;base64,";
        ASSERT_EQ(text.rfind(png, 0), 0u) << text;
        const std::string b64 = text.substr(png.size());
        std::vector<char> raw(b64.size() * 3 / 4 + 1);
        const int n = omsa::encodeGetChar(raw.data(), b64.c_str(), static_cast<unsigned>(b64.size()));
        omsa::BitmapData decoded;
        std::unique_ptr<char[]> bytes(
            omsa::ReadPNGFromMem(&decoded, reinterpret_cast<const unsigned char*>(raw.data()), n));
        ASSERT_NE(bytes, nullptr);
        ASSERT_EQ(decoded.m_nWidth, c.width);
        ASSERT_EQ(decoded.m_nHeight, c.height);
        const uint8_t* b = reinterpret_cast<const uint8_t*>(bytes.get());
        EXPECT_EQ(std::vector<uint8_t>(b, b + shown.size()), shown);
    }
}

TEST_F(Html5OffscreenGlTest, AMemoryCanvasHasNoPixelsToReadBack) {
    JCHtml5Render& mem = make(3, 4, 4, omsa::CANVAS_TYPE_MEMORY);
    CmdRecords r;
    fill(r, 0xFF0000FFu, 0, 0, 4, 4);
    feed(mem, r, 1);
    LogCapture log;
    Pixels got;
    int texts = 0;
    mem.getContext()->getPixels(0, 0, 2, 2, got.callback());
    mem.getContext()->toBase64("image/png", 1.f, [&](const char*) { ++texts; });
    mem.getContext()->flushToRenderTarget();
    mem.getContext()->renderToGpu();
    EXPECT_EQ(got.calls + texts, 0);
    EXPECT_EQ(log.count("JCHtml5Context::getPixels unsupported canvas type"), 1);
    EXPECT_EQ(log.count("JCHtml5Context::toBase64 unsupported canvas type"), 1);
    // The read-back left its content alone.
    main().drawCanvas(3, 0, 0);
    flush();
    expectPixel(1, 1, rgba(0, 0, 255, 255));
}

// The PNG of toBase64, decoded, is the getPixels bytes of the same frame; the type
// picks the format by exact comparison; an empty canvas answers at once.
TEST_F(Html5OffscreenGlTest, ToBase64EncodesWhatGetPixelsReads) {
    main().setFillStyle(0xFF3060C0u);
    main().fillRect(2, 2, 9, 5);
    std::vector<std::string> texts;
    auto keep = [&](const char* t) { texts.emplace_back(t); };
    Pixels got;
    main().getPixels(0, 0, kSide, kSide, got.callback());
    main().toBase64("image/png", 0.5f, keep);
    main().toBase64("image/jpeg", 0.5f, keep);
    main().toBase64("image/JPEG", 0.5f, keep);
    main().toBase64("", 0.5f, keep);
    flush();
    ASSERT_EQ(texts.size(), 4u);
    const std::string png = "data:image/png;base64,";
    const std::string jpeg = "data:image/jpeg;base64,";
    EXPECT_EQ(texts[1].rfind(jpeg, 0), 0u);
    EXPECT_EQ(texts[2].rfind(png, 0), 0u);
    EXPECT_EQ(texts[3].rfind(png, 0), 0u);
    ASSERT_EQ(texts[0].rfind(png, 0), 0u);
    const std::string b64 = texts[0].substr(png.size());
    std::vector<char> raw(b64.size() * 3 / 4 + 1);
    const int n = omsa::encodeGetChar(raw.data(), b64.c_str(), static_cast<unsigned>(b64.size()));
    omsa::BitmapData decoded;
    std::unique_ptr<char[]> rgbaBytes(omsa::ReadPNGFromMem(&decoded, reinterpret_cast<const unsigned char*>(raw.data()), n));
    ASSERT_NE(rgbaBytes, nullptr);
    ASSERT_EQ(decoded.m_nWidth, kSide);
    ASSERT_EQ(decoded.m_nHeight, kSide);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(rgbaBytes.get());
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + got.bytes.size()), got.bytes);

    JCHtml5Render& empty = make(3, 0, 0, omsa::CANVAS_TYPE_MEMORY);
    std::string at_once;
    empty.getContext()->toBase64("image/png", 1.f, [&](const char* t) { at_once = t; });
    EXPECT_EQ(at_once, "data:");
}

// ---- Colour filters ----

uint32_t packed(int r, int g, int b, int a) {
    return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16 |
           static_cast<uint32_t>(a) << 24;
}

// drawFilterImagePS: grey := (r + g + b) × a / 3; colour := (rgb × (1 − a) + grey) × (fr, fg, fb).
uint32_t colourFilter(uint32_t texel, const float f[4]) {
    float c[3];
    for (int k = 0; k < 3; ++k) c[k] = static_cast<float>((texel >> (8 * k)) & 255) / 255.f;
    const float grey = (c[0] + c[1] + c[2]) * f[3] / 3.f;
    int out[3];
    for (int k = 0; k < 3; ++k) out[k] = static_cast<int>(std::lround(std::clamp((c[k] * (1.f - f[3]) + grey) * f[k], 0.f, 1.f) * 255.f));
    return packed(out[0], out[1], out[2], 255);
}

// drawMatFilterImagePS: the straight colour as a row times the matrix (its floats row
// by row give the new red first), plus the offset, clamped, premultiplied.
uint32_t colourMatrix(uint32_t texel, const float m[16], const float o[4]) {
    float t[4];
    for (int k = 0; k < 4; ++k) t[k] = static_cast<float>((texel >> (8 * k)) & 255) / 255.f;
    float r[4];
    for (int j = 0; j < 4; ++j) {
        float v = o[j];
        for (int i = 0; i < 4; ++i) v += t[i] * m[4 * j + i];
        r[j] = std::clamp(v, 0.f, 1.f);
    }
    auto byte = [](float v) { return static_cast<int>(std::lround(v * 255.f)); };
    return packed(byte(r[0] * r[3]), byte(r[1] * r[3]), byte(r[2] * r[3]), byte(r[3]));
}

TEST_F(Html5OffscreenGlTest, TheColourFilterDrawsImagesButNotPatterns) {
    const int id = addImage(4, 4);
    const float f[4] = {1.f, 0.5f, 0.25f, 0.6f};
    main().save();
    main().setFilter(f[0], f[1], f[2], f[3]);
    main().drawImage(id, 0, 0);
    main().setFillStyle(id, 0, 0, 0, 4, 4);
    main().fillRect(8, 0, 4, 4);
    auto* m0 = dynamic_cast<omsa::JCMaterial*>(main().getMesh()->getGroup(0)->m_pMaterial);
    auto* m1 = dynamic_cast<omsa::JCMaterial*>(main().getMesh()->getGroup(1)->m_pMaterial);
    ASSERT_NE(m0, nullptr);
    ASSERT_NE(m1, nullptr);
    EXPECT_EQ(m0->getShaderProgram(), m_kPrograms.getProgram(JCQuadEmitter::kProgramFilterImage));
    EXPECT_EQ(m1->getShaderProgram(), m_kPrograms.getProgram(JCQuadEmitter::kProgramFillImage));
    main().restore();
    EXPECT_EQ(main().state()->m_nFilterType, 0);
    main().drawImage(id, 0, 8);
    flush();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            expectPixel(x, y, colourFilter(imagePixel(x, y), f), 2);
            expectPixel(8 + x, y, imagePixel(x, y));
            expectPixel(x, 8 + y, imagePixel(x, y));
        }
}

// Every image under a colour matrix queues its values first, so two such images never
// share a group; patterns take the matrix too.
TEST_F(Html5OffscreenGlTest, TheColourMatrixComesBeforeEveryImage) {
    const int id = addImage(4, 4);
    // Red and blue change places; green loses half and gains 0.2.
    const float m[16] = {0, 0, 1, 0, 0, 0.5f, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    const float o[4] = {0, 0.2f, 0, 0};
    main().setFilterMatrix(m, o);
    main().drawImage(id, 0, 0);
    main().drawImage(id, 4, 0, 4, 4);
    main().drawImage(id, 0, 0, 4, 4, 8, 0, 4, 4);
    main().setFillStyle(id, 0, 0, 0, 4, 4);
    main().fillRect(12, 0, 4, 4);
    omsa::JCBrennMesh2D* mesh = main().getMesh();
    ASSERT_EQ(mesh->getCurrentGroupPos(), 8);
    for (int g = 0; g < 8; g += 2) {
        EXPECT_FALSE(mesh->getGroup(g)->m_vCmds.empty()) << g;
        auto* mat = dynamic_cast<omsa::JCMaterial*>(mesh->getGroup(g + 1)->m_pMaterial);
        ASSERT_NE(mat, nullptr);
        EXPECT_EQ(mat->getShaderProgram(), m_kPrograms.getProgram(g == 6 ? JCQuadEmitter::kProgramFillImageMatFilter
                                                                         : JCQuadEmitter::kProgramMatFilterImage));
    }
    flush();
    for (int x0 = 0; x0 < 16; x0 += 4)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) expectPixel(x0 + x, y, colourMatrix(imagePixel(x, y), m, o), 2);
    const float* block = main().getShaderValues();
    EXPECT_EQ(std::vector<float>(block + JCHtml5Context::kColorMat, block + JCHtml5Context::kColorMat + 16),
              std::vector<float>(m, m + 16));
    EXPECT_EQ(std::vector<float>(block + JCHtml5Context::kColorAlpha, block + JCHtml5Context::kColorAlpha + 4),
              std::vector<float>(o, o + 4));
}

// ---- Blur and glow: their uniforms, read back through test programs ----

std::string testShader(const char* name) {
    std::ifstream in(std::string(OMSA_SOURCE_DIR) + "/tests/render/gl/shaders/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct EffectCase {
    const char* name;
    bool glow;
    const char* shader;
    int r, g, b, a;
};

class BlurAndGlowUniforms : public Html5OffscreenGlTest, public testing::WithParamInterface<EffectCase> {};

// A glow of 0xFF8000, blur 4, offset (8, 4) on a 256 x 256 target: "u_color"
// (1, 0.50196, 0, 1), "u_blur_off" (4 / 256, 4 / 256, 8 / 256, 4 / 256), "u_blurInfo"
// (4, 4, 256, 256). A blur of 4 the same with colour (0, 0, 0, 1) and no offset.
TEST_P(BlurAndGlowUniforms, ReachTheProgram) {
    const EffectCase& c = GetParam();
    const int slot = c.glow ? JCQuadEmitter::kProgramGlow : JCQuadEmitter::kProgramBlur;
    const std::string vs = bundleText(omsa::JC2DShaderManager::kVertexFile);
    const std::string ps = testShader(c.shader);
    ASSERT_FALSE(ps.empty());
    m_kPrograms.setProgram(slot, std::make_unique<omsa::JCGpuProgramTemplate>(vs.c_str(), ps.c_str()), "");
    make(2, 256, 256, omsa::CANVAS_TYPE_RENDER_TARGET);
    glDisable(GL_BLEND);
    if (c.glow) {
        main().xDrawGlowRenderTarget(m_kRegistry.getHtml5Render(2)->getContext(), 0, 0, 256, 256, 0, 0, 16, 16,
                                     0xFF8000, 4.f, 8.f, 4.f);
    } else {
        main().xDrawBlurRenderTarget(m_kRegistry.getHtml5Render(2)->getContext(), 0, 0, 256, 256, 0, 0, 16, 16, 4.f);
    }
    flush();
    glEnable(GL_BLEND);
    expectPixel(8, 8, rgba(c.r, c.g, c.b, c.a), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Effects, BlurAndGlowUniforms,
    testing::Values(EffectCase{"glowColour", true, "outColor.glsl", 255, 128, 0, 255},
                    EffectCase{"glowOffset", true, "outBlurOff.glsl", 64, 64, 128, 64},
                    EffectCase{"glowInfo", true, "outBlurInfo.glsl", 4, 4, 255, 255},
                    EffectCase{"blurColour", false, "outColor.glsl", 0, 0, 0, 255},
                    EffectCase{"blurOffset", false, "outBlurOff.glsl", 64, 64, 0, 0},
                    EffectCase{"blurInfo", false, "outBlurInfo.glsl", 4, 4, 255, 255}),
    [](const testing::TestParamInfo<EffectCase>& info) { return std::string(info.param.name); });

// The formulas of the queued uniform command, exactly.
TEST(BlurParam, ComputesTheThreeUniforms) {
    JCHtml5Render canvas(1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    JCHtml5Context* ctx = canvas.getContext();
    omsa::setBlurParam(ctx, 256, 256, 4, 4, 1, 8, 4, 0xFF8000u);
    const float* v = ctx->getShaderValues();
    EXPECT_FLOAT_EQ(v[JCHtml5Context::kColor + 0], 1.f);
    EXPECT_NEAR(v[JCHtml5Context::kColor + 1], 0.50196f, 1e-5f);
    EXPECT_FLOAT_EQ(v[JCHtml5Context::kColor + 2], 0.f);
    EXPECT_FLOAT_EQ(v[JCHtml5Context::kColor + 3], 1.f);
    EXPECT_EQ(std::vector<float>(v + JCHtml5Context::kBlurOff, v + JCHtml5Context::kBlurOff + 4),
              (std::vector<float>{0.015625f, 0.015625f, 8.f / 256, 4.f / 256}));
    EXPECT_EQ(std::vector<float>(v + JCHtml5Context::kBlurInfo, v + JCHtml5Context::kBlurInfo + 4),
              (std::vector<float>{4, 4, 256, 256}));
    float m[16];
    const float m6[6] = {2, 3, 4, 5, 6, 7};
    omsa::matrix32ToMatrix44(m6, m);
    EXPECT_EQ(std::vector<float>(m, m + 16), (std::vector<float>{2, 3, 0, 0, 4, 5, 0, 0, 0, 0, 1, 0, 6, 7, 0, 1}));
}

}  // namespace OMSA_UNITY_ID
}  // namespace omsa_test
