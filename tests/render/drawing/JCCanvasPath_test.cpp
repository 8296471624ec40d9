// Path building without GL: the path objects and segment bytes the path operations
// leave, and the vertex records that filling and stroking put in the mesh.
#include "render/drawing/JCCanvasPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "render/drawing/DrawingParts.h"
#include "render/gpu/JCMaterial.h"
#include "support/LogCapture.h"

namespace omsa_test {
namespace OMSA_UNITY_ID {

using omsa::JCCanvasPath;
using Vertex = omsa::RectGeometry::VertexInfo;

// Each case draws on a fresh canvas and names the segment bytes of every path object
// it leaves, in order; the last is the current path.
TEST(JCCanvasPath, PathOperationsLeaveTheirPathObjects) {
    struct Case {
        const char* name;
        void (*draw)(omsa::JCCanvasPath&);
        std::vector<std::vector<int>> paths;
    };
    const Case cases[] = {
        {"two sub-paths",
         [](omsa::JCCanvasPath& c) {
             c.beginPath();
             c.moveTo(0, 0);
             c.lineTo(10, 0);
             c.moveTo(0, 10);
             c.lineTo(10, 10);
         },
         {{2, 4}, {2, 4}}},
        {"two rects and an empty current path",
         [](omsa::JCCanvasPath& c) {
             c.beginPath();
             c.rect(0, 0, 10, 10);
             c.rect(20, 20, 10, 10);
         },
         {{2, 4, 4, 4, 0}, {2, 4, 4, 4, 0}, {}}},
        {"closePath starts a new path",
         [](omsa::JCCanvasPath& c) {
             c.moveTo(0, 0);
             c.lineTo(5, 5);
             c.closePath();
             c.lineTo(1, 1);
         },
         {{2, 4, 0}, {4}}},
        {"curves",
         [](omsa::JCCanvasPath& c) {
             c.moveTo(0, 0);
             c.quadraticCurveTo(1, 1, 2, 0);
             c.bezierCurveTo(3, 1, 4, 1, 5, 0);
         },
         {{2, 10, 12}}},
        {"an arc after a line joins it with a line",
         [](omsa::JCCanvasPath& c) {
             c.moveTo(0, 0);
             c.arc(50, 50, 10, 0, 1, false);
         },
         {{2, 4, 26}}},
        {"an arc on an empty path starts one",
         [](omsa::JCCanvasPath& c) { c.arc(50, 50, 10, 0, 1, false); },
         {{}, {2, 26}}},
        {"strokeRect adds an empty current path only",
         [](omsa::JCCanvasPath& c) {
             c.moveTo(0, 0);
             c.lineTo(5, 5);
             c.strokeRect(1, 1, 5, 5);
         },
         {{2, 4}, {}}},
        {"clearAll, as the frame ends, clears the path",
         [](omsa::JCCanvasPath& c) {
             c.rect(0, 0, 1, 1);
             c.clearAll();
         },
         {{}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawingParts p;
        c.draw(p.path);
        ASSERT_EQ(p.path.getPaths().size(), c.paths.size());
        for (size_t i = 0; i < c.paths.size(); ++i) {
            EXPECT_EQ(segmentsOf(pathAt(p.path, i)), c.paths[i]) << "path " << i;
        }
        EXPECT_EQ(p.path.getCurrentPath(), p.path.getPaths().back());
    }
}

TEST(JCCanvasPath, PointsAreTransformedWhenAdded) {
    DrawingParts p;
    p.state()->m_kMatrix.translate(10, 20);
    p.state()->m_kMatrix.scale(2, 2);
    p.path.moveTo(1, 1);
    p.state()->m_kMatrix.setTransform(1, 0, 0, 1, 0, 0);
    p.path.lineTo(1, 1);
    const std::vector<uint32_t>& words = pathAt(p.path, 0).getCoordinates();
    ASSERT_EQ(words.size(), 4u);
    EXPECT_FLOAT_EQ(wordAsFloat(words[0]), 12.f);
    EXPECT_FLOAT_EQ(wordAsFloat(words[1]), 22.f);
    EXPECT_FLOAT_EQ(wordAsFloat(words[2]), 1.f);
    EXPECT_FLOAT_EQ(wordAsFloat(words[3]), 1.f);
}

// A full turn: the start point, the count 32, then 32 points a step of 2 pi / 32 apart
// summed in single precision; a clockwise sweep from 0 to -pi/2 goes the long way.
TEST(JCCanvasPath, ArcsAreThirtyThreePoints) {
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
        DrawingParts p;
        p.path.moveTo(0, 0);
        p.path.arc(50, 40, 10, c.start, c.end, c.anticlockwise);
        const std::vector<uint32_t>& w = pathAt(p.path, 0).getCoordinates();
        ASSERT_EQ(w.size(), 2u + 2u + 1u + 64u);
        EXPECT_FLOAT_EQ(wordAsFloat(w[2]), 50.f + 10.f * std::cos(c.start));
        EXPECT_EQ(w[4], 32u);
        float a = c.start;
        for (int i = 0; i < 32; ++i) {
            a += c.step;
            EXPECT_NEAR(wordAsFloat(w[5 + 2 * i]), 50.f + 10.f * std::cos(a), 1e-4f) << i;
            EXPECT_NEAR(wordAsFloat(w[6 + 2 * i]), 40.f + 10.f * std::sin(a), 1e-4f) << i;
        }
        EXPECT_TRUE(p.path.hasCurrentPoint());
    }
}

TEST(JCCanvasPath, ArcToRefusesDegenerateCornersAndRoundsOthers) {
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
        DrawingParts parts;
        parts.path.moveTo(c.x0, c.y0);
        omsa_test::LogCapture log;
        parts.path.arcTo(c.x1, c.y1, c.x2, c.y2, 10);
        const KelVG::IPath& p = pathAt(parts.path, 0);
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
TEST(JCCanvasPath, FillAndStrokePutTheirRecordsInTheMesh) {
    DrawingParts p;
    JCCanvasPath& path = p.path;
    path.setFillColor(0x80FF0000u);
    p.state()->m_fAlpha = 0.5f;
    path.rect(10, 10, 20, 20);
    path.rect(50, 10, 20, 20);
    path.fill();
    std::vector<Vertex> v = p.vertices();
    // Two rectangles, each a fan of two triangles over its four corners.
    ASSERT_EQ(v.size(), 8u);
    for (const Vertex& r : v) {
        EXPECT_FLOAT_EQ(r.r, 1.f);
        EXPECT_FLOAT_EQ(r.g, 0.f);
        EXPECT_FLOAT_EQ(r.a, 1.f);
    }
    omsa::JCBrennMesh2D* mesh = p.mesh();
    EXPECT_EQ(mesh->getGroup(0)->m_nPrimitive, 4);
    EXPECT_EQ(mesh->getGroup(0)->m_bIndexed, 1);
    EXPECT_EQ(mesh->getGroup(0)->m_nElementNum, 12);
    EXPECT_FLOAT_EQ(static_cast<omsa::JCMaterial*>(mesh->getGroup(0)->m_pMaterial)->getAlpha(), 0.5f);

    // Unchanged paths filled again hand out nothing.
    path.fill();
    EXPECT_EQ(p.vertices().size(), 8u);

    path.beginPath();
    path.moveTo(0, 50);
    path.lineTo(40, 50);
    path.stroke();
    EXPECT_EQ(p.vertices().size(), 12u);
    const int groups = mesh->getCurrentGroupPos();
    EXPECT_EQ(mesh->getGroup(groups - 1)->m_nPrimitive, 5);
    path.strokeRect(0, 0, 10, 10);
    EXPECT_EQ(p.vertices().size(), 28u);
    EXPECT_EQ(mesh->getCurrentGroupPos(), groups + 1);
}

}  // namespace OMSA_UNITY_ID
}  // namespace omsa_test
