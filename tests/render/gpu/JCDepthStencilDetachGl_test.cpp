// Keeping the depth and stencil renderbuffers off the view's framebuffer, on the 16 x 16
// view: they come back with their contents and with the clears given while they were
// off, onto the framebuffer they came from; framebuffers they may not be taken from keep
// them.
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "render/gl/GlResourceFixture.h"
#include "render/gpu/JCDepthStencilDetach.h"

namespace omsa_test {
namespace OMSA_UNITY_ID {

using omsa::JCDepthStencilDetach;

constexpr int kSide = 16;

class DepthStencilDetachTest : public GlResourceTest {
protected:
    void TearDown() override {
        if (m_nProgram != 0) glDeleteProgram(m_nProgram);
        GlResourceTest::TearDown();
    }

    static GLint integer(GLenum what) {
        GLint v = -1;
        glGetIntegerv(what, &v);
        return v;
    }
    // The type of what is at the attachment point of the bound framebuffer.
    static GLint attachmentType(GLenum attachment) {
        GLint type = -1;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                              &type);
        return type;
    }

    // Draws the whole drawable in opaque white at window depth 0.5.
    void drawWhite() {
        if (m_nProgram == 0) {
            const char* vs = "attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }";
            const char* fs = "precision mediump float; void main() { gl_FragColor = vec4(1.0); }";
            m_nProgram = glCreateProgram();
            for (auto [type, text] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
                const GLuint shader = glCreateShader(type);
                glShaderSource(shader, 1, &text, nullptr);
                glCompileShader(shader);
                glAttachShader(m_nProgram, shader);
                glDeleteShader(shader);
            }
            glBindAttribLocation(m_nProgram, 0, "p");
            glLinkProgram(m_nProgram);
            GLint linked = 0;
            glGetProgramiv(m_nProgram, GL_LINK_STATUS, &linked);
            ASSERT_EQ(linked, GL_TRUE);
        }
        static const float kCorners[] = {-1, -1, 1, -1, 1, 1, -1, 1};
        glUseProgram(m_nProgram);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, kCorners);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        glDisableVertexAttribArray(0);
        glUseProgram(0);
    }
    // Whether the drawable pixel (x, y), GL rows from the bottom, is white.
    static bool white(int x, int y) {
        uint8_t p[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return p[0] == 255 && p[1] == 255 && p[2] == 255;
    }

    GLuint m_nProgram = 0;
};

// Off for the stretch, on again after it, and what the buffers held before is there
// again: a draw tested against both passes exactly where the old values let it.
TEST_F(DepthStencilDetachTest, TakesTheViewsBuffersOffAndPutsThemBackWithTheirContents) {
    // Stencil 5 on the left half and 3 on the right; depth 0.75 on the top half and
    // 0.25 on the bottom.
    glClearStencil(3);
    glClearDepthf(0.25f);
    glClear(GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, kSide / 2, kSide);
    glClearStencil(5);
    glClear(GL_STENCIL_BUFFER_BIT);
    glScissor(0, kSide / 2, kSide, kSide / 2);
    glClearDepthf(0.75f);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glClearStencil(0);
    glClearDepthf(1.f);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    {
        JCDepthStencilDetach off;
        off.detach();
        EXPECT_TRUE(off.isDetached());
        EXPECT_EQ(integer(GL_DEPTH_BITS), 0);
        EXPECT_EQ(integer(GL_STENCIL_BITS), 0);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        // Drawing in between writes colour only.
        glDisable(GL_BLEND);
        drawWhite();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    EXPECT_EQ(integer(GL_DEPTH_BITS), 24);
    EXPECT_EQ(integer(GL_STENCIL_BITS), 8);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, 5, 0xFF);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    drawWhite();
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_DEPTH_TEST);
    EXPECT_TRUE(white(2, kSide - 3)) << "top left: stencil 5, depth 0.75";
    EXPECT_FALSE(white(kSide - 3, kSide - 3)) << "top right: stencil 3";
    EXPECT_FALSE(white(2, 2)) << "bottom left: depth 0.25";
    EXPECT_FALSE(white(kSide - 3, 2)) << "bottom right";
}

// attach() puts them back at once, on the framebuffer they came from, while another one
// is bound; that binding stays, and the keeper's end has nothing left to do.
TEST_F(DepthStencilDetachTest, AttachPutsThemBackOnTheirOwnFramebuffer) {
    const GLint view = boundFramebuffer();
    GLuint texture = 0, other = 0;
    glGenTextures(1, &texture);
    watch(texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &other);
    {
        JCDepthStencilDetach off;
        off.detach();
        ASSERT_TRUE(off.isDetached());
        glBindFramebuffer(GL_FRAMEBUFFER, other);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        off.attach();
        EXPECT_FALSE(off.isDetached());
        EXPECT_EQ(boundFramebuffer(), static_cast<GLint>(other));
        EXPECT_EQ(attachmentType(GL_DEPTH_ATTACHMENT), GL_NONE) << "the other framebuffer got nothing";
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(view));
        EXPECT_EQ(attachmentType(GL_DEPTH_ATTACHMENT), GL_RENDERBUFFER);
        EXPECT_EQ(attachmentType(GL_STENCIL_ATTACHMENT), GL_RENDERBUFFER);
    }
    EXPECT_EQ(integer(GL_STENCIL_BITS), 8);
    glDeleteFramebuffers(1, &other);
    glDeleteTextures(1, &texture);
}

// Clears of the view given while its buffers are off reach them when they come back, as
// GL would have run them then: with the clear value, write mask and scissor box of the
// moment, later whole clears replacing earlier ones; clears of another framebuffer and
// masked-off buffers are left alone. Before each case the depth is 0.25 and the stencil
// 3 everywhere; after it, a white draw at depth 0.5 where the stencil is 5 shows where
// both tests pass.
struct ClearCase {
    const char* name;
    void (*clears)(JCDepthStencilDetach& off);
    bool bottomLeft, topRight;  // where the white draw passes: (2, 2) and (13, 13)
};

class DepthStencilClearTest : public DepthStencilDetachTest, public testing::WithParamInterface<ClearCase> {};

TEST_P(DepthStencilClearTest, ClearsGivenWhileOffReachTheBuffersWhenTheyComeBack) {
    glClearDepthf(0.25f);
    glClearStencil(3);
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    JCDepthStencilDetach off;
    off.detach();
    ASSERT_TRUE(off.isDetached());
    GetParam().clears(off);
    EXPECT_TRUE(off.isDetached()) << "a clear alone does not bring them back";
    // What the clears set is given back by the time they run.
    glClearDepthf(0.5f);
    glClearStencil(7);
    glStencilMask(0x0F);
    glDepthMask(GL_FALSE);
    glEnable(GL_SCISSOR_TEST);
    glScissor(1, 2, 3, 4);
    off.attach();
    EXPECT_FALSE(off.isDetached());
    GLfloat depthValue = 0;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depthValue);
    EXPECT_EQ(depthValue, 0.5f);
    EXPECT_EQ(integer(GL_STENCIL_CLEAR_VALUE), 7);
    EXPECT_EQ(integer(GL_STENCIL_WRITEMASK), 0x0F);
    EXPECT_EQ(integer(GL_STENCIL_BACK_WRITEMASK), 0x0F);
    GLboolean depthWrite = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    EXPECT_EQ(depthWrite, GL_FALSE);
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), GL_TRUE);
    EXPECT_EQ(box[0] * 1000 + box[1] * 100 + box[2] * 10 + box[3], 1234);
    glDisable(GL_SCISSOR_TEST);
    glStencilMask(0xFF);
    glDepthMask(GL_TRUE);
    glClearDepthf(1.f);
    glClearStencil(0);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, 5, 0xFF);
    drawWhite();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    EXPECT_EQ(white(2, 2), GetParam().bottomLeft);
    EXPECT_EQ(white(kSide - 3, kSide - 3), GetParam().topRight);
}

// Depth 1 and stencil 5 over the whole view; the values set back to GL's defaults.
void clearBoth(JCDepthStencilDetach& off) {
    glClearDepthf(1.f);
    glClearStencil(5);
    off.clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glClearStencil(0);
}
// The top right quarter only.
void scissorTopRight() {
    glEnable(GL_SCISSOR_TEST);
    glScissor(kSide / 2, kSide / 2, kSide / 2, kSide / 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DepthStencilClearTest,
    testing::Values(
        ClearCase{"AWholeClear", clearBoth, true, true},
        ClearCase{"AScissoredClear",
                  [](JCDepthStencilDetach& off) {
                      scissorTopRight();
                      clearBoth(off);
                      glDisable(GL_SCISSOR_TEST);
                  },
                  false, true},
        ClearCase{"AWholeClearReplacesEarlierOnes",
                  [](JCDepthStencilDetach& off) {
                      glClearDepthf(0.f);
                      for (int frame = 0; frame < 20; ++frame) off.clear(GL_DEPTH_BUFFER_BIT);
                      clearBoth(off);
                  },
                  true, true},
        ClearCase{"AScissoredClearAfterAWholeOne",
                  [](JCDepthStencilDetach& off) {
                      clearBoth(off);
                      scissorTopRight();
                      glClearDepthf(0.f);
                      off.clear(GL_DEPTH_BUFFER_BIT);
                      glDisable(GL_SCISSOR_TEST);
                  },
                  true, false},
        ClearCase{"TheDepthMaskOff",
                  [](JCDepthStencilDetach& off) {
                      glDepthMask(GL_FALSE);
                      clearBoth(off);
                      glDepthMask(GL_TRUE);
                  },
                  false, false},
        ClearCase{"AStencilWriteMask",
                  [](JCDepthStencilDetach& off) {
                      // 5 asked through the mask 0x04 onto 3 gives 7: no pixel holds 5.
                      glStencilMask(0x04);
                      glClearStencil(5);
                      off.clear(GL_STENCIL_BUFFER_BIT);
                      glStencilMask(0xFF);
                      glClearDepthf(1.f);
                      off.clear(GL_DEPTH_BUFFER_BIT);
                      glClearStencil(0);
                  },
                  false, false},
        ClearCase{"AnotherFramebufferBound",
                  [](JCDepthStencilDetach& off) {
                      GLint view = 0;
                      glGetIntegerv(GL_FRAMEBUFFER_BINDING, &view);
                      GLuint other = 0, texture = 0;
                      glGenTextures(1, &texture);
                      glBindTexture(GL_TEXTURE_2D, texture);
                      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
                      glGenFramebuffers(1, &other);
                      glBindFramebuffer(GL_FRAMEBUFFER, other);
                      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
                      clearBoth(off);
                      glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(view));
                      glDeleteFramebuffers(1, &other);
                      glDeleteTextures(1, &texture);
                  },
                  false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// At a frame's start they go off unless the frame before asked for them.
TEST_F(DepthStencilDetachTest, AFrameStartTakesThemOffUnlessTheLastFrameAskedForThem) {
    JCDepthStencilDetach off;
    off.beginFrame();
    EXPECT_TRUE(off.isDetached()) << "the first frame";
    off.attach();
    off.beginFrame();
    EXPECT_FALSE(off.isDetached()) << "the last frame asked";
    off.beginFrame();
    EXPECT_TRUE(off.isDetached()) << "the last frame did not ask";
    off.beginFrame();
    EXPECT_TRUE(off.isDetached());
}

// Where taking them off would change what is drawn, or there is nothing to take, the
// framebuffer keeps what it has.
struct KeepCase {
    const char* name;
    void (*prepare)(GLuint* objects);  // binds the framebuffer to test and sets state
};

class DepthStencilKeepTest : public DepthStencilDetachTest, public testing::WithParamInterface<KeepCase> {};

TEST_P(DepthStencilKeepTest, LeavesTheFramebufferAsItIs) {
    GLuint objects[3] = {};
    GetParam().prepare(objects);
    const GLint framebuffer = boundFramebuffer();
    const GLint depthType = framebuffer != 0 ? attachmentType(GL_DEPTH_ATTACHMENT) : GL_NONE;
    const GLint stencilType = framebuffer != 0 ? attachmentType(GL_STENCIL_ATTACHMENT) : GL_NONE;
    {
        JCDepthStencilDetach off;
        off.detach();
        EXPECT_FALSE(off.isDetached());
        if (framebuffer != 0) {
            EXPECT_EQ(attachmentType(GL_DEPTH_ATTACHMENT), depthType);
            EXPECT_EQ(attachmentType(GL_STENCIL_ATTACHMENT), stencilType);
        }
    }
    EXPECT_EQ(boundFramebuffer(), framebuffer);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    if (objects[0] != 0) glDeleteFramebuffers(1, &objects[0]);
    if (objects[1] != 0) glDeleteTextures(1, &objects[1]);
    if (objects[2] != 0) glDeleteRenderbuffers(1, &objects[2]);
    m_pView->bindDrawable();
}

// A framebuffer of a colour texture and a depth texture with a stencil renderbuffer.
void depthTextureFramebuffer(GLuint* objects) {
    glGenFramebuffers(1, &objects[0]);
    glBindFramebuffer(GL_FRAMEBUFFER, objects[0]);
    glGenTextures(1, &objects[1]);
    glBindTexture(GL_TEXTURE_2D, objects[1]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 4, 4, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, objects[1], 0);
    glGenRenderbuffers(1, &objects[2]);
    glBindRenderbuffer(GL_RENDERBUFFER, objects[2]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, 4, 4);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, objects[2]);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DepthStencilKeepTest,
    testing::Values(KeepCase{"TheDefaultFramebuffer", [](GLuint*) { glBindFramebuffer(GL_FRAMEBUFFER, 0); }},
                    KeepCase{"TheDepthTestOn", [](GLuint*) { glEnable(GL_DEPTH_TEST); }},
                    KeepCase{"TheStencilTestOn", [](GLuint*) { glEnable(GL_STENCIL_TEST); }},
                    KeepCase{"ADepthTexture", depthTextureFramebuffer},
                    KeepCase{"NoDepthOrStencil",
                             [](GLuint* objects) {
                                 glGenFramebuffers(1, &objects[0]);
                                 glBindFramebuffer(GL_FRAMEBUFFER, objects[0]);
                             }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace OMSA_UNITY_ID
}  // namespace omsa_test
