// brenn.captureScreen on a whole engine over a real GL view: the script's callback gets
// the view's pixels, top row first and alpha premultiplied, with the view's width and
// height.
#include <GLES2/gl2.h>

#include <gtest/gtest.h>

#include <string>

#include "EngineFixture.h"

namespace OMSA_UNITY_ID {

class CaptureScreenTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(startEngineWithGLView("brenn", 64, 48));
    }
};

TEST_F(CaptureScreenTest, TheCallbackGetsTheViewsPixelsTopRowFirst) {
    // The bundle hands over no frames, so nothing draws over this: blue everywhere, a red
    // band over the top 8 rows and a half-transparent white one over the bottom 8.
    onMain([this] {
        m_pView->makeCurrent();
        m_pView->bindDrawable();
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.f, 0.f, 1.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, m_pView->drawableHeight() - 8, m_pView->drawableWidth(), 8);
        glClearColor(1.f, 0.f, 0.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT);
        glScissor(0, 0, m_pView->drawableWidth(), 8);
        glClearColor(1.f, 1.f, 1.f, .5f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        glFinish();
    });
    const int w = m_pView->drawableWidth();
    const int h = m_pView->drawableHeight();
    eval("brenn.captureScreen(function (buf, w, h) { var px = new Uint8Array(buf); window.cap = [buf.byteLength, w, h, "
         "this === brenn, Array.from(px.subarray(0, 4)).join(' '), "
         "Array.from(px.subarray(buf.byteLength - 4)).join(' ')].join(); })");
    ASSERT_TRUE(evalUntil("window.cap !== undefined"));
    EXPECT_EQ(eval("window.cap"), std::to_string(w * h * 4) + "," + std::to_string(w) + "," + std::to_string(h) +
                                      ",true,255 0 0 255,128 128 128 128");
}

}  // namespace OMSA_UNITY_ID
