// The performance display drawn on a real GL context of 800 x 600 pixels, where a HUD
// pixel is a drawable pixel: where the graph, its grid and the series land, and the GL
// state the display puts back.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/util/JCTime.h"
#include "oskit/GlView.h"
#include "render/hud/JCPerfDataRender.h"
#include "render/hud/JCPerfHUD.h"
#include "render/hud/perfBarData.h"

namespace OMSA_UNITY_ID {

using omsa::JCPerfDataRender;
using omsa::JCPerfHUD;

constexpr int kWidth = 800;
constexpr int kHeight = 600;

class PerfDisplayGl : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        view = oskit::GlView::create({.width = kWidth, .height = kHeight}, &error);
        ASSERT_NE(view, nullptr) << error;
        view->bindDrawable();
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_BLEND);
        // Only the series a test registers: the frame series would draw over them.
        JCPerfHUD::init();
        for (int id : {0, 1, 2}) JCPerfHUD::delData(id);
    }

    void TearDown() override {
        if (view) {
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        }
        hud.reset();
        view.reset();
        JCPerfHUD::init();
    }

    // Clears to white and draws the display once.
    void draw() {
        view->bindDrawable();
        glClearColor(1.f, 1.f, 1.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT);
        hud->drawData();
        pixels = view->snapshotRGBA();
    }

    // The pixel at column x, row y (top row 0), as 0xRRGGBB.
    uint32_t at(int x, int y) const {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * kWidth + x) * 4];
        return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
    }
    // Whether one of the rows y - 1 to y + 1 of column x is rgb: a line lying on a row
    // boundary lands on one of them.
    bool lineAt(int x, int y, uint32_t rgb) const {
        for (int r = y - 1; r <= y + 1; ++r)
            if (at(x, r) == rgb) return true;
        return false;
    }

    std::unique_ptr<oskit::GlView> view;
    std::unique_ptr<JCPerfDataRender> hud = std::make_unique<JCPerfDataRender>();
    std::vector<uint8_t> pixels;
};

TEST_F(PerfDisplayGl, TheGraphAndItsGridSitOnTheVirtualScreen) {
    draw();
    // The translucent background darkens HUD pixels 100 to 799 across, 300 to 499 down.
    const uint32_t shaded = 0x999999;
    EXPECT_EQ(at(300, 350), shaded);
    EXPECT_EQ(at(100, 350), shaded);
    EXPECT_EQ(at(99, 350), 0xffffffu);
    EXPECT_EQ(at(300, 299), 0xffffffu);
    EXPECT_EQ(at(300, 300), shaded);
    EXPECT_EQ(at(300, 502), 0xffffffu);  // row 500 may hold the grid line at height 0
    EXPECT_EQ(at(799, 350), shaded);
    // Grid lines at graph heights 100 and 16, in their colours, across the graph.
    for (int x : {101, 400, 798}) {
        EXPECT_TRUE(lineAt(x, 400, 0x336633)) << x;
        EXPECT_TRUE(lineAt(x, 484, 0x663333)) << x;
    }
    EXPECT_FALSE(lineAt(50, 400, 0x336633));
}

TEST_F(PerfDisplayGl, ALineSeriesEndsAtTheGraphsRightEdge) {
    // 50 of 100 samples: from graph x 408 (HUD 508) on; a value of 30 lies at HUD row 470.
    JCPerfHUD::addData(20, static_cast<int>(0xffff00ffu), 1.f, 0.f);
    for (int i = 0; i < 50; ++i) JCPerfHUD::updateData(20, 30.f);
    draw();
    for (int x : {512, 600, 790}) EXPECT_TRUE(lineAt(x, 470, 0xff00ff)) << x;
    for (int x : {150, 400, 503}) EXPECT_FALSE(lineAt(x, 470, 0xff00ff)) << x;
    // A scale of 2 puts the same samples at HUD row 440.
    JCPerfHUD::addData(20, static_cast<int>(0xffff00ffu), 2.f, 0.f);
    draw();
    EXPECT_TRUE(lineAt(600, 440, 0xff00ff));
    EXPECT_FALSE(lineAt(600, 470, 0xff00ff));
}

TEST_F(PerfDisplayGl, BarsShowTheLastWindowAndAreAtLeastAPixelTall) {
    // Opaque blue bars 80 pixels wide: one record just older than the window, one of
    // length 0 at graph height 120, one after it.
    auto* bars = static_cast<omsa::perfBarData*>(
        JCPerfHUD::addData(std::make_unique<omsa::perfBarData>(7, 0xff0000ffu, "bars", 1.f, 80.f)));
    ASSERT_NE(bars, nullptr);
    const double now = omsa::tmGetCurms();
    bars->addData(now - 1680.0, 120.f, 120.f);
    bars->addData(now - 1000.0, 120.f, 120.f);
    bars->addData(now - 500.0, 150.f, 150.f);
    draw();
    // The second record's column starts near HUD x 421 (later if the draw came later):
    // its own box covers exactly HUD row 379.
    EXPECT_EQ(at(450, 379), 0x0000ffu);
    EXPECT_NE(at(450, 378), 0x0000ffu);
    EXPECT_NE(at(450, 380), 0x0000ffu);
    // The record outside the window would have stood at HUD x 95 to 175.
    EXPECT_NE(at(98, 379), 0x0000ffu);
}

TEST_F(PerfDisplayGl, ThePositionIsAttributeZeroAndTheStateIsPutBack) {
    // A state of the caller's: attribute 0 fed from buffer a with its own layout but
    // disabled, buffer b bound, a program of its own in use.
    GLuint buffers[2];
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, 64, nullptr, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, reinterpret_cast<void*>(4));
    glDisableVertexAttribArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
    const GLuint callers = glCreateProgram();
    glUseProgram(0);

    draw();
    ASSERT_NE(hud->getProgram(), 0u);
    EXPECT_EQ(glGetAttribLocation(hud->getProgram(), "g_Position"), 0);

    GLint value = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &value);
    EXPECT_EQ(value, static_cast<GLint>(buffers[1]));
    glGetIntegerv(GL_CURRENT_PROGRAM, &value);
    EXPECT_EQ(value, 0);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &value);
    EXPECT_EQ(value, static_cast<GLint>(buffers[0]));
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_SIZE, &value);
    EXPECT_EQ(value, 3);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &value);
    EXPECT_EQ(value, 12);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &value);
    EXPECT_EQ(value, 0);
    void* pointer = nullptr;
    glGetVertexAttribPointerv(0, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
    EXPECT_EQ(pointer, reinterpret_cast<void*>(4));

    glDeleteProgram(callers);
    glDeleteBuffers(2, buffers);
}

TEST_F(PerfDisplayGl, AfterALossEverythingIsBuiltAgainAtTheNextDraw) {
    draw();
    const GLuint program = hud->getProgram();
    ASSERT_TRUE(glIsProgram(program));
    ASSERT_TRUE(hud->m_kVBOManager.isCreated());
    hud->invalidGLRes();
    EXPECT_FALSE(glIsProgram(program));
    EXPECT_EQ(hud->getProgram(), 0u);
    EXPECT_FALSE(hud->m_kVBOManager.isCreated());
    draw();
    EXPECT_NE(hud->getProgram(), 0u);
    EXPECT_TRUE(lineAt(400, 400, 0x336633));
}

}  // namespace OMSA_UNITY_ID
