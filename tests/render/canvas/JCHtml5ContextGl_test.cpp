// The canvas context drawing on a real GL context: images through the three drawImage
// forms, colour and pattern fills, transforms, clearRect and the screen flush, read
// back pixel by pixel from the 16 x 16 drawable.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "render/gl/Mesh2DFixture.h"
#include "common/JCSystemConfig.h"
#include "render/gpu/JCBrennMesh2D.h"
#include "render/canvas/JCHtml5Context.h"
#include "render/canvas/JCHtml5Render.h"
#include "render/images/JCImage.h"
#include "render/images/JCImageManager.h"
#include "render/gpu/JCRenderer.h"
#include "support/CmdRecords.h"
#include "support/LogCapture.h"

namespace omsa_test {
namespace OMSA_UNITY_ID {

using omsa::JCHtml5Cmd;
using omsa::JCHtml5Context;
using omsa::JCHtml5Render;

// Draws through a canvas of the main type into the bound drawable and compares single pixels read
// back with the colours expected there. Draw and fill calls only add vertices to the context's
// mesh, so a test calls flush() before it probes pixels; clearRect is the exception and acts at
// once. SetUp and TearDown bracket the base fixture's own, because the canvas is built on its
// managers. Test images encode their position in their colour, so a probe tells which image pixel
// landed where, not just that something was drawn.
class Html5ContextGlTest : public Mesh2DTest {
protected:
    void SetUp() override {
        Mesh2DTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked here. The canvas then stays null, which TearDown allows for.
        if (HasFatalFailure()) return;
        // This global outlives the test, so its value is kept for TearDown to put back.
        m_nSavedInnerHeight = omsa::g_nInnerHeight.load();
        omsa::g_nInnerHeight = kSide;
        m_pCanvas = std::make_unique<JCHtml5Render>(1, &m_kResManager, &m_kImages, &m_kPrograms, nullptr, nullptr,
                                                    nullptr);
        m_pCanvas->setCanvasSize(kSide, kSide);
        m_pCanvas->setCanvasType(omsa::CANVAS_TYPE_MAIN);
        // The source factor is one, so colours must arrive already multiplied by their alpha;
        // half-transparent green then adds 128, not 255, to a black target.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        clear(0, 0, 0, 1);
    }

    void TearDown() override {
        // The canvas goes first: it was built with pointers to the image manager and to the base
        // fixture's managers, which are reset or torn down after it.
        if (m_pCanvas) m_pCanvas->invalidGLRes();
        m_pCanvas.reset();
        m_kImages.resetRenderThread();
        omsa::g_nInnerHeight = m_nSavedInnerHeight;
        Mesh2DTest::TearDown();
    }

    JCHtml5Context& ctx() { return *m_pCanvas->getContext(); }

    // The colour of image pixel (x, y): opaque, red and green from the position.
    static uint32_t imagePixel(int x, int y) { return rgba(40 + 20 * x, 40 + 20 * y, 200, 255); }

    // An image of w x h pixels of imagePixel, registered under a new id.
    int addImage(int w, int h) {
        omsa::BitmapData bitmap;
        bitmap.m_nWidth = w;
        bitmap.m_nHeight = h;
        bitmap.m_fTextureWidth = static_cast<float>(w);
        bitmap.m_fTextureHeight = static_cast<float>(h);
        bitmap.m_pImageData = new char[static_cast<size_t>(w) * h * 4];
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t c = imagePixel(x, y);
                // Writes the colour lowest byte first by shifting, whatever the host's byte order.
                // In an image 4 wide, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
                for (int k = 0; k < 4; ++k)
                    bitmap.m_pImageData[(static_cast<size_t>(y) * w + x) * 4 + k] = static_cast<char>(c >> (8 * k));
            }
        auto image = std::make_unique<omsa::JCImage>();
        image->setManager(nullptr, &m_kResManager, nullptr, &m_kImages);
        image->setBitmapData(bitmap);
        const int id = m_kImages.getImageID();
        EXPECT_TRUE(m_kImages.setImage(id, image.get()));
        // The manager now holds the raw pointer under this id; without the release the image would
        // be deleted on return while still registered.
        image.release();
        return id;
    }

    // Sends the canvas's mesh to the drawable.
    void flush() { ctx().renderToGpu(); }

    // The default tolerance of 1 absorbs rounding, such as 127.5 stored as 127 or 128. A mismatch
    // does not end the test, so one run reports every wrong pixel.
    void expectPixel(int x, int y, uint32_t expected, int tolerance = 1) {
        const uint32_t got = pixel(x, y);
        EXPECT_TRUE(near(got, expected, tolerance)) << "pixel (" << x << ", " << y << ") is " << hex(got)
                                                    << ", expected " << hex(expected);
    }

    omsa::JCImageManager m_kImages;
    std::unique_ptr<JCHtml5Render> m_pCanvas;
    int m_nSavedInnerHeight = 0;
};

using omsa_test::kBlack;

TEST_F(Html5ContextGlTest, DrawImageAtItsOwnSizeCopiesItsPixels) {
    const int id = addImage(4, 4);
    ctx().drawImage(id, 3, 5);
    flush();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) expectPixel(3 + x, 5 + y, imagePixel(x, y));
    // The image covers x 3 to 6 and y 5 to 8; these three pixels lie just left of, right of and
    // below it.
    expectPixel(2, 5, kBlack);
    expectPixel(7, 5, kBlack);
    expectPixel(3, 9, kBlack);
}

TEST_F(Html5ContextGlTest, DrawImageFiveScales) {
    const int id = addImage(4, 4);
    // Only corners are probed because inner pixels may mix texels: the centre of canvas pixel 1
    // falls at 0.75 in the image, between the texel centres 0.5 and 1.5.
    ctx().drawImage(id, 0, 0, 8, 8);
    flush();
    // Each image pixel covers 2 x 2 pixels; the outer ones sample their texel alone.
    expectPixel(0, 0, imagePixel(0, 0));
    expectPixel(7, 7, imagePixel(3, 3));
    expectPixel(8, 0, kBlack);
}

// The source rectangle of the nine-argument form: negative sizes, sources left of and
// above the image, and sources larger than the image.
TEST_F(Html5ContextGlTest, DrawImageNineTakesItsSourceRectangle) {
    struct Case {
        const char* name;
        // The arguments of drawImage in order: source x, y, width, height, then destination x, y,
        // width, height.
        float s[8];
        // Canvas pixels and the image pixel each must show; (-1, -1): black.
        struct Probe {
            int x, y, ix, iy;
        } probes[4];
    };
    // A negative size extends the source back from its start without mirroring: x 6 with width -4
    // takes columns 2 to 5, and canvas x 0 shows column 2. A source that starts outside the image
    // shifts what is drawn: from x -4, image column 0 lands at canvas x 4 and the pixels before it
    // stay black.
    const Case cases[] = {
        {"1:1 part", {2, 1, 3, 2, 5, 6, 3, 2}, {{5, 6, 2, 1}, {7, 7, 4, 2}, {8, 6, -1, -1}, {5, 8, -1, -1}}},
        {"negative source width", {6, 0, -4, 8, 0, 0, 4, 8}, {{0, 0, 2, 0}, {3, 7, 5, 7}, {4, 0, -1, -1}, {1, 3, 3, 3}}},
        {"negative source height", {0, 5, 8, -3, 0, 0, 8, 3}, {{0, 0, 0, 2}, {7, 2, 7, 4}, {0, 3, -1, -1}, {4, 1, 4, 3}}},
        {"source left of the image", {-4, 0, 8, 8, 0, 0, 8, 8}, {{4, 0, 0, 0}, {3, 0, -1, -1}, {7, 7, 3, 7}, {5, 4, 1, 4}}},
        {"source above the image", {0, -2, 8, 8, 0, 0, 8, 8}, {{0, 2, 0, 0}, {0, 1, -1, -1}, {7, 7, 7, 5}, {3, 4, 3, 2}}},
        // Only the texture coordinates keep to the image: 16 source columns of an
        // 8-wide image draw the image over the whole 16-wide destination.
        {"source wider than the image", {0, 0, 16, 8, 0, 0, 16, 8}, {{0, 0, 0, 0}, {15, 7, 7, 7}, {0, 8, -1, -1}, {15, 0, 7, 0}}},
    };
    for (const Case& c : cases) {
        // Without this, pixels of the previous case would show where this one expects black.
        clear(0, 0, 0, 1);
        const int id = addImage(8, 8);
        const float* s = c.s;
        ctx().drawImage(id, s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]);
        flush();
        SCOPED_TRACE(c.name);
        for (const auto& p : c.probes) expectPixel(p.x, p.y, p.ix < 0 ? kBlack : imagePixel(p.ix, p.iy));
    }
}

TEST_F(Html5ContextGlTest, DrawImageOfAnUnknownImage) {
    omsa_test::LogCapture log;
    // The three- and five-argument forms skip an unknown image silently; only the nine-argument
    // form below logs it.
    ctx().drawImage(42, 0, 0);
    ctx().drawImage(42, 0, 0, 4, 4);
    EXPECT_TRUE(log.lines().empty()) << log.text();
    // The error line would come every frame: at most one a second is written.
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < 20; ++frame) ctx().drawImage(42, 0, 0, 1, 1, 0, 0, 1, 1);
    // The cast drops fractions, so the bound follows the real run time: a loop of 2.3 seconds may
    // log at most 1 + 2 = 3 lines.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    EXPECT_GE(log.count("JCHtml5Context::drawImage get image error,imgid:42"), 1u) << log.text();
    EXPECT_LE(log.count("JCHtml5Context::drawImage get image error,imgid:42"), 1u + static_cast<size_t>(seconds.count()));
    EXPECT_EQ(ctx().getMesh()->getVertexNum(), 0);
}

TEST_F(Html5ContextGlTest, ImagesOfOneTextureShareAGroup) {
    const int a = addImage(4, 4), b = addImage(4, 4);
    for (int i = 0; i < 3; ++i) ctx().drawImage(a, static_cast<float>(i), 0);
    EXPECT_EQ(ctx().getMesh()->getCurrentGroupPos(), 1);
    // A draw joins only the group before it, so a, b, a makes three groups although a's texture
    // already had one. The materials count follows the five draws, not the groups.
    ctx().drawImage(b, 0, 0);
    ctx().drawImage(a, 0, 0);
    EXPECT_EQ(ctx().getMesh()->getCurrentGroupPos(), 3);
    EXPECT_EQ(ctx().getMaterialsUsed(), 5);
}

TEST_F(Html5ContextGlTest, FillRectBlendsItsColourWithTheGlobalAlpha) {
    ctx().setFillStyle(0xFFFF0000u);
    ctx().fillRect(0, 0, 4, 4);
    // Colours are 0xAARRGGBB. Alpha 0x80 leaves green at 128 over black; the blue fill below is
    // opaque but halved by the global alpha, 255 * 0.5 = 127.5, which the tolerance accepts as
    // 128.
    ctx().setFillStyle(0x8000FF00u);
    ctx().fillRect(4, 0, 4, 4);
    ctx().setGlobalAlpha(0.5f);
    ctx().setFillStyle(0xFF0000FFu);
    ctx().fillRect(8, 0, 4, 4);
    flush();
    expectPixel(0, 0, rgba(255, 0, 0, 255));
    expectPixel(4, 0, rgba(0, 128, 0, 255));
    expectPixel(8, 0, rgba(0, 0, 128, 255));
    expectPixel(12, 0, kBlack);
}

// 256 quads make one group of 1536 indices, more than one GL draw takes: every quad
// is drawn.
TEST_F(Html5ContextGlTest, AGroupLargerThanOneDrawIsDrawnWhole) {
    ctx().setFillStyle(0xFFFFFFFFu);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) ctx().fillRect(static_cast<float>(x), static_cast<float>(y), 1, 1);
    // These two checks keep the test meaningful: split groups, or one small enough for a single
    // draw, would pass without exercising the division into several draws.
    ASSERT_EQ(ctx().getMesh()->getCurrentGroupPos(), 1);
    ASSERT_GT(ctx().getMesh()->getGroup(0)->m_nElementNum, omsa::JCRenderer::kMaxIndicesPerDraw);
    flush();
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) expectPixel(x, y, rgba(255, 255, 255, 255));
}

TEST_F(Html5ContextGlTest, TransformsAndTheStateStackMoveTheFills) {
    ctx().setFillStyle(0xFFFFFFFFu);
    ctx().translate(8, 0);
    ctx().save();
    ctx().scale(2, 2);
    ctx().fillRect(0, 0, 2, 2);
    // Drops the scale but keeps the translation made before save(): the scaled square covers x 8
    // to 11 and y 0 to 3, while the next fill is a single pixel at (8, 8).
    ctx().restore();
    ctx().fillRect(0, 8, 1, 1);
    // Replaces the current matrix instead of multiplying it, so the translation by 8 no longer
    // applies.
    ctx().setTransform(0, 1, -1, 0, 4, 12);  // a quarter turn about (4, 12)
    ctx().fillRect(0, 0, 2, 1);
    flush();
    const uint32_t white = rgba(255, 255, 255, 255);
    expectPixel(8, 0, white);
    expectPixel(11, 3, white);
    expectPixel(12, 3, kBlack);
    expectPixel(8, 8, white);
    expectPixel(9, 8, kBlack);
    // (0..2, 0..1) turned: x' = 4 - y in 3..4, y' = 12 + x in 12..14.
    expectPixel(3, 12, white);
    expectPixel(3, 13, white);
    expectPixel(3, 14, kBlack);
    expectPixel(4, 12, kBlack);
}

TEST_F(Html5ContextGlTest, PatternFillsRepeatOrStopAtThePattern) {
    struct Case {
        int repeat;
        bool coversX, coversY;
    };
    // Kind 0 repeats both ways, 1 along x only, 2 along y only and 3 not at all.
    for (const Case c : {Case{0, true, true}, Case{1, true, false}, Case{2, false, true}, Case{3, false, false}}) {
        clear(0, 0, 0, 1);
        const int id = addImage(4, 4);
        ctx().setFillStyle(id, c.repeat, 0, 0, 4, 4);
        ctx().fillRect(0, 0, 16, 16);
        // A pattern fill starts a group of its own.
        ctx().fillRect(0, 0, 16, 16);
        // The count is 2 in every round, which also shows that each flush empties the groups.
        EXPECT_EQ(ctx().getMesh()->getCurrentGroupPos(), 2);
        flush();
        SCOPED_TRACE(c.repeat);
        expectPixel(1, 2, imagePixel(1, 2));
        // The pattern is 4 x 4, so x 5 is column 1 of the second tile and y 6 is row 2; (13, 14)
        // is the same image pixel three tiles along both axes.
        expectPixel(5, 2, c.coversX ? imagePixel(1, 2) : kBlack);
        expectPixel(1, 6, c.coversY ? imagePixel(1, 2) : kBlack);
        expectPixel(13, 14, c.coversX && c.coversY ? imagePixel(1, 2) : kBlack);
    }
}

TEST_F(Html5ContextGlTest, PatternFillsOfAMissingImageOrAnUnknownKind) {
    omsa_test::LogCapture log;
    ctx().setFillStyle(9, 0, 0, 0, 4, 4);
    ctx().fillRect(0, 0, 4, 4);
    EXPECT_EQ(log.count("JCHtml5Context::fillRect 图片没有下载成功就开始使用"), 1);
    // Written straight into the state to reach the branch for an unknown kind. Like the missing
    // image, it logs one line and adds no vertices.
    ctx().state()->m_nFillStyleType = 5;
    ctx().fillRect(0, 0, 4, 4);
    EXPECT_EQ(log.count("JCHtml5Context::fillRect can't support fillStyle =5"), 1);
    EXPECT_EQ(ctx().getMesh()->getVertexNum(), 0);
}

// clearRect clears the whole bound framebuffer at once, whatever the rectangle; a memory
// canvas clears nothing.
TEST_F(Html5ContextGlTest, ClearRectClearsTheWholeFramebufferAtOnce) {
    // Red makes a clear visible as black. The probe at (10, 10) lies outside the 4 x 4 rectangle,
    // and no flush comes between the call and the probe.
    clear(1, 0, 0, 1);
    // No type is set here, so the canvas keeps the memory type it starts with. It has to be
    // checked before the main canvas clears the red away.
    JCHtml5Render memory(2, &m_kResManager, &m_kImages, &m_kPrograms, nullptr, nullptr, nullptr);
    memory.setCanvasSize(kSide, kSide);
    memory.getContext()->clearRect(0, 0, 4, 4);
    expectPixel(10, 10, rgba(255, 0, 0, 255));
    ctx().clearRect(0, 0, 4, 4);
    expectPixel(10, 10, kBlack);
}

TEST_F(Html5ContextGlTest, TheFlushPlacesTheViewportAndLeavesScissorAndStencilOff) {
    // Both tests are switched on first so that finding them off afterwards proves the flush did
    // it.
    glEnable(GL_SCISSOR_TEST);
    glEnable(GL_STENCIL_TEST);
    ctx().setScreenScaleInfo(0.5f, 0.5f, 4, 2);
    ctx().setFillStyle(0xFFFFFFFFu);
    ctx().fillRect(0, 0, 16, 16);
    flush();
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    const uint32_t white = rgba(255, 255, 255, 255);
    // An 8 x 8 viewport at x 4, 2 pixels below the top.
    expectPixel(4, 2, white);
    expectPixel(11, 9, white);
    // One pixel outside each edge: the viewport covers x 4 to 11 and y 2 to 9.
    expectPixel(3, 2, kBlack);
    expectPixel(4, 1, kBlack);
    expectPixel(12, 9, kBlack);
    expectPixel(11, 10, kBlack);
    EXPECT_EQ(ctx().getMesh()->getVertexNum(), 0);
    EXPECT_EQ(ctx().getMaterialsUsed(), 0);
    // The flush moved the viewport, so the full drawable is set again.
    glViewport(0, 0, kSide, kSide);
}

TEST_F(Html5ContextGlTest, AfterRenderCallbacksRunOnceAfterTheNextFlush) {
    int runs = 0;
    // The mesh is empty here, so callbacks run even when a flush has nothing to draw. The first
    // flush also drops the callback, or the second would raise the count to 2.
    ctx().addAfterRenderCallback([&] { ++runs; });
    flush();
    flush();
    EXPECT_EQ(runs, 1);
}

TEST_F(Html5ContextGlTest, RecordsThroughTheDispatcherDrawTheSame) {
    const int id = addImage(4, 4);
    CmdRecords records;
    records.cmd(JCHtml5Cmd::globalAlpha).f(1.f);
    records.cmd(JCHtml5Cmd::translate).f(2.f).f(2.f);
    records.cmd(JCHtml5Cmd::drawImage3).i(id).f(0.f).f(0.f);
    records.cmd(JCHtml5Cmd::fillStyle).u(0xFF00FF00u);  // green
    records.cmd(JCHtml5Cmd::fillRect).fs({8.f, 8.f, 2.f, 2.f});
    // The loop below ends only because each dispatch moves the read position on through the
    // stream.
    omsa::JCMemClass& stream = records.stream();
    while (stream.m_nReadPos < stream.m_nDataSize) m_pCanvas->dispatchRenderCmd(stream, 1);
    flush();
    // The recorded translation by (2, 2) applies to both draws: the image covers 2 to 5 on each
    // axis, and the fill recorded at 8 covers 10 to 11, leaving 12 black.
    expectPixel(2, 2, imagePixel(0, 0));
    expectPixel(5, 5, imagePixel(3, 3));
    expectPixel(10, 10, rgba(0, 255, 0, 255));
    expectPixel(12, 12, kBlack);
}

}  // namespace OMSA_UNITY_ID
}  // namespace omsa_test
