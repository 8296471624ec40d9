// The renderer's frame on a real GL context: a frame clears the drawable, a frame that
// is not drawn leaves it alone; getting ready for the first frame draws nothing.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <memory>

#include <string>

#include "common/fileSystem/JCIosFileSource.h"
#include "oskit/GlView.h"
#include "render/JCBrennRender.h"
#include "render/gpu/JC2DShaderManager.h"
#include "render/gpu/JCGpuProgram.h"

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

// With the built-in programs' files, onGLReady builds the colour and image programs and
// draws with them once, so that the driver's code for them is ready: that draw changes no
// pixel and leaves nothing bound.
TEST(JCBrennRenderGl, ReadyingTheFirstFrameLeavesTheDrawableAndTheBindingsAlone) {
    std::string error;
    auto view = oskit::GlView::create({.width = 32, .height = 16}, &error);
    ASSERT_NE(view, nullptr) << error;
    view->bindDrawable();
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    omsa::JCIosFileSource assets(OMSA_SOURCE_DIR "/examples/hello");
    omsa::JCBrennRender render;
    render.setAssetRes(&assets);
    render.onGLReady();
    for (int slot : {0, 1}) {
        omsa::JCGpuProgram* program = render.get2DShaderManager()->getProgram(slot);
        ASSERT_NE(program, nullptr);
        EXPECT_NE(program->getGpuProgram(), 0u) << slot;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(allPixels(view->snapshotRGBA(), 255, 0, 0, 255));
    GLint program = -1, arrayBuffer = -1, texture = -1, srcAlpha = 0, dstAlpha = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &srcAlpha);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &dstAlpha);
    EXPECT_EQ(program, 0);
    EXPECT_EQ(arrayBuffer, 0);
    EXPECT_EQ(texture, 0);
    EXPECT_EQ(srcAlpha, GL_ONE);
    EXPECT_EQ(dstAlpha, GL_ONE_MINUS_SRC_ALPHA);
    for (GLuint attribute = 0; attribute < 4; ++attribute) {
        GLint enabled = 1;
        glGetVertexAttribiv(attribute, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        EXPECT_EQ(enabled, 0) << attribute;
    }
}

}  // namespace OMSA_UNITY_ID
