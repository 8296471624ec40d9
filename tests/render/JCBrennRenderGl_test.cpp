// The renderer's frame on a real GL context: a frame clears the drawable, a frame that
// is not drawn leaves it alone.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <memory>

#include <string>

#include "oskit/GlView.h"
#include "render/JCBrennRender.h"

namespace OMSA_UNITY_ID {

bool allPixels(const std::vector<uint8_t>& rgba, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    for (size_t i = 0; i < rgba.size(); i += 4)
        if (rgba[i] != r || rgba[i + 1] != g || rgba[i + 2] != b || rgba[i + 3] != a) return false;
    return true;
}

TEST(JCBrennRenderGl, FrameClearsToOpaqueBlackAndAnUndrawnFrameKeepsThePicture) {
    std::string error;
    auto view = oskit::GlView::create({.width = 32, .height = 16}, &error);
    ASSERT_NE(view, nullptr) << error;
    omsa::JCBrennRender render;
    render.onGLReady();
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &src);
    glGetIntegerv(GL_BLEND_DST_RGB, &dst);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(src, GL_ONE);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);

    bool drawn = false;
    view->setDrawHandler([&] { drawn = render.renderFrame(0, false); });
    view->bindDrawable();
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    // Nothing handed over: the frame is not drawn and the red picture stays.
    view->display();
    EXPECT_FALSE(drawn);
    EXPECT_TRUE(allPixels(view->snapshotRGBA(), 255, 0, 0, 255));

    std::unique_ptr<omsa::JCMemClass> none;
    int groups = 0, vertices = 0, nodes = 0;
    render.setRenderData(none, groups, vertices, nodes);
    view->display();
    EXPECT_TRUE(drawn);
    EXPECT_TRUE(allPixels(view->snapshotRGBA(), 0, 0, 0, 255));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace OMSA_UNITY_ID
