// Canvas paths and clips without GL: the path objects and segment bytes the path
// operations leave, the vertex records that filling and stroking put in the mesh, and
// the clip bookkeeping (kind, rectangles, counters) that restore undoes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "support/CmdRecords.h"
#include "common/JCSystemConfig.h"
#include "render/gpu/JCBrennMesh2D.h"
#include "render/gpu/JCMaterial.h"
#include "render/gpu/JCRenderGroupData.h"
#include "render/canvas/JCHtml5Context.h"
#include "render/canvas/JCHtml5Render.h"
#include "render/KelVG/KelVGContext.h"
#include "render/KelVG/src/kvPath.h"
#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

using omsa::JCHtml5Cmd;

using omsa::JCHtml5Context;
using omsa::JCHtml5Render;
using Vertex = omsa::RectGeometry::VertexInfo;

struct Canvas {
    explicit Canvas(int w = 100, int h = 100) : render(1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) {
        render.setCanvasSize(w, h);
    }
    JCHtml5Context& ctx() { return *render.getContext(); }
    const KelVG::IPath& path(size_t i) {
        return *reinterpret_cast<const KelVG::IPath*>(static_cast<uintptr_t>(ctx().getPaths().at(i)));
    }
    std::vector<Vertex> vertices() {
        omsa::JCBrennMesh2D* mesh = ctx().getMesh();
        std::vector<Vertex> v(static_cast<size_t>(mesh->getVertexNum()));
        if (!v.empty()) std::memcpy(v.data(), mesh->getVertexStream()->getBuffer(), v.size() * sizeof(Vertex));
        return v;
    }
    JCHtml5Render render;
};

float wordAsFloat(uint32_t w) {
    float f;
    std::memcpy(&f, &w, sizeof f);
    return f;
}

std::vector<int> segmentsOf(const KelVG::IPath& p) { return {p.getSegments().begin(), p.getSegments().end()}; }

// Each case draws on a fresh canvas and names the segment bytes of every path object
// it leaves, in order; the last is the current path.
TEST(CanvasPaths, PathOperationsLeaveTheirPathObjects) {
    struct Case {
        const char* name;
        void (*draw)(JCHtml5Context&);
        std::vector<std::vector<int>> paths;
    };
    const Case cases[] = {
        {"two sub-paths",
         [](JCHtml5Context& c) {
             c.beginPath();
             c.moveTo(0, 0);
             c.lineTo(10, 0);
             c.moveTo(0, 10);
             c.lineTo(10, 10);
         },
         {{2, 4}, {2, 4}}},
        {"two rects and an empty current path",
         [](JCHtml5Context& c) {
             c.beginPath();
             c.rect(0, 0, 10, 10);
             c.rect(20, 20, 10, 10);
         },
         {{2, 4, 4, 4, 0}, {2, 4, 4, 4, 0}, {}}},
        {"closePath starts a new path",
         [](JCHtml5Context& c) {
             c.moveTo(0, 0);
             c.lineTo(5, 5);
             c.closePath();
             c.lineTo(1, 1);
         },
         {{2, 4, 0}, {4}}},
        {"curves",
         [](JCHtml5Context& c) {
             c.moveTo(0, 0);
             c.quadraticCurveTo(1, 1, 2, 0);
             c.bezierCurveTo(3, 1, 4, 1, 5, 0);
         },
         {{2, 10, 12}}},
        {"an arc after a line joins it with a line",
         [](JCHtml5Context& c) {
             c.moveTo(0, 0);
             c.arc(50, 50, 10, 0, 1, false);
         },
         {{2, 4, 26}}},
        {"an arc on an empty path starts one",
         [](JCHtml5Context& c) { c.arc(50, 50, 10, 0, 1, false); },
         {{}, {2, 26}}},
        {"strokeRect adds an empty current path only",
         [](JCHtml5Context& c) {
             c.moveTo(0, 0);
             c.lineTo(5, 5);
             c.strokeRect(1, 1, 5, 5);
         },
         {{2, 4}, {}}},
        {"onRenderEnd clears the path",
         [](JCHtml5Context& c) {
             c.rect(0, 0, 1, 1);
             c.onRenderEnd();
         },
         {{}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas;
        c.draw(canvas.ctx());
        ASSERT_EQ(canvas.ctx().getPaths().size(), c.paths.size());
        for (size_t i = 0; i < c.paths.size(); ++i) EXPECT_EQ(segmentsOf(canvas.path(i)), c.paths[i]) << "path " << i;
        EXPECT_EQ(canvas.ctx().getCurrentPath(), canvas.ctx().getPaths().back());
    }
}

TEST(CanvasPaths, PointsAreTransformedWhenAdded) {
    Canvas canvas;
    canvas.ctx().translate(10, 20);
    canvas.ctx().scale(2, 2);
    canvas.ctx().moveTo(1, 1);
    canvas.ctx().setTransform(1, 0, 0, 1, 0, 0);
    canvas.ctx().lineTo(1, 1);
    const std::vector<uint32_t>& words = canvas.path(0).getCoordinates();
    ASSERT_EQ(words.size(), 4u);
    EXPECT_FLOAT_EQ(wordAsFloat(words[0]), 12.f);
    EXPECT_FLOAT_EQ(wordAsFloat(words[1]), 22.f);
    EXPECT_FLOAT_EQ(wordAsFloat(words[2]), 1.f);
    EXPECT_FLOAT_EQ(wordAsFloat(words[3]), 1.f);
}

// A full turn: the start point, the count 32, then 32 points a step of 2 pi / 32 apart
// summed in single precision; a clockwise sweep from 0 to -pi/2 goes the long way.
TEST(CanvasPaths, ArcsAreThirtyThreePoints) {
    struct Case {
        float start, end;
        bool anticlockwise;
        float step;
    };
    const Case cases[] = {
        {0.f, 6.2831855f, false, 0.19634955f},
        {0.f, 6.2831855f, true, 0.19634955f},
        {0.f, -1.5707964f, false, (-1.5707964f + 6.2831855f) * 0.03125f},
        {0.f, 1.5707964f, true, (1.5707964f - 6.2831855f) * 0.03125f},
        {1.f, 2.f, false, 0.03125f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " to " << c.end << (c.anticlockwise ? " anticlockwise" : ""));
        Canvas canvas;
        canvas.ctx().moveTo(0, 0);
        canvas.ctx().arc(50, 40, 10, c.start, c.end, c.anticlockwise);
        const std::vector<uint32_t>& w = canvas.path(0).getCoordinates();
        ASSERT_EQ(w.size(), 2u + 2u + 1u + 64u);
        EXPECT_FLOAT_EQ(wordAsFloat(w[2]), 50.f + 10.f * std::cos(c.start));
        EXPECT_EQ(w[4], 32u);
        float a = c.start;
        for (int i = 0; i < 32; ++i) {
            a += c.step;
            EXPECT_NEAR(wordAsFloat(w[5 + 2 * i]), 50.f + 10.f * std::cos(a), 1e-4f) << i;
            EXPECT_NEAR(wordAsFloat(w[6 + 2 * i]), 40.f + 10.f * std::sin(a), 1e-4f) << i;
        }
        EXPECT_TRUE(canvas.ctx().hasCurrentPoint());
    }
}

TEST(CanvasPaths, ArcToRefusesDegenerateCornersAndRoundsOthers) {
    struct Case {
        float x0, y0, x1, y1, x2, y2;
        const char* error;  // null: 33 points appended
    };
    const Case cases[] = {
        {10, 10, 10, 10, 50, 10, "JCHtml5Context::arcTo error1 cp=start"},
        {10, 10, 50, 10, 50, 10, "JCHtml5Context::arcTo error2 ed=cp"},
        {10, 10, 50, 10, 90, 10, "JCHtml5Context::arcTo error2"},
        {10, 10, 50, 10, 50, 50, nullptr},
    };
    for (const Case& c : cases) {
        Canvas canvas;
        canvas.ctx().moveTo(c.x0, c.y0);
        omsa_test::LogCapture log;
        canvas.ctx().arcTo(c.x1, c.y1, c.x2, c.y2, 10);
        const KelVG::IPath& p = canvas.path(0);
        if (c.error != nullptr) {
            EXPECT_EQ(log.count(c.error), 1) << log.text();
            EXPECT_EQ(p.getSegments().size(), 1u) << c.error;
            continue;
        }
        EXPECT_TRUE(log.lines().empty()) << log.text();
        ASSERT_EQ(segmentsOf(p), (std::vector<int>{2, 4, 26}));
        const std::vector<uint32_t>& w = p.getCoordinates();
        // The tangent point on the first leg, then 32 points around the centre (40, 20)
        // ending on the second leg.
        EXPECT_NEAR(wordAsFloat(w[2]), 40.f, 1e-3f);
        EXPECT_NEAR(wordAsFloat(w[3]), 10.f, 1e-3f);
        EXPECT_EQ(w[4], 32u);
        EXPECT_NEAR(wordAsFloat(w[w.size() - 2]), 50.f, 1e-3f);
        EXPECT_NEAR(wordAsFloat(w[w.size() - 1]), 20.f, 1e-3f);
        for (size_t i = 5; i < w.size(); i += 2)
            EXPECT_NEAR(std::hypot(wordAsFloat(w[i]) - 40.f, wordAsFloat(w[i + 1]) - 20.f), 10.f, 1e-3f);
    }
}

// Fill records carry the paint's colour with alpha 1 and go in as triangles whose
// material has the global alpha; a stroke is a strip in a group of its own.
TEST(CanvasPaths, FillAndStrokePutTheirRecordsInTheMesh) {
    Canvas canvas;
    JCHtml5Context& ctx = canvas.ctx();
    ctx.setFillStyle(0x80FF0000u);
    ctx.setGlobalAlpha(0.5f);
    ctx.rect(10, 10, 20, 20);
    ctx.rect(50, 10, 20, 20);
    ctx.fill();
    std::vector<Vertex> v = canvas.vertices();
    // Two rectangles, each a fan of two triangles over its four corners.
    ASSERT_EQ(v.size(), 8u);
    for (const Vertex& r : v) {
        EXPECT_FLOAT_EQ(r.r, 1.f);
        EXPECT_FLOAT_EQ(r.g, 0.f);
        EXPECT_FLOAT_EQ(r.a, 1.f);
    }
    omsa::JCBrennMesh2D* mesh = ctx.getMesh();
    EXPECT_EQ(mesh->getGroup(0)->m_nPrimitive, 4);
    EXPECT_EQ(mesh->getGroup(0)->m_bIndexed, 1);
    EXPECT_EQ(mesh->getGroup(0)->m_nElementNum, 12);
    EXPECT_FLOAT_EQ(static_cast<omsa::JCMaterial*>(mesh->getGroup(0)->m_pMaterial)->getAlpha(), 0.5f);

    // Unchanged paths filled again hand out nothing.
    ctx.fill();
    EXPECT_EQ(canvas.vertices().size(), 8u);

    ctx.beginPath();
    ctx.moveTo(0, 50);
    ctx.lineTo(40, 50);
    ctx.stroke();
    EXPECT_EQ(canvas.vertices().size(), 12u);
    const int groups = mesh->getCurrentGroupPos();
    EXPECT_EQ(mesh->getGroup(groups - 1)->m_nPrimitive, 5);
    ctx.strokeRect(0, 0, 10, 10);
    EXPECT_EQ(canvas.vertices().size(), 28u);
    EXPECT_EQ(mesh->getCurrentGroupPos(), groups + 1);
}

// Path records through the dispatcher reach the context with their arguments in place.
TEST(CanvasPaths, RecordsReachTheContext) {
    Canvas canvas;
    omsa_test::CmdRecords records;
    records.cmd(JCHtml5Cmd::beginPath);
    records.cmd(JCHtml5Cmd::moveTo).fs({1, 2});
    records.cmd(JCHtml5Cmd::arc).fs({50, 50, 10, 0, 1}).i(1);
    records.cmd(JCHtml5Cmd::rect).fs({5, 6, 7, 8});
    while (records.stream().m_nReadPos < records.stream().m_nDataSize) canvas.render.runRenderCmd(records.stream());
    ASSERT_EQ(canvas.ctx().getPaths().size(), 3u);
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
    records.cmd(JCHtml5Cmd::fillBorderText).fs({1, 2}).i(3).i(static_cast<int32_t>(0xFF102030u)).i(0).i(2).text(font).bytes("hi");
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

TEST(CanvasClip, TheMatrixAngleChoosesScissorOrStencil) {
    struct Case {
        const char* name;
        float degrees;
        int kind;
    };
    const float toRadians = 3.14159265f / 180.f;
    const Case cases[] = {
        {"identity", 0.f, 2},      {"quarter turn", 90.f, 2}, {"half turn", 180.f, 2},
        {"0.5 radians", 28.6479f, 1}, {"0.05 degrees off", 0.05f, 2}, {"0.15 degrees off", 0.15f, 1},
    };
    for (const Case& c : cases) {
        Canvas canvas;
        JCHtml5Context& ctx = canvas.ctx();
        ctx.save();
        ctx.rotate(c.degrees * toRadians);
        ctx.rect(10, 10, 20, 20);
        ctx.clip();
        EXPECT_EQ(ctx.state()->nClipType, c.kind) << c.name;
        EXPECT_EQ(ctx.getScissorCount(), c.kind == 2 ? 1 : 0) << c.name;
        EXPECT_EQ(ctx.getStencilDepth(), c.kind == 1 ? 1 : 0) << c.name;
        // A second clip without beginPath is ignored.
        ctx.clip();
        EXPECT_EQ(ctx.getScissorCount() + ctx.getStencilDepth(), 1) << c.name;
        ctx.restore();
        EXPECT_EQ(ctx.getScissorCount() + ctx.getStencilDepth(), 0) << c.name;
    }
}

TEST(CanvasClip, NestedScissorClipsIntersectAndRestoreOuterOnes) {
    Canvas canvas(200, 200);
    JCHtml5Context& ctx = canvas.ctx();
    ctx.save();
    ctx.clipRect(0, 0, 100, 100);
    ctx.save();
    ctx.clipRect(50, 50, 100, 100);
    const omsa::Rectangle& inner = ctx.state()->m_kClipRect;
    EXPECT_EQ(std::vector<float>({inner.x, inner.y, inner.width, inner.height}),
              std::vector<float>({50, 50, 50, 50}));
    EXPECT_EQ(ctx.getScissorCount(), 2);
    ctx.restore();
    const omsa::Rectangle& outer = ctx.state()->m_kClipRect;
    EXPECT_EQ(std::vector<float>({outer.x, outer.y, outer.width, outer.height}),
              std::vector<float>({0, 0, 100, 100}));
    EXPECT_TRUE(ctx.isScissorOn());
    ctx.restore();
    EXPECT_FALSE(ctx.isScissorOn());
    EXPECT_EQ(ctx.getScissorCount(), 0);

    // Two scissor clips of one level are taken back by its one restore.
    ctx.save();
    ctx.clipRect(0, 0, 100, 100);
    ctx.clipRect(10, 10, 50, 50);
    EXPECT_EQ(ctx.getScissorCount(), 1);
    ctx.restore();
    EXPECT_EQ(ctx.getScissorCount(), 0);
    EXPECT_FALSE(ctx.isScissorOn());
}

// At the bottom level restore cannot pop: the clip made there stays, counters included.
TEST(CanvasClip, ARestoreAtTheBottomLeavesTheClip) {
    Canvas canvas;
    JCHtml5Context& ctx = canvas.ctx();
    ctx.clipRect(0, 0, 10, 10);
    ctx.rotate(0.5f);
    ctx.clipRect(0, 0, 10, 10);
    omsa_test::LogCapture log;
    ctx.restore();
    EXPECT_EQ(log.count("JCContextSaveData::restore save and restore don't make a pair."), 1);
    EXPECT_EQ(ctx.getScissorCount(), 1);
    EXPECT_EQ(ctx.getStencilDepth(), 1);
    EXPECT_TRUE(ctx.isStencilOn());
    EXPECT_TRUE(ctx.isScissorOn());
    // The level keeps both of its clips: stencil 1 and scissor 2.
    EXPECT_EQ(ctx.state()->nClipType, 3);
}

// The stencil buffer counts to 255: a deeper clip is refused, and its level's restore
// leaves the outer depths as they were.
TEST(CanvasClip, StencilClipsNestAtMost255Deep) {
    Canvas canvas;
    JCHtml5Context& ctx = canvas.ctx();
    ctx.rotate(0.5f);
    for (int i = 0; i < 255; ++i) {
        ctx.save();
        ctx.clipRect(0, 0, 50, 50);
    }
    EXPECT_EQ(ctx.getStencilDepth(), 255);
    omsa_test::LogCapture log;
    ctx.save();
    ctx.clipRect(0, 0, 50, 50);
    EXPECT_EQ(log.count("JCHtml5Context::clip stencil clips nest at most 255 deep; this clip is ignored"), 1);
    EXPECT_EQ(ctx.getStencilDepth(), 255);
    ctx.restore();
    EXPECT_EQ(ctx.getStencilDepth(), 255);
    for (int i = 0; i < 255; ++i) ctx.restore();
    EXPECT_EQ(ctx.getStencilDepth(), 0);
    EXPECT_FALSE(ctx.isStencilOn());
}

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
