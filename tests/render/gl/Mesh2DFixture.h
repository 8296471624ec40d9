#pragma once
// Drawing through the 2D mesh on a real GL context: the built-in 2D programs read from
// the sample bundle's shader files, a canvas value block with its table (the canvas
// size, "mmat", "g_WorldMat", the effect uniforms and "g_Alpha", at the canvas's
// offsets), and a 16 x 16 framebuffer cleared to a known colour. Pixels are addressed as
// the canvas sees them: (0, 0) is the top-left pixel.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "GlResourceFixture.h"
#include "render/gpu/JCBrennMesh2D.h"
#include "render/gpu/JCMaterial.h"
#include "render/gpu/JCNamedData.h"
#include "render/gpu/JC2DShaderManager.h"
#include "render/gpu/JCGpuProgram.h"
#include "render/gpu/JCResManager.h"
#include "render/gpu/JCTexture.h"
#include "support/SamplePrograms.h"

namespace omsa_test {

// The canvas's value block: offsets in bytes, as the canvas lays it out.
struct CanvasBlock {
    static constexpr int kDevInfo = 0, kMmat = 8, kWorldMat = 72, kColor = 136, kBlurOff = 152, kBlurInfo = 168,
                         kColorMat = 184, kColorAlpha = 248, kAlpha = 264, kSize = 296;

    CanvasBlock(float width, float height) {
        table.add("g_DevInfo", kDevInfo, 11, 1, 0)
            .add("size", kDevInfo, 9, 1, 0)
            .add("mmat", kMmat, 14, 1, 0)
            .add("g_WorldMat", kWorldMat, 14, 1, 0)
            .add("u_color", kColor, 11, 1, 0)
            .add("u_blur_off", kBlurOff, 11, 1, 0)
            .add("u_blurInfo", kBlurInfo, 11, 1, 0)
            .add("g_colorMat", kColorMat, 14, 1, 0)
            .add("g_colorAlpha", kColorAlpha, 11, 1, 0)
            .add("g_Alpha", kAlpha, 7, 1, 0);
        std::memset(bytes, 0, sizeof bytes);
        const float size[2] = {width, height};
        std::memcpy(bytes + kDevInfo, size, sizeof size);
        setMatrix(kMmat, identity());
        setMatrix(kWorldMat, identity());
        const float one = 1.f;
        std::memcpy(bytes + kAlpha, &one, sizeof one);
    }

    static std::vector<float> identity() {
        std::vector<float> m(16, 0.f);
        m[0] = m[5] = m[10] = m[15] = 1.f;
        return m;
    }
    // A move by (x, y), column by column as GL reads it.
    static std::vector<float> translation(float x, float y) {
        std::vector<float> m = identity();
        m[12] = x;
        m[13] = y;
        return m;
    }
    void setMatrix(int at, const std::vector<float>& m) { std::memcpy(bytes + at, m.data(), 64); }
    std::vector<float> matrix(int at) const {
        std::vector<float> m(16);
        std::memcpy(m.data(), bytes + at, 64);
        return m;
    }
    void setFloats(int at, std::initializer_list<float> values) {
        int i = 0;
        for (float v : values) std::memcpy(bytes + at + 4 * i++, &v, 4);
    }

    omsa::JCNamedData table;
    alignas(16) char bytes[kSize];
};

class Mesh2DTest : public GlResourceTest {
protected:
    static constexpr int kSide = 16;

    void SetUp() override {
        GlResourceTest::SetUp();
        if (HasFatalFailure()) return;
        m_kMesh.setNamedData(omsa::JCMaterial().getNamedData(), &m_kCanvas.table);
        const char* missing = loadSamplePrograms(m_kPrograms);
        ASSERT_EQ(missing, nullptr) << missing;
        glEnable(GL_BLEND);
        clear(0, 0, 0, 0);
    }

    void TearDown() override {
        // The GL objects go while the context is still there.
        m_kMesh.freeGLResource();
        for (int slot = 0; slot < omsa::JC2DShaderManager::kSlotCount; ++slot) m_kPrograms.deleteProgram(slot);
        m_vTextures.clear();
        GlResourceTest::TearDown();
    }

    void clear(float r, float g, float b, float a) {
        m_pView->bindDrawable();
        glClearColor(r, g, b, a);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // The canvas pixel (x, y) as R | G << 8 | B << 16 | A << 24.
    static uint32_t pixel(int x, int y) {
        uint8_t p[4] = {};
        glReadPixels(x, kSide - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
    }
    static uint32_t rgba(int r, int g, int b, int a) {
        return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16 |
               static_cast<uint32_t>(a) << 24;
    }
    // Whether two colours differ by at most tolerance in each channel.
    static bool near(uint32_t a, uint32_t b, int tolerance = 1) {
        for (int k = 0; k < 4; ++k) {
            const int d = static_cast<int>((a >> (8 * k)) & 255) - static_cast<int>((b >> (8 * k)) & 255);
            if (d > tolerance || d < -tolerance) return false;
        }
        return true;
    }
    static std::string hex(uint32_t c) {
        char text[16];
        std::snprintf(text, sizeof text, "%08x", c);
        return text;
    }

    // A layout-1 quad at (x, y) of size w x h, texture coordinates 0..1, colour rgba.
    static std::vector<float> quad(float x, float y, float w, float h, std::initializer_list<float> colour = {1, 1, 1, 1}) {
        const float corners[4][4] = {{x, y, 0, 0}, {x + w, y, 1, 0}, {x + w, y + h, 1, 1}, {x, y + h, 0, 1}};
        std::vector<float> v;
        for (const auto& c : corners) {
            v.insert(v.end(), c, c + 4);
            v.insert(v.end(), colour);
        }
        return v;
    }
    void pushQuad(omsa::JCMaterial* m, const std::vector<float>& v, bool force = false) {
        static const uint16_t kIndices[6] = {0, 1, 2, 2, 3, 0};
        m_kMesh.pushElements(1, m, 4, v.data(), 128, kIndices, 12, force);
    }

    // A w x h texture of one straight (not premultiplied) colour, uploaded.
    omsa::JCTexture* texture(uint32_t colour, int w = 2, int h = 2) {
        TestBitmap bitmap(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) bitmap.set(x, y, colour);
        auto t = std::make_unique<omsa::JCTexture>(&m_kResManager, omsa::TEXTURE_TYPE_IMAGE, w, h, GL_RGBA, nullptr);
        EXPECT_TRUE(t->mergeBitmapDataToTexture(bitmap.get(), omsa::BOARDER_TYPE_NO, 0, 0));
        watch(t->getGpuTexture());
        m_vTextures.push_back(std::move(t));
        return m_vTextures.back().get();
    }

    // A material drawing with the slot's program.
    omsa::JCMaterial* material(int slot) {
        m_vMaterials.push_back(std::make_unique<omsa::JCMaterial>());
        m_vMaterials.back()->setShaderProgram(m_kPrograms.getProgram(slot));
        return m_vMaterials.back().get();
    }

    static GLint binding(GLenum what) {
        GLint name = -1;
        glGetIntegerv(what, &name);
        return name;
    }

    omsa::JCResManager m_kResManager{0};
    CanvasBlock m_kCanvas{kSide, kSide};
    omsa::JCBrennMesh2D m_kMesh;
    omsa::JC2DShaderManager m_kPrograms;
    std::vector<std::unique_ptr<omsa::JCMaterial>> m_vMaterials;
    std::vector<std::unique_ptr<omsa::JCTexture>> m_vTextures;
};

}  // namespace omsa_test
