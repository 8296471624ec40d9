#pragma once
// A GL context for render-resource tests: a small surfaceless view made current on the
// test thread, the capability bits cleared so storage follows the power-of-two rule (as
// on an OpenGL ES 2 device; Mesa always grants ES 3), and helpers to make bitmaps and
// read texture storage back through a framebuffer. The tear-down checks that the test
// left no GL error and deleted every texture it named with watch().
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "oskit/GlView.h"
#include "render/codecs/BitmapData.h"
#include "render/gpu/JCRenderer.h"

namespace omsa_test {

// An opaque black pixel as snapshotRGBA gives it (bytes R, G, B, A in memory).
constexpr uint32_t kBlack = 0xFF000000u;

// Pixels owned by the test, described by a BitmapData that points into them.
struct TestBitmap {
    // A pattern that tells every pixel of up to 256 x 256 apart; opaque, so that the
    // premultiplied upload leaves it as it is. R in the low byte, A in the high one.
    static uint32_t patternAt(int x, int y) {
        const uint32_t r = static_cast<uint32_t>(x) & 255, g = static_cast<uint32_t>(y) & 255;
        const uint32_t b = static_cast<uint32_t>(x * 7 + y * 13) & 255;
        return r | g << 8 | b << 16 | 0xFF000000u;
    }

    // The pattern as from (from, from): bitmaps made with different starts differ in
    // every pixel.
    TestBitmap(int w, int h, int from = 0) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 4) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) set(x, y, patternAt(from + x, from + y));
        bitmap.m_nWidth = w;
        bitmap.m_nHeight = h;
        bitmap.m_fTextureWidth = static_cast<float>(w);
        bitmap.m_fTextureHeight = static_cast<float>(h);
        bitmap.m_pImageData = reinterpret_cast<char*>(pixels.data());
    }
    TestBitmap(const TestBitmap&) = delete;
    TestBitmap& operator=(const TestBitmap&) = delete;

    void set(int x, int y, uint32_t rgba) {
        uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
        for (int k = 0; k < 4; ++k) p[k] = static_cast<uint8_t>(rgba >> (8 * k));
    }
    uint32_t at(int x, int y) const {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
        return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
    }
    omsa::BitmapData* get() { return &bitmap; }

    int width;
    int height;
    std::vector<uint8_t> pixels;
    omsa::BitmapData bitmap;
};

class GlResourceTest : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        m_pView = oskit::GlView::create({.width = 16, .height = 16}, &error);
        ASSERT_NE(m_pView, nullptr) << error;
        m_pView->bindDrawable();
        m_nSavedCaps = omsa::JCRenderer::s_nGLCaps.load();
        omsa::JCRenderer::s_nGLCaps = 0;
    }

    void TearDown() override {
        if (m_pView) {
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
            for (GLuint name : m_vWatched) EXPECT_FALSE(glIsTexture(name)) << "texture " << name << " left";
        }
        omsa::JCRenderer::s_nGLCaps = m_nSavedCaps;
        m_pView.reset();
    }

    // A texture the tear-down checks was deleted.
    GLuint watch(GLuint name) {
        if (name != 0) m_vWatched.push_back(name);
        return name;
    }

    static GLint boundFramebuffer() {
        GLint name = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &name);
        return name;
    }

    // The w x h block at (x, y) of a texture's storage, row by row from storage row y,
    // each pixel as in TestBitmap::at.
    static std::vector<uint32_t> readTexture(GLuint texture, int x, int y, int w, int h) {
        std::vector<uint32_t> out(static_cast<size_t>(w) * h);
        const GLint previous = boundFramebuffer();
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        glDeleteFramebuffers(1, &fbo);
        return out;
    }
    static uint32_t texel(GLuint texture, int x, int y) { return readTexture(texture, x, y, 1, 1)[0]; }

    std::unique_ptr<oskit::GlView> m_pView;
    int m_nSavedCaps = 0;
    std::vector<GLuint> m_vWatched;
};

}  // namespace omsa_test
