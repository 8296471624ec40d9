// The canvas context without GL: path and text records reach its parts with their
// arguments in place, and its clip rectangles land in the framebuffer's rows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "common/JCSystemConfig.h"
#include "render/canvas/JCHtml5Context.h"
#include "render/canvas/JCHtml5Render.h"
#include "render/drawing/DrawingParts.h"
#include "support/CmdRecords.h"
#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

using omsa::JCHtml5Cmd;

using omsa::JCHtml5Context;
using omsa::JCHtml5Render;

struct Canvas {
    explicit Canvas(int w = 100, int h = 100) : render(1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) {
        render.setCanvasSize(w, h);
    }
    JCHtml5Context& ctx() { return *render.getContext(); }
    const KelVG::IPath& path(size_t i) { return omsa_test::pathAt(ctx().getPath(), i); }
    JCHtml5Render render;
};

using omsa_test::segmentsOf;
using omsa_test::wordAsFloat;

// Path records through the dispatcher reach the context with their arguments in place.
TEST(CanvasPaths, RecordsReachTheContext) {
    Canvas canvas;
    omsa_test::CmdRecords records;
    records.cmd(JCHtml5Cmd::beginPath);
    records.cmd(JCHtml5Cmd::moveTo).fs({1, 2});
    records.cmd(JCHtml5Cmd::arc).fs({50, 50, 10, 0, 1}).i(1);
    records.cmd(JCHtml5Cmd::rect).fs({5, 6, 7, 8});
    while (records.stream().m_nReadPos < records.stream().m_nDataSize) canvas.render.runRenderCmd(records.stream());
    ASSERT_EQ(canvas.ctx().getPath().getPaths().size(), 3u);
    EXPECT_EQ(segmentsOf(canvas.path(0)), (std::vector<int>{2, 4, 26}));
    EXPECT_FLOAT_EQ(wordAsFloat(canvas.path(0).getCoordinates()[0]), 1.f);
    // Anticlockwise from 0 to 1: the long way round, a step of (1 - 2 pi) / 32.
    EXPECT_NEAR(wordAsFloat(canvas.path(0).getCoordinates()[6]), 50.f + 10.f * std::sin((1.f - 6.2831855f) / 32.f),
                1e-4f);
    EXPECT_EQ(segmentsOf(canvas.path(1)), (std::vector<int>{2, 4, 4, 4, 0}));
    const omsa::Rectangle& r = canvas.ctx().state()->m_kPathRect;
    EXPECT_EQ(std::vector<float>({r.x, r.y, r.width, r.height}), std::vector<float>({5, 6, 7, 8}));
}

// fillBorderText sets the font (cut at 63 characters), the fill colour, the align and
// baseline 1 in the state, reading no text past its counted bytes.
TEST(CanvasText, FillBorderTextLeavesItsSettingsInTheState) {
    Canvas canvas;
    const std::string font(70, 'f');
    omsa_test::CmdRecords records;
    records.cmd(JCHtml5Cmd::fillBorderText)
        .fs({1, 2})
        .i(3)
        .i(static_cast<int32_t>(0xFF102030u))
        .i(0)
        .i(2)
        .text(font)
        .bytes("hi");
    canvas.render.runRenderCmd(records.stream());
    EXPECT_EQ(records.stream().m_nReadPos, records.stream().m_nDataSize);
    const omsa::ContextDataInfo* s = canvas.ctx().state();
    EXPECT_EQ(std::string(s->m_sFont), font.substr(0, 63));
    EXPECT_EQ(s->m_nFillColor, 0xFF102030u);
    EXPECT_EQ(s->m_nFillStyleType, 0);
    EXPECT_EQ(s->m_nTextAlignType, 2);
    EXPECT_EQ(s->m_nTextBaseLineType, 1);
}

// ---- Clipping ----

TEST(CanvasClip, ScissorRectanglesCountRowsFromTheBottom) {
    const int saved = omsa::g_nInnerHeight.load();
    omsa::g_nInnerHeight = 768;
    Canvas screen(1024, 768);
    screen.render.setCanvasType(omsa::CANVAS_TYPE_MAIN);
    omsa::Rectangle out;
    screen.ctx().calcScissorRect(10, 20, 100, 50, out);
    EXPECT_EQ(std::vector<float>({out.x, out.y, out.width, out.height}), std::vector<float>({10, 698, 100, 50}));
    screen.ctx().setScreenScaleInfo(2, 2, 4, 6);
    screen.ctx().calcScissorRect(10, 20, 100, 50, out);
    EXPECT_EQ(std::vector<float>({out.x, out.y, out.width, out.height}), std::vector<float>({24, 622, 200, 100}));
    omsa::g_nInnerHeight = saved;

    // A canvas without a texture of its own counts from its own bottom row.
    Canvas target(300, 100);
    target.render.setCanvasType(omsa::CANVAS_TYPE_RENDER_TARGET);
    target.ctx().calcScissorRect(10, 20, 100, 50, out);
    EXPECT_EQ(std::vector<float>({out.x, out.y, out.width, out.height}), std::vector<float>({10, 30, 100, 50}));
}

}  // namespace OMSA_UNITY_ID
