// The WebGL dispatcher and its GL layer on a real GL context: records as a script
// encodes them, played into the view's framebuffer, checked by the pixels and GL state
// they leave.
#include "render/webgl/JCWebGLRender.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render/codecs/BitmapData.h"
#include "render/gpu/JCDepthStencilDetach.h"
#include "render/text/JCFontManager.h"
#include "render/text/JCFreeTypeFontRender.h"
#include "render/images/JCImage.h"
#include "render/images/JCImageManager.h"
#include "render/text/JCTextMemoryCanvas.h"
#include "render/webgl/WebGLRenderingContext.h"
#include "render/gl/GlResourceFixture.h"
#include "support/CmdRecords.h"
#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

using omsa::JCWebGLRender;
using omsa::WebGLRenderingContext;
using omsa::JCWebGLCmd;
using omsa_test::CmdRecords;

constexpr const char* kVertex = "attribute vec2 a_pos; void main() { gl_Position = vec4(a_pos, 0.0, 1.0); }";
constexpr const char* kFragment =
    "precision mediump float; uniform vec4 u_color; void main() { gl_FragColor = u_color; }";
// The WebGL dispatcher's id; script ids and locations of the program the draw tests build.
constexpr int32_t kGl = 1;
constexpr int32_t kProgramID = 7, kVertexShaderID = 8, kFragmentShaderID = 9, kVertexBufferID = 2,
                  kIndexBufferID = 3;
constexpr int32_t kColorSlot = 50002, kPosSlot = 50001;

class JCWebGLRenderGl : public omsa_test::GlResourceTest {
protected:
    void SetUp() override {
        GlResourceTest::SetUp();
        if (!m_pView) return;
        m_pImages = std::make_unique<omsa::JCImageManager>();
        m_pLayer = std::make_unique<WebGLRenderingContext>();
        m_pWebGL = std::make_unique<JCWebGLRender>(1, m_pImages.get(), nullptr, m_pLayer.get());
    }

    void TearDown() override {
        m_pWebGL.reset();
        if (m_pLayer) m_pLayer->deleteAllGPURes();
        m_pLayer.reset();
        m_pImages.reset();
        GlResourceTest::TearDown();
    }

    void play(CmdRecords& records) { records.playTo(*m_pWebGL); }

    static uint32_t pixel(int x, int y) {
        uint8_t p[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
    }

    // The program of kVertex and kFragment, made current, u_color green, and a vertex
    // buffer holding one triangle over the whole view, bound as the array buffer.
    static void programAndTriangle(CmdRecords& r) {
        r.cmd(JCWebGLCmd::createShader).i(GL_VERTEX_SHADER).i(kVertexShaderID);
        r.cmd(JCWebGLCmd::shaderSource).i(kVertexShaderID).text(kVertex);
        r.cmd(JCWebGLCmd::compileShader).i(kVertexShaderID);
        r.cmd(JCWebGLCmd::createShader).i(GL_FRAGMENT_SHADER).i(kFragmentShaderID);
        r.cmd(JCWebGLCmd::shaderSource).i(kFragmentShaderID).text(kFragment);
        r.cmd(JCWebGLCmd::compileShader).i(kFragmentShaderID);
        r.cmd(JCWebGLCmd::createProgram).i(kProgramID);
        r.cmd(JCWebGLCmd::attachShader).i(kProgramID).i(kVertexShaderID);
        r.cmd(JCWebGLCmd::attachShader).i(kProgramID).i(kFragmentShaderID);
        r.cmd(JCWebGLCmd::linkProgram).i(kProgramID);
        r.cmd(JCWebGLCmd::useProgram).i(kProgramID);
        r.cmd(JCWebGLCmd::getUniformLocation).i(kProgramID).i(kColorSlot).text("u_color");
        r.cmd(JCWebGLCmd::getAttribLocation).i(kProgramID).i(kPosSlot).text("a_pos");
        r.cmd(JCWebGLCmd::uniform4f).i(kColorSlot).f(0.f).f(1.f).f(0.f).f(1.f);
        r.cmd(JCWebGLCmd::createBuffer).i(kVertexBufferID);
        r.cmd(JCWebGLCmd::bindBuffer).i(GL_ARRAY_BUFFER).i(kVertexBufferID);
        r.cmd(JCWebGLCmd::bufferData_vector).i(GL_ARRAY_BUFFER).i(GL_STATIC_DRAW).floats({-1.f, -1.f, 3.f, -1.f, -1.f, 3.f});
    }
    static void pointAttrib(CmdRecords& r) {
        r.cmd(JCWebGLCmd::vertexAttribPointer).i(kPosSlot).i(2).i(GL_FLOAT).bytes4(0, 0, 0, 0).i(8).i(0);
        r.cmd(JCWebGLCmd::enableVertexAttribArray).i(kPosSlot);
    }
    static void clearTo(CmdRecords& r, float red, float green, float blue) {
        r.cmd(JCWebGLCmd::clearColor).f(red).f(green).f(blue).f(1.f);
        r.cmd(JCWebGLCmd::clear).i(GL_COLOR_BUFFER_BIT);
    }
    static void indexBuffer(CmdRecords& r, int32_t indices) {
        const std::vector<uint16_t> idx = {0, 1, 2, 0};
        r.cmd(JCWebGLCmd::createBuffer).i(kIndexBufferID);
        r.cmd(JCWebGLCmd::bindBuffer).i(GL_ELEMENT_ARRAY_BUFFER).i(kIndexBufferID);
        r.cmd(JCWebGLCmd::bufferData_vector).i(GL_ELEMENT_ARRAY_BUFFER).i(GL_STATIC_DRAW).counted(idx.data(), indices * 2);
    }

    // An element buffer holding the given indices, of 1, 2 or 4 bytes each.
    template <class T>
    static void indices(CmdRecords& r, const std::vector<T>& values) {
        r.cmd(JCWebGLCmd::createBuffer).i(kIndexBufferID);
        r.cmd(JCWebGLCmd::bindBuffer).i(GL_ELEMENT_ARRAY_BUFFER).i(kIndexBufferID);
        r.cmd(JCWebGLCmd::bufferData_vector).i(GL_ELEMENT_ARRAY_BUFFER).i(GL_STATIC_DRAW).counted(
            values.data(), static_cast<int32_t>(values.size() * sizeof(T)));
    }

    std::unique_ptr<omsa::JCImageManager> m_pImages;
    std::unique_ptr<WebGLRenderingContext> m_pLayer;
    std::unique_ptr<JCWebGLRender> m_pWebGL;
};

using omsa_test::kBlack;
constexpr uint32_t kGreen = 0xFF00FF00u, kRed = 0xFF0000FFu;

TEST_F(JCWebGLRenderGl, ClearsWithTheRecordedColour) {
    CmdRecords r{kGl};
    clearTo(r, 0.2f, 0.4f, 0.6f);
    play(r);
    const uint32_t p = pixel(3, 3);
    EXPECT_NEAR(static_cast<int>(p & 255), 51, 1);
    EXPECT_NEAR(static_cast<int>(p >> 8 & 255), 102, 1);
    EXPECT_NEAR(static_cast<int>(p >> 16 & 255), 153, 1);
}

TEST_F(JCWebGLRenderGl, DrawsATriangleWithAUniformColourThroughMappedIdsAndSlots) {
    CmdRecords r{kGl};
    clearTo(r, 0.f, 0.f, 0.f);
    programAndTriangle(r);
    pointAttrib(r);
    r.cmd(JCWebGLCmd::drawArrays).i(GL_TRIANGLES).i(0).i(3);
    play(r);
    EXPECT_EQ(pixel(8, 8), kGreen);
    const GLuint program = m_pWebGL->getIDMap().getRealID(kProgramID);
    ASSERT_NE(program, omsa::JCIDGenerator::kNone);
    EXPECT_EQ(m_pWebGL->getLocationTable().getRealLocation(kColorSlot), glGetUniformLocation(program, "u_color"));
    EXPECT_EQ(m_pWebGL->getLocationTable().getRealLocation(kPosSlot), glGetAttribLocation(program, "a_pos"));
}

// Draws that would read outside their buffers (or client memory) are skipped with a
// line; the same program draws when the buffers hold what the draw needs.
TEST_F(JCWebGLRenderGl, DrawsStayInsideTheirBuffers) {
    struct Case {
        const char* name;
        std::function<void(CmdRecords&)> tail;
        uint32_t expected;
        const char* line;  // null: no skip line
    };
    const std::vector<Case> cases = {
        {"drawArrays in range", [](CmdRecords& r) { pointAttrib(r); r.cmd(JCWebGLCmd::drawArrays).i(GL_TRIANGLES).i(0).i(3); },
         kGreen, nullptr},
        {"drawArrays past the buffer",
         [](CmdRecords& r) { pointAttrib(r); r.cmd(JCWebGLCmd::drawArrays).i(GL_TRIANGLES).i(1).i(3); }, kBlack,
         "JCWebGLRender::drawArrays skipped"},
        {"pointer without an array buffer",
         [](CmdRecords& r) {
             r.cmd(JCWebGLCmd::bindBuffer).i(GL_ARRAY_BUFFER).i(0);
             pointAttrib(r);
             r.cmd(JCWebGLCmd::drawArrays).i(GL_TRIANGLES).i(0).i(3);
         },
         kBlack, "JCWebGLRender::vertexAttribPointer skipped"},
        {"drawElements in range",
         [](CmdRecords& r) {
             pointAttrib(r);
             indexBuffer(r, 3);
             r.cmd(JCWebGLCmd::drawElements).i(GL_TRIANGLES).i(3).i(GL_UNSIGNED_SHORT).i(0);
         },
         kGreen, nullptr},
        {"drawElements past the index buffer",
         [](CmdRecords& r) {
             pointAttrib(r);
             indexBuffer(r, 3);
             r.cmd(JCWebGLCmd::drawElements).i(GL_TRIANGLES).i(3).i(GL_UNSIGNED_SHORT).i(2);
         },
         kBlack, "JCWebGLRender::drawElements skipped"},
        // Every index must name a vertex the attribute buffers hold (3 here).
        {"drawElements of an index past the vertices",
         [](CmdRecords& r) {
             pointAttrib(r);
             indices<uint16_t>(r, {0, 1, 3});
             r.cmd(JCWebGLCmd::drawElements).i(GL_TRIANGLES).i(3).i(GL_UNSIGNED_SHORT).i(0);
         },
         kBlack, "JCWebGLRender::drawElements skipped: attribute"},
        {"drawElements of byte and int indices in range",
         [](CmdRecords& r) {
             pointAttrib(r);
             indices<uint8_t>(r, {0, 1, 2, 0});
             r.cmd(JCWebGLCmd::drawElements).i(GL_TRIANGLES).i(3).i(GL_UNSIGNED_BYTE).i(0);
             indices<uint32_t>(r, {0, 1, 2});
             r.cmd(JCWebGLCmd::drawElements).i(GL_TRIANGLES).i(3).i(GL_UNSIGNED_INT).i(0);
         },
         kGreen, nullptr},
        {"drawElements of a huge int index",
         [](CmdRecords& r) {
             pointAttrib(r);
             indices<uint32_t>(r, {0, 1, 0xFFFFFFFFu});
             r.cmd(JCWebGLCmd::drawElements).i(GL_TRIANGLES).i(3).i(GL_UNSIGNED_INT).i(0);
         },
         kBlack, "JCWebGLRender::drawElements skipped: attribute"},
        // The largest index of a range is cached; a change to the buffer's bytes must
        // not leave the old answer behind.
        {"drawElements after bufferSubData moved an index past the vertices",
         [](CmdRecords& r) {
             pointAttrib(r);
             indices<uint16_t>(r, {0, 1, 2});
             r.cmd(JCWebGLCmd::drawElements).i(GL_TRIANGLES).i(3).i(GL_UNSIGNED_SHORT).i(0);
             clearTo(r, 0.f, 0.f, 0.f);
             const uint16_t past = 7;
             r.cmd(JCWebGLCmd::bufferSubData).i(GL_ELEMENT_ARRAY_BUFFER).i(4).counted(&past, 2);
             r.cmd(JCWebGLCmd::drawElements).i(GL_TRIANGLES).i(3).i(GL_UNSIGNED_SHORT).i(0);
         },
         kBlack, "JCWebGLRender::drawElements skipped: attribute"},
        {"drawElements after unbinding the element buffer",
         [](CmdRecords& r) {
             pointAttrib(r);
             indexBuffer(r, 3);
             r.cmd(JCWebGLCmd::bindBuffer).i(GL_ELEMENT_ARRAY_BUFFER).i(0);
             r.cmd(JCWebGLCmd::bindBuffer).i(GL_ARRAY_BUFFER).i(kVertexBufferID);
             r.cmd(JCWebGLCmd::drawElements).i(GL_TRIANGLES).i(3).i(GL_UNSIGNED_SHORT).i(0);
         },
         kBlack, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_pWebGL = std::make_unique<JCWebGLRender>(1, m_pImages.get(), nullptr, m_pLayer.get());
        glDisableVertexAttribArray(0);
        omsa_test::LogCapture log;
        CmdRecords r{kGl};
        clearTo(r, 0.f, 0.f, 0.f);
        programAndTriangle(r);
        c.tail(r);
        play(r);
        EXPECT_EQ(pixel(8, 8), c.expected);
        if (c.line != nullptr) {
            EXPECT_TRUE(log.contains(c.line)) << log.text();
        } else {
            EXPECT_FALSE(log.contains("skipped")) << log.text();
        }
        m_pLayer->deleteAllGPURes();
    }
}

// Without a program in use a draw is refused, as WebGL refuses it: GL would otherwise
// be handed millions of vertices no attribute array bounds.
TEST_F(JCWebGLRenderGl, DrawsWithoutAProgramAreRefused) {
    omsa_test::LogCapture log;
    CmdRecords r{kGl};
    clearTo(r, 0.f, 0.f, 0.f);
    r.cmd(JCWebGLCmd::drawArrays).i(GL_POINTS).i(0).i(1 << 30);
    play(r);
    EXPECT_EQ(pixel(8, 8), kBlack);
    EXPECT_TRUE(log.contains("JCWebGLRender::drawArrays skipped: no program is in use")) << log.text();
    // The same draws in the next frames are skipped as well, with a line at most once a
    // second (the first counted from the one above).
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < 10; ++frame) {
        CmdRecords again{kGl};
        again.cmd(JCWebGLCmd::drawArrays).i(GL_POINTS).i(0).i(1 << 30);
        again.cmd(JCWebGLCmd::drawArrays).i(GL_POINTS).i(-1).i(1);
        play(again);
    }
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    EXPECT_LE(log.count("JCWebGLRender::drawArrays skipped"), 1u + static_cast<size_t>(seconds.count()))
        << log.text();
}

TEST_F(JCWebGLRenderGl, TextureWithoutSourceIsZeroFilled) {
    CmdRecords r{kGl};
    r.cmd(JCWebGLCmd::createTexture).i(3);
    r.cmd(JCWebGLCmd::bindTexture).i(GL_TEXTURE_2D).i(3);
    r.cmd(JCWebGLCmd::texImage2D_09).i(GL_TEXTURE_2D).i(0).i(GL_RGBA).i(256).i(256).i(0).i(GL_RGBA).i(GL_UNSIGNED_BYTE).i(0).i(0)
        .i(-1);
    play(r);
    const GLuint texture = m_pWebGL->getIDMap().getRealID(3);
    EXPECT_TRUE(m_pLayer->lastZeroFillUsedScratch());
    for (uint32_t v : readTexture(texture, 0, 0, 256, 256)) ASSERT_EQ(v, 0u);

    // Beyond the scratch block: a block of its own, sized as the upload reads it.
    CmdRecords big{kGl};
    big.cmd(JCWebGLCmd::texImage2D_09).i(GL_TEXTURE_2D).i(0).i(GL_RGBA).i(1025).i(1024).i(0).i(GL_RGBA).i(GL_UNSIGNED_BYTE).i(0)
        .i(0).i(-1);
    play(big);
    EXPECT_FALSE(m_pLayer->lastZeroFillUsedScratch());
    EXPECT_EQ(m_pLayer->lastZeroFillBytes(), 4198400u);

    // No size and no source: the command fails, its record is consumed and the next runs.
    omsa_test::LogCapture log;
    CmdRecords none{kGl};
    none.cmd(JCWebGLCmd::texImage2D_09).i(GL_TEXTURE_2D).i(0).i(GL_RGBA).i(0).i(0).i(0).i(GL_RGBA).i(GL_UNSIGNED_BYTE).i(0).i(0)
        .i(-1);
    clearTo(none, 1.f, 0.f, 0.f);
    play(none);
    EXPECT_EQ(log.count("JCWebGLRender::dispatchRenderCmd Fail to execute command : 26 "), 1u);
    EXPECT_EQ(pixel(1, 1), kRed);
}

TEST_F(JCWebGLRenderGl, FramebufferZeroIsTheViewsFramebufferAndItsViewportIsReplayed) {
    const GLuint view = static_cast<GLuint>(boundFramebuffer());
    ASSERT_NE(view, 0u) << "the view draws into a framebuffer object of its own";
    EXPECT_EQ(m_pWebGL->getDefaultFramebuffer(), view);
    const size_t before = m_pLayer->objectCount();
    CmdRecords r{kGl};
    r.cmd(JCWebGLCmd::createFramebuffer).i(0);  // id 0 creates nothing
    r.cmd(JCWebGLCmd::createTexture).i(5);
    r.cmd(JCWebGLCmd::bindTexture).i(GL_TEXTURE_2D).i(5);
    r.cmd(JCWebGLCmd::texImage2D_09).i(GL_TEXTURE_2D).i(0).i(GL_RGBA).i(16).i(16).i(0).i(GL_RGBA).i(GL_UNSIGNED_BYTE).i(0).i(0)
        .i(-1);
    r.cmd(JCWebGLCmd::viewport).u16(0, 0).u16(12, 10);
    r.cmd(JCWebGLCmd::createFramebuffer).i(4);
    r.cmd(JCWebGLCmd::bindFramebuffer).i(GL_FRAMEBUFFER).i(4);
    r.cmd(JCWebGLCmd::framebufferTexture2D).i(GL_FRAMEBUFFER).i(GL_COLOR_ATTACHMENT0).i(GL_TEXTURE_2D).i(5).i(0);
    r.cmd(JCWebGLCmd::viewport).u16(0, 0).u16(16, 16);  // on the script's framebuffer: not saved
    r.cmd(JCWebGLCmd::getParameter).i(36006).i(6);      // id 6 := the framebuffer bound now
    clearTo(r, 1.f, 0.f, 0.f);
    r.cmd(JCWebGLCmd::bindFramebuffer).i(GL_FRAMEBUFFER).i(0);
    play(r);
    EXPECT_EQ(m_pLayer->objectCount(), before + 2) << "one texture, one framebuffer";
    EXPECT_EQ(static_cast<GLuint>(boundFramebuffer()), view);
    EXPECT_EQ(texel(m_pWebGL->getIDMap().getRealID(5), 4, 4), kRed);
    const omsa::Rectangle& saved = m_pWebGL->getSavedViewport();
    EXPECT_EQ(saved.width, 12.f);
    EXPECT_EQ(saved.height, 10.f);

    CmdRecords again{kGl};
    again.cmd(JCWebGLCmd::bindFramebuffer).i(GL_FRAMEBUFFER).i(6);
    play(again);
    EXPECT_EQ(static_cast<GLuint>(boundFramebuffer()), m_pWebGL->getIDMap().getRealID(4));
    glBindFramebuffer(GL_FRAMEBUFFER, view);

    // The next frame starts with the viewport last set on the view's framebuffer.
    glViewport(0, 0, 1, 1);
    m_pWebGL->setIosViewport();
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 12);
    EXPECT_EQ(viewport[3], 10);
}

// Deleting the framebuffer bound binds framebuffer 0, the view's, as WebGL does: GL by
// itself would fall back to its own 0, which is not the view's, and the clear after it
// would reach no pixel of the view.
TEST_F(JCWebGLRenderGl, DeletingTheBoundFramebufferBindsTheViews) {
    const GLuint view = static_cast<GLuint>(boundFramebuffer());
    CmdRecords r{kGl};
    r.cmd(JCWebGLCmd::createFramebuffer).i(4).cmd(JCWebGLCmd::bindFramebuffer).i(GL_FRAMEBUFFER).i(4);
    r.cmd(JCWebGLCmd::deleteFramebuffer).i(4);
    clearTo(r, 1.f, 0.f, 0.f);
    play(r);
    EXPECT_EQ(static_cast<GLuint>(boundFramebuffer()), view);
    EXPECT_EQ(pixel(3, 3), kRed);
}

TEST_F(JCWebGLRenderGl, DeletingTwiceDeletesTheGLObjectOnce) {
    CmdRecords r{kGl};
    r.cmd(JCWebGLCmd::createTexture).i(2);
    r.cmd(JCWebGLCmd::deleteTexture).i(2);
    play(r);
    EXPECT_EQ(m_pWebGL->getIDMap().getRealID(2), omsa::JCIDGenerator::kNone);
    // GL hands the freed name out again; the second delete must not reach it.
    GLuint other = 0;
    glGenTextures(1, &other);
    glBindTexture(GL_TEXTURE_2D, other);
    CmdRecords twice{kGl};
    twice.cmd(JCWebGLCmd::deleteTexture).i(2);
    play(twice);
    EXPECT_TRUE(glIsTexture(other));
    glDeleteTextures(1, &other);
    EXPECT_EQ(m_pLayer->objectCount(), 0u);
}

TEST_F(JCWebGLRenderGl, VectorUniformCountsAreDividedByTheVectorSize) {
    const char* fragment =
        "precision mediump float; uniform vec2 u_v2[4]; uniform vec3 u_v3[3];"
        "void main() { gl_FragColor = vec4(u_v2[0], u_v2[3]) + vec4(u_v3[0] + u_v3[2], 1.0); }";
    CmdRecords r{kGl};
    r.cmd(JCWebGLCmd::createShader).i(GL_VERTEX_SHADER).i(1).cmd(JCWebGLCmd::shaderSource).i(1).text(kVertex)
        .cmd(JCWebGLCmd::compileShader).i(1);
    r.cmd(JCWebGLCmd::createShader).i(GL_FRAGMENT_SHADER).i(2).cmd(JCWebGLCmd::shaderSource).i(2).text(fragment)
        .cmd(JCWebGLCmd::compileShader).i(2);
    r.cmd(JCWebGLCmd::createProgram).i(3).cmd(JCWebGLCmd::attachShader).i(3).i(1)
        .cmd(JCWebGLCmd::attachShader).i(3).i(2).cmd(JCWebGLCmd::linkProgram).i(3);
    r.cmd(JCWebGLCmd::useProgram).i(3);
    r.cmd(JCWebGLCmd::getUniformLocation).i(3).i(50010).text("u_v2");
    r.cmd(JCWebGLCmd::getUniformLocation).i(3).i(50011).text("u_v3");
    r.cmd(JCWebGLCmd::uniform2fv).i(50010).floats({1, 2, 3, 4, 5, 6, 7, 8});  // 4 vec2
    r.cmd(JCWebGLCmd::uniform2fv).i(50010).floats({9, 9, 9, 9, 9, 9});        // 24 bytes: 3 vec2
    r.cmd(JCWebGLCmd::uniform3fv).i(50011).floats({1, 1, 1, 2, 2, 2, 3});     // 7 floats: 2 vec3
    play(r);
    const GLuint program = m_pWebGL->getIDMap().getRealID(3);
    GLfloat v[3] = {};
    glGetUniformfv(program, glGetUniformLocation(program, "u_v2[2]"), v);
    EXPECT_EQ(v[0], 9.f);
    glGetUniformfv(program, glGetUniformLocation(program, "u_v2[3]"), v);
    EXPECT_EQ(v[0], 7.f) << "the fourth vec2 keeps its value";
    glGetUniformfv(program, glGetUniformLocation(program, "u_v3[1]"), v);
    EXPECT_EQ(v[0], 2.f);
    glGetUniformfv(program, glGetUniformLocation(program, "u_v3[2]"), v);
    EXPECT_EQ(v[0], 0.f) << "the seventh float sets no third vec3";
}

// With the view's depth and stencil buffers kept off, a clear of them waits and plain
// draws leave them off; the first depth-tested draw on the view brings them back with
// that clear, so it passes where the clear left room and not where an earlier draw
// wrote nearer depth. A depth-tested draw into a framebuffer of the script's leaves
// them off.
TEST_F(JCWebGLRenderGl, ADepthTestedDrawOnTheViewBringsBackItsBuffersWithTheClearsTheyMissed) {
    omsa::JCDepthStencilDetach keeper;
    m_pLayer->setViewDepthStencil(&keeper);
    // Depth 0.25 over the view before the buffers go off.
    glClearDepthf(0.25f);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepthf(1.f);
    keeper.detach();
    ASSERT_TRUE(keeper.isDetached());

    CmdRecords r{kGl};
    programAndTriangle(r);
    pointAttrib(r);
    // Depth 1 on the left half only, then a plain draw.
    r.cmd(JCWebGLCmd::scissor).i(0).i(0).i(8).i(16).cmd(JCWebGLCmd::enable).i(GL_SCISSOR_TEST);
    r.cmd(JCWebGLCmd::clear).i(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    r.cmd(JCWebGLCmd::disable).i(GL_SCISSOR_TEST);
    r.cmd(JCWebGLCmd::drawArrays).i(GL_TRIANGLES).i(0).i(3);
    play(r);
    EXPECT_TRUE(keeper.isDetached()) << "a clear and a plain draw leave them off";

    // Into a texture of the script's, with the depth test on: they stay off.
    CmdRecords own{kGl};
    own.cmd(JCWebGLCmd::createTexture).i(5).cmd(JCWebGLCmd::bindTexture).i(GL_TEXTURE_2D).i(5);
    own.cmd(JCWebGLCmd::texImage2D_09).i(GL_TEXTURE_2D).i(0).i(GL_RGBA).i(16).i(16).i(0).i(GL_RGBA).i(GL_UNSIGNED_BYTE).i(0).i(0)
        .i(-1);
    own.cmd(JCWebGLCmd::createFramebuffer).i(4).cmd(JCWebGLCmd::bindFramebuffer).i(GL_FRAMEBUFFER).i(4);
    own.cmd(JCWebGLCmd::framebufferTexture2D).i(GL_FRAMEBUFFER).i(GL_COLOR_ATTACHMENT0).i(GL_TEXTURE_2D).i(5).i(0);
    own.cmd(JCWebGLCmd::enable).i(GL_DEPTH_TEST).cmd(JCWebGLCmd::depthFunc).i(GL_ALWAYS);
    own.cmd(JCWebGLCmd::drawArrays).i(GL_TRIANGLES).i(0).i(3);
    own.cmd(JCWebGLCmd::bindFramebuffer).i(GL_FRAMEBUFFER).i(0);
    play(own);
    EXPECT_TRUE(keeper.isDetached()) << "the script's framebuffer has no need of the view's";

    CmdRecords tested{kGl};
    tested.cmd(JCWebGLCmd::uniform4f).i(kColorSlot).f(1.f).f(0.f).f(0.f).f(1.f);
    tested.cmd(JCWebGLCmd::depthFunc).i(GL_LESS);
    tested.cmd(JCWebGLCmd::drawArrays).i(GL_TRIANGLES).i(0).i(3);
    play(tested);
    EXPECT_FALSE(keeper.isDetached());
    EXPECT_EQ(pixel(2, 8), kRed) << "depth 0.5 passes where the clear left 1";
    EXPECT_EQ(pixel(13, 8), kGreen) << "and fails where 0.25 was before the buffers went off";
    m_pLayer->releaseGLState();
    m_pLayer->setViewDepthStencil(nullptr);
}

// Each context finds GL as it left it, whatever ran between: another context's state
// never reaches it, and releasing GL (other drawing follows) or deleting the context
// holding it brings back the 2D renderer's baseline.
TEST_F(JCWebGLRenderGl, EachContextFindsItsOwnStateAndTheBaselineComesBackBetween) {
    auto enabled = [](GLenum cap) { return glIsEnabled(cap) == GL_TRUE; };
    auto integer = [](GLenum name) {
        GLint v[4] = {};
        glGetIntegerv(name, v);
        return std::vector<GLint>(v, v + 4);
    };
    CmdRecords a{kGl};
    a.cmd(JCWebGLCmd::enable).i(GL_DEPTH_TEST).cmd(JCWebGLCmd::enable).i(GL_SCISSOR_TEST)
        .cmd(JCWebGLCmd::disable).i(GL_BLEND);
    a.cmd(JCWebGLCmd::scissor).i(1).i(2).i(3).i(4);
    a.cmd(JCWebGLCmd::colorMask).bytes4(1, 0, 1, 0);
    a.cmd(JCWebGLCmd::pixelStorei).i(GL_UNPACK_ALIGNMENT).i(1);
    play(a);
    auto other = std::make_unique<JCWebGLRender>(2, m_pImages.get(), nullptr, m_pLayer.get());
    CmdRecords b{2};
    b.cmd(JCWebGLCmd::clearColor).f(0.f).f(0.f).f(0.f).f(0.f);
    b.playTo(*other);
    EXPECT_FALSE(enabled(GL_DEPTH_TEST));
    EXPECT_FALSE(enabled(GL_SCISSOR_TEST));
    EXPECT_TRUE(enabled(GL_BLEND));
    EXPECT_EQ(integer(GL_COLOR_WRITEMASK), (std::vector<GLint>{1, 1, 1, 1}));
    EXPECT_EQ(integer(GL_UNPACK_ALIGNMENT)[0], 4);

    CmdRecords again{kGl};
    again.cmd(JCWebGLCmd::clearColor).f(0.f).f(0.f).f(0.f).f(0.f);
    play(again);
    EXPECT_TRUE(enabled(GL_DEPTH_TEST));
    EXPECT_TRUE(enabled(GL_SCISSOR_TEST));
    EXPECT_FALSE(enabled(GL_BLEND));
    EXPECT_EQ(integer(GL_SCISSOR_BOX), (std::vector<GLint>{1, 2, 3, 4}));
    EXPECT_EQ(integer(GL_COLOR_WRITEMASK), (std::vector<GLint>{1, 0, 1, 0}));
    EXPECT_EQ(integer(GL_UNPACK_ALIGNMENT)[0], 1);

    m_pLayer->releaseGLState();
    EXPECT_EQ(m_pLayer->getGLStateHolder(), nullptr);
    EXPECT_FALSE(enabled(GL_DEPTH_TEST));
    EXPECT_TRUE(enabled(GL_BLEND));
    CmdRecords depth{2};
    depth.cmd(JCWebGLCmd::enable).i(GL_DEPTH_TEST);
    depth.playTo(*other);
    EXPECT_TRUE(enabled(GL_DEPTH_TEST));
    other.reset();
    EXPECT_EQ(m_pLayer->getGLStateHolder(), nullptr);
    EXPECT_FALSE(enabled(GL_DEPTH_TEST));
    m_pLayer->releaseGLState();
}

TEST_F(JCWebGLRenderGl, PixelStoreiPassesOnlyTheAlignments) {
    CmdRecords r{kGl};
    r.cmd(JCWebGLCmd::pixelStorei).i(37440).i(1);  // UNPACK_FLIP_Y_WEBGL
    r.cmd(JCWebGLCmd::pixelStorei).i(37441).i(1);  // UNPACK_PREMULTIPLY_ALPHA_WEBGL
    r.cmd(JCWebGLCmd::pixelStorei).i(GL_PACK_ALIGNMENT).i(2);
    play(r);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    GLint pack = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &pack);
    EXPECT_EQ(pack, 2);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
}

// Records that cannot be read end the buffer, with the line every stream's reader
// writes; unknown commands consume nothing.
TEST_F(JCWebGLRenderGl, RecordsThatCannotBeReadEndTheBuffer) {
    {
        omsa_test::LogCapture log;
        CmdRecords r{kGl};
        r.i(88).i(5);
        ASSERT_TRUE(m_pWebGL->dispatchRenderCmd(r.stream(), 1));
        EXPECT_EQ(r.stream().m_nReadPos, 0u);
        EXPECT_TRUE(log.contains(
            "JCWebGLRender::dispatchRenderCmd Wrong gl render command number!,cmd=88,lastCmd=0,numberRenderCmd=0"));
    }
    struct Case {
        const char* name;
        std::function<void(CmdRecords&)> record;
    };
    const std::vector<Case> cases = {
        {"negative count", [](CmdRecords& r) { r.malformed(JCWebGLCmd::shaderSource).i(1).i(-8).i(0).i(0); }},
        {"count past the end", [](CmdRecords& r) { r.malformed(JCWebGLCmd::uniform2fv).i(50000).i(64).f(1.f); }},
        {"negative bufferSubData count",
         [](CmdRecords& r) { r.malformed(JCWebGLCmd::bufferSubData).i(GL_ARRAY_BUFFER).i(0).i(-4); }},
        {"fixed part cut short", [](CmdRecords& r) { r.malformed(JCWebGLCmd::texImage2D_09).i(GL_TEXTURE_2D).i(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        omsa_test::LogCapture log;
        CmdRecords r{kGl};
        c.record(r);
        play(r);
        EXPECT_EQ(r.stream().m_nReadPos, r.stream().m_nDataSize);
        EXPECT_TRUE(log.contains("the rest of the buffer is dropped")) << log.text();
        EXPECT_TRUE(log.contains("JCWebGLRender::dispatchRenderCmd malformed WebGL command")) << log.text();
    }
    // getShaderInfoLog is the command word alone: the record after it is read in step.
    CmdRecords r{kGl};
    r.cmd(JCWebGLCmd::getShaderInfoLog);
    clearTo(r, 1.f, 0.f, 0.f);
    play(r);
    EXPECT_EQ(pixel(2, 2), kRed);
}

TEST_F(JCWebGLRenderGl, ImageUploadsTakeTheWholeImageAndNeverReadPastIt) {
    // A 4 x 2 image whose pixels are half transparent.
    auto* pixels = new char[4 * 2 * 4];
    for (int k = 0; k < 8; ++k) {
        const uint8_t rgba[4] = {200, 100, 50, 128};
        std::memcpy(pixels + k * 4, rgba, 4);
    }
    auto* image = new omsa::JCImage();
    image->setBitmapData(omsa::BitmapData(pixels, 4, 2));
    const int id = m_pImages->getImageID();
    ASSERT_TRUE(m_pImages->setImage(id, image));

    CmdRecords r{kGl};
    r.cmd(JCWebGLCmd::createTexture).i(1).cmd(JCWebGLCmd::bindTexture).i(GL_TEXTURE_2D).i(1);
    r.cmd(JCWebGLCmd::texImage2D_06).i(GL_TEXTURE_2D).i(0).i(GL_RGBA).i(GL_RGBA).i(GL_UNSIGNED_BYTE).i(1).i(0).i(id);
    play(r);
    const GLuint texture = m_pWebGL->getIDMap().getRealID(1);
    const uint32_t premultiplied = texel(texture, 3, 1);
    EXPECT_NEAR(static_cast<int>(premultiplied & 255), 100, 1);
    EXPECT_EQ(premultiplied >> 24, 128u);
    bool raw = false;
    image->readBitmapData([&](const omsa::BitmapData& b) { raw = static_cast<uint8_t>(b.m_pImageData[0]) == 200; });
    EXPECT_TRUE(raw) << "the image keeps its own pixels";

    struct Case {
        const char* name;
        std::function<void(CmdRecords&)> record;
        int cmd;
    };
    const std::vector<Case> cases = {
        {"a size other than the image's",
         [&](CmdRecords& w) {
             w.cmd(JCWebGLCmd::texImage2D_09).i(GL_TEXTURE_2D).i(0).i(GL_RGBA).i(8).i(8).i(0).i(GL_RGBA).i(GL_UNSIGNED_BYTE).i(0).i(0)
                 .i(id);
         },
         26},
        {"a type wider than the image's pixels",
         [&](CmdRecords& w) {
             w.cmd(JCWebGLCmd::texSubImage2D).i(GL_TEXTURE_2D).i(0).i(0).i(0).i(GL_RGBA).i(GL_FLOAT).i(0).i(0).i(id);
         },
         27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        omsa_test::LogCapture log;
        CmdRecords w{kGl};
        c.record(w);
        play(w);
        EXPECT_TRUE(log.contains("JCWebGLRender::texture upload refused")) << log.text();
        EXPECT_TRUE(log.contains("Fail to execute command : " + std::to_string(c.cmd) + " "));
    }
    EXPECT_EQ(texel(texture, 3, 1), premultiplied) << "a refused upload leaves the texture";
    glGetError();  // GL_FLOAT on an RGBA8 texture is an invalid operation we did not send
}

TEST_F(JCWebGLRenderGl, TextUploadsTakeTheTextsGlyphAtItsOwnSize) {
    omsa::JCFreeTypeFontRender fonts;
    ASSERT_TRUE(fonts.initDefaultFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    omsa::JCFontManager fontInfos;
    omsa::JCTextMemoryCanvas canvas;
    canvas.setFreeTypeFontRender(&fonts);
    canvas.setFontManager(&fontInfos);
    for (int k = 0; k < 2; ++k) {
        canvas.setFontInfo("16px Arial");
        canvas.setFillStyle("#ffffff");
        canvas.fillText("A", 0, 0);
        canvas.setTargetTextureID(1);
    }
    canvas.swapMemoryCanvasData();
    m_pWebGL = std::make_unique<JCWebGLRender>(1, m_pImages.get(), &canvas, m_pLayer.get());
    omsa_test::LogCapture log;
    CmdRecords r{kGl};
    r.cmd(JCWebGLCmd::createTexture).i(1).cmd(JCWebGLCmd::bindTexture).i(GL_TEXTURE_2D).i(1);
    r.cmd(JCWebGLCmd::texImage2D_06).i(GL_TEXTURE_2D).i(0).i(GL_RGBA).i(GL_RGBA).i(GL_UNSIGNED_BYTE).i(0).i(3).i(0);
    play(r);
    const omsa::BitmapData* glyph = canvas.getBitmapData();
    ASSERT_GT(glyph->m_nWidth, 0);
    const GLuint texture = m_pWebGL->getIDMap().getRealID(1);
    const std::vector<uint32_t> texels = readTexture(texture, 0, 0, glyph->m_nWidth, glyph->m_nHeight);
    EXPECT_EQ(std::memcmp(texels.data(), glyph->m_pImageData, texels.size() * 4), 0) << "the glyph, as drawn";
    EXPECT_FALSE(log.contains("Fail to execute")) << log.text();

    // The second unit, with a size the glyph does not have.
    CmdRecords wrong{kGl};
    wrong.cmd(JCWebGLCmd::texImage2D_09).i(GL_TEXTURE_2D).i(0).i(GL_RGBA).i(glyph->m_nWidth + 1).i(glyph->m_nHeight).i(0).i(GL_RGBA)
        .i(GL_UNSIGNED_BYTE).i(0).i(3).i(0);
    play(wrong);
    EXPECT_TRUE(log.contains("JCWebGLRender::texture upload refused")) << log.text();
    EXPECT_TRUE(log.contains("Fail to execute command : 26 "));
    m_pWebGL.reset();
    canvas.clearRenderThreadData();
}

// ---- Mistakes, as the script wrote them ----

// The script's numbers, far from the names GL gives a new context's objects, so that a
// line naming GL's would not pass.
constexpr int32_t kMistakeProgram = 41, kMistakeVertex = 42, kMistakeFragment = 43, kMistakeBuffer = 44;
constexpr int32_t kMistakeSlot = 50007;

// A shader of the script's number, type and source, compiled.
void compiledShader(CmdRecords& r, int32_t id, GLenum type, const char* source) {
    r.cmd(JCWebGLCmd::createShader).i(static_cast<int32_t>(type)).i(id);
    r.cmd(JCWebGLCmd::shaderSource).i(id).text(source);
    r.cmd(JCWebGLCmd::compileShader).i(id);
}
// The program of the two sources (a null one is not attached), linked.
void linkedProgram(CmdRecords& r, const char* vertex, const char* fragment) {
    r.cmd(JCWebGLCmd::createProgram).i(kMistakeProgram);
    if (vertex != nullptr) {
        compiledShader(r, kMistakeVertex, GL_VERTEX_SHADER, vertex);
        r.cmd(JCWebGLCmd::attachShader).i(kMistakeProgram).i(kMistakeVertex);
    }
    if (fragment != nullptr) {
        compiledShader(r, kMistakeFragment, GL_FRAGMENT_SHADER, fragment);
        r.cmd(JCWebGLCmd::attachShader).i(kMistakeProgram).i(kMistakeFragment);
    }
    r.cmd(JCWebGLCmd::linkProgram).i(kMistakeProgram);
}

// A program that cannot be linked is said with the script's numbers of the program and
// its shaders, and with the compiler's or the linker's reason.
TEST_F(JCWebGLRenderGl, AProgramThatCannotLinkIsSaidByTheScriptsNumbersWithTheReason) {
    const struct Case {
        const char* name;
        const char* vertex;
        const char* fragment;
        std::string line;  // how the line starts
        bool reason;       // a compiler's or linker's error follows
    } cases[] = {
        {"a shader that does not compile", kVertex, "precision mediump float; void main() { gl_FragColor = vec4(1.0) }",
         "JCWebGLRender::linkProgram skipped: shader 43 of program 41 did not compile: ", true},
        {"no vertex shader", nullptr, kFragment,
         "JCWebGLRender::linkProgram skipped: program 41 needs one vertex and one fragment shader; it has 0 vertex and "
         "1 fragment shaders",
         false},
        {"stages that do not match", kVertex,
         "precision mediump float; varying vec2 v_uv; void main() { gl_FragColor = vec4(v_uv, 0.0, 1.0); }",
         "JCWebGLRender::linkProgram: program 41 did not link: ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_pWebGL = std::make_unique<JCWebGLRender>(1, m_pImages.get(), nullptr, m_pLayer.get());
        omsa_test::LogCapture log;
        CmdRecords r{kGl};
        linkedProgram(r, c.vertex, c.fragment);
        play(r);
        std::vector<std::string> lines;
        for (const auto& line : log.lines()) {
            if (line.text.find("linkProgram") != std::string::npos) lines.push_back(line.text);
        }
        ASSERT_EQ(lines.size(), 1u) << log.text();
        EXPECT_EQ(lines[0].rfind(c.line, 0), 0u) << lines[0];
        if (c.reason) {
            EXPECT_NE(lines[0].find("error", c.line.size()), std::string::npos) << lines[0];
            EXPECT_EQ(lines[0].find('\n'), std::string::npos) << "one line: " << lines[0];
        }
        m_pLayer->deleteAllGPURes();
    }
}

// Draws and pointers outside their buffers name the buffer and the attribute by the
// script's numbers.
TEST_F(JCWebGLRenderGl, DrawsOutsideTheirBuffersNameTheScriptsBufferAndLocation) {
    omsa_test::LogCapture log;
    CmdRecords r{kGl};
    linkedProgram(r, kVertex, kFragment);
    r.cmd(JCWebGLCmd::useProgram).i(kMistakeProgram);
    r.cmd(JCWebGLCmd::getAttribLocation).i(kMistakeProgram).i(kMistakeSlot).text("a_pos");
    r.cmd(JCWebGLCmd::createBuffer).i(kMistakeBuffer);
    r.cmd(JCWebGLCmd::bindBuffer).i(GL_ARRAY_BUFFER).i(kMistakeBuffer);
    r.cmd(JCWebGLCmd::bufferData_vector).i(GL_ARRAY_BUFFER).i(GL_STATIC_DRAW).floats({0.f, 0.f});
    r.cmd(JCWebGLCmd::vertexAttribPointer).i(kMistakeSlot).i(2).i(GL_FLOAT).bytes4(0, 0, 0, 0).i(8).i(0);
    r.cmd(JCWebGLCmd::enableVertexAttribArray).i(kMistakeSlot);
    r.cmd(JCWebGLCmd::drawArrays).i(GL_TRIANGLES).i(0).i(3);
    r.cmd(JCWebGLCmd::vertexAttribPointer).i(kMistakeSlot).i(2).i(GL_FLOAT).bytes4(0, 0, 0, 0).i(8).i(64);
    play(r);
    EXPECT_TRUE(
        log.contains("JCWebGLRender::drawArrays skipped: attribute 50007 needs 24 bytes of buffer 44, which "
                     "has 8"))
        << log.text();
    EXPECT_TRUE(log.contains("JCWebGLRender::vertexAttribPointer skipped: offset 64 lies outside buffer 44"))
        << log.text();
}

struct UnknownEnums {
    const char* name;
    std::function<void(CmdRecords&)> records;
    std::vector<std::string> lines;  // each said exactly once
};

class WebGLUnknownEnums : public JCWebGLRenderGl, public testing::WithParamInterface<UnknownEnums> {};

// A call with an enum WebGL 1 does not know (OpenGL ES 3's, here) does nothing, as
// WebGL's INVALID_ENUM; the first such call of each command in a context is said, by the
// call's name, and the records after it are carried out.
TEST_P(WebGLUnknownEnums, DoNothingAndAreSaidOnceForEachCall) {
    omsa_test::LogCapture log;
    // Twice in a frame, and once more in the next.
    for (int frame = 0; frame < 2; ++frame) {
        CmdRecords r{kGl};
        GetParam().records(r);
        if (frame == 0) GetParam().records(r);
        clearTo(r, 1.f, 0.f, 0.f);
        play(r);
        EXPECT_EQ(pixel(2, 2), kRed);
    }
    for (const std::string& line : GetParam().lines) {
        EXPECT_EQ(log.count(line), 1u) << line << "\n" << log.text();
    }
    EXPECT_EQ(log.count("is no enum of WebGL 1"), GetParam().lines.size()) << log.text();
    EXPECT_FALSE(log.contains("Fail to execute")) << log.text();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "GL was given none of them";
}

INSTANTIATE_TEST_SUITE_P(
    Records, WebGLUnknownEnums,
    testing::Values(
        // Left on, it would throw away the clear after it.
        UnknownEnums{"a_cap",
                     [](CmdRecords& r) { r.cmd(JCWebGLCmd::enable).i(0x8C89 /* RASTERIZER_DISCARD */); },
                     {"JCWebGLRender::enable skipped: cap 0x8c89 is no enum of WebGL 1"}},
        UnknownEnums{
            "texture_formats_and_parameters",
            [](CmdRecords& r) {
                r.cmd(JCWebGLCmd::createTexture).i(45).cmd(JCWebGLCmd::bindTexture).i(GL_TEXTURE_2D).i(45);
                r.cmd(JCWebGLCmd::texImage2D_09)
                    .i(GL_TEXTURE_2D)
                    .i(0)
                    .i(0x8229 /* R8 */)
                    .i(4)
                    .i(4)
                    .i(0)
                    .i(0x1903 /* RED */)
                    .i(GL_UNSIGNED_BYTE)
                    .i(0)
                    .i(0)
                    .i(-1);
                r.cmd(JCWebGLCmd::texSubImage2D)
                    .i(GL_TEXTURE_2D)
                    .i(0)
                    .i(0)
                    .i(0)
                    .i(GL_RGBA)
                    .i(0x8368 /* UNSIGNED_INT_2_10_10_10_REV */)
                    .i(0)
                    .i(0)
                    .i(1);
                r.cmd(JCWebGLCmd::texParameteri).i(GL_TEXTURE_2D).i(GL_TEXTURE_WRAP_S).i(0x812D /* CLAMP_TO_BORDER */);
            },
            {"JCWebGLRender::texImage2D skipped: internalformat 0x8229 is no enum of WebGL 1",
             "JCWebGLRender::texSubImage2D skipped: type 0x8368 is no enum of WebGL 1",
             "JCWebGLRender::texParameteri skipped: param 0x812d is no enum of WebGL 1"}},
        UnknownEnums{"buffers_draws_and_blending",
                     [](CmdRecords& r) {
                         r.cmd(JCWebGLCmd::bindBuffer).i(0x8A11 /* UNIFORM_BUFFER */).i(0);
                         r.cmd(JCWebGLCmd::bufferData_size).i(GL_ARRAY_BUFFER).i(0x88E1 /* STREAM_READ */).i(16);
                         r.cmd(JCWebGLCmd::drawArrays).i(0x000A /* LINES_ADJACENCY */).i(0).i(3);
                         r.cmd(JCWebGLCmd::blendFunc).u16(GL_ONE, GL_SRC_ALPHA_SATURATE);
                     },
                     {"JCWebGLRender::bindBuffer skipped: target 0x8a11 is no enum of WebGL 1",
                      "JCWebGLRender::bufferData skipped: usage 0x88e1 is no enum of WebGL 1",
                      "JCWebGLRender::drawArrays skipped: mode 0xa is no enum of WebGL 1",
                      "JCWebGLRender::blendFunc skipped: dfactor 0x308 is no enum of WebGL 1"}}),
    [](const testing::TestParamInfo<UnknownEnums>& info) { return std::string(info.param.name); });

TEST_F(JCWebGLRenderGl, DeleteAllGPUResDeletesWhatEveryContextMade) {
    CmdRecords r{kGl};
    programAndTriangle(r);
    r.cmd(JCWebGLCmd::createTexture).i(4).cmd(JCWebGLCmd::createFramebuffer).i(5);
    play(r);
    const GLuint buffer = m_pWebGL->getIDMap().getRealID(kVertexBufferID);
    const GLuint program = m_pWebGL->getIDMap().getRealID(kProgramID);
    EXPECT_EQ(m_pLayer->objectCount(), 6u);
    m_pWebGL.reset();  // the context goes; its objects stay with the layer
    EXPECT_TRUE(glIsBuffer(buffer));
    m_pLayer->deleteAllGPURes();
    glUseProgram(0);  // GL keeps the program in use until it is no longer current
    EXPECT_EQ(m_pLayer->objectCount(), 0u);
    EXPECT_FALSE(glIsBuffer(buffer));
    EXPECT_FALSE(glIsProgram(program));
}

}  // namespace OMSA_UNITY_ID
