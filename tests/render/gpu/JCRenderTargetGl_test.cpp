// Render targets on a real GL context: storage and viewport, what read-back returns,
// what the target restores to after losing its storage, and a framebuffer that cannot
// be completed.
#include "render/gpu/JCRenderTarget.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "render/gl/GlResourceFixture.h"
#include "render/gpu/JCResManager.h"
#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

using omsa::JCRenderTarget;
using omsa::JCResManager;
using omsa::JCResStateDispatcher;

class JCRenderTargetGl : public omsa_test::GlResourceTest {
protected:
    static std::vector<GLint> viewport() {
        std::vector<GLint> v(4);
        glGetIntegerv(GL_VIEWPORT, v.data());
        return v;
    }
    static GLint pixelStore(GLenum which) {
        GLint v = 0;
        glGetIntegerv(which, &v);
        return v;
    }
    // Fills GL rows [y, y + h) of the bound framebuffer with one colour.
    static void fillRows(int y, int h, float r, float g, float b, float a) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, y, 4096, h);
        glClearColor(r, g, b, a);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
    static bool allZero(const std::vector<uint8_t>& bytes) {
        for (uint8_t b : bytes)
            if (b != 0) return false;
        return true;
    }

    JCResManager m_kManager{0};
};

TEST_F(JCRenderTargetGl, DrawsIntoTheTopOfItsStorageAndReadsBackBottomRowFirst) {
    JCRenderTarget target(&m_kManager, 300, 100, GL_RGBA, GL_UNSIGNED_BYTE);
    EXPECT_EQ(target.getTextureWidth(), 512.f);
    EXPECT_EQ(target.getTextureHeight(), 128.f);
    EXPECT_EQ(target.m_nType, omsa::TEXTURE_TYPE_RENDERTARGET);

    const GLint screen = boundFramebuffer();
    glViewport(1, 2, 3, 4);
    EXPECT_TRUE(target.beginSampler());
    watch(target.getGpuTexture());
    EXPECT_EQ(m_kManager.getUsedSize(), 512u * 128 * 4);
    EXPECT_EQ(boundFramebuffer(), static_cast<GLint>(target.getFramebuffer()));
    EXPECT_EQ(viewport(), (std::vector<GLint>{0, 28, 300, 100}));
    fillRows(28, 1, 1, 0, 0, 1);  // the first row of the drawable area
    target.endSampler();
    EXPECT_EQ(boundFramebuffer(), screen);
    EXPECT_EQ(viewport(), (std::vector<GLint>{1, 2, 3, 4}));

    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<uint8_t> pixels(300 * 100 * 4, 0x55);
    target.getPixels(pixels.data(), 0, 0, 300, 100);
    EXPECT_EQ(pixelStore(GL_PACK_ALIGNMENT), 1);
    EXPECT_EQ(pixelStore(GL_UNPACK_ALIGNMENT), 4);
    EXPECT_EQ(boundFramebuffer(), screen);
    for (int x = 0; x < 300; ++x) {
        const uint8_t* p = &pixels[x * 4];
        ASSERT_TRUE(p[0] == 255 && p[1] == 0 && p[2] == 0 && p[3] == 255) << x;
    }
    EXPECT_TRUE(allZero(std::vector<uint8_t>(pixels.begin() + 300 * 4, pixels.end())));

    // Odd sizes read without padding between rows.
    std::vector<uint8_t> corner(3 * 2 * 4);
    target.getPixels(corner.data(), 1, 0, 3, 2);
    EXPECT_EQ(corner[0], 255);
    EXPECT_EQ(corner[3 * 4], 0);
}

TEST_F(JCRenderTargetGl, ItComesBackClearedAfterLosingItsStorage) {
    JCRenderTarget target(&m_kManager, 300, 100, GL_RGBA, GL_UNSIGNED_BYTE);
    std::vector<uint8_t> pixels(300 * 100 * 4);
    // Never drawn into: nothing to read but transparent black.
    std::fill(pixels.begin(), pixels.end(), 0x55);
    target.getPixels(pixels.data(), 0, 0, 300, 100);
    EXPECT_TRUE(allZero(pixels));

    target.beginSampler();
    watch(target.getGpuTexture());
    fillRows(0, 128, 0, 1, 0, 1);
    target.endSampler();
    target.getPixels(pixels.data(), 0, 0, 300, 100);
    EXPECT_EQ(pixels[1], 255);

    // The renderer's loss of GL resources: texture and framebuffer go.
    const GLuint framebuffer = target.getFramebuffer();
    m_kManager.freeAll();
    EXPECT_EQ(target.getGpuTexture(), 0u);
    EXPECT_EQ(target.getFramebuffer(), 0u);
    EXPECT_FALSE(glIsFramebuffer(framebuffer));
    EXPECT_EQ(target.getState(), JCResStateDispatcher::STATE_FREED);
    EXPECT_EQ(m_kManager.getUsedSize(), 0u);
    std::fill(pixels.begin(), pixels.end(), 0x55);
    target.getPixels(pixels.data(), 0, 0, 300, 100);
    EXPECT_TRUE(allZero(pixels));

    // Used again, it is rebuilt empty.
    target.beginSampler();
    watch(target.getGpuTexture());
    target.endSampler();
    EXPECT_EQ(target.getState(), JCResStateDispatcher::STATE_READY);
    EXPECT_EQ(m_kManager.getUsedSize(), 512u * 128 * 4);
    std::fill(pixels.begin(), pixels.end(), 0x55);
    target.getPixels(pixels.data(), 0, 0, 300, 100);
    EXPECT_TRUE(allZero(pixels));
    EXPECT_FALSE(target.mergeBitmapDataToTexture(nullptr, omsa::BOARDER_TYPE_NO, 0, 0));
}

TEST_F(JCRenderTargetGl, AnIncompleteFramebufferFailsEveryTimeAndIsLoggedOnce) {
    // Luminance cannot be drawn into.
    JCRenderTarget target(&m_kManager, 300, 100, GL_LUMINANCE, GL_UNSIGNED_BYTE);
    const GLint screen = boundFramebuffer();
    omsa_test::LogCapture capture;
    EXPECT_EQ(target.enable(), 0);
    EXPECT_EQ(boundFramebuffer(), screen);
    EXPECT_EQ(capture.count("JCRenderTarget::restoreRes failed! "), 1u) << capture.text();
    EXPECT_EQ(capture.count(" 512 128 300 100"), 1u) << capture.text();
    EXPECT_TRUE(target.m_bNeedRestore);
    // Tried again from the start, not taken for ready, on every frame; the line is
    // written at most once a second, also when every frame makes a new target that fails
    // (a canvas made or resized anew).
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < 20; ++frame) {
        EXPECT_EQ(target.enable(), 0);
        JCRenderTarget another(&m_kManager, 200 + frame, 100, GL_LUMINANCE, GL_UNSIGNED_BYTE);
        EXPECT_EQ(another.enable(), 0);
    }
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    EXPECT_LE(capture.count("JCRenderTarget::restoreRes failed! "), 2u + static_cast<size_t>(seconds.count()))
        << capture.text();
    EXPECT_EQ(target.getGpuTexture(), 0u);
}

}  // namespace OMSA_UNITY_ID
