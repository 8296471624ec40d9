// The engine path backend: fills through the GLU tessellator (convex contours as a fan
// without it), strokes as strips of quads, and geometry handed out once per build.
// Everything runs on the CPU.
#include "render/KelVG/src/omsa/omsaPath.h"

#include <gtest/gtest.h>

#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "render/KelVGRecorder.h"

namespace OMSA_UNITY_ID {

using namespace kelvg_test;
using namespace KelVG;

constexpr VGint kBoth = VG_FILL_PATH | VG_STROKE_PATH;

::testing::AssertionResult near2(const Vertex& v, float x, float y, float tolerance = 1e-4f) {
    if (std::fabs(v.x - x) <= tolerance && std::fabs(v.y - y) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << v.x << ", " << v.y << ") is not (" << x << ", " << y << ")";
}

// The four records of stroke piece i run A + n, A - n, B + n, B - n for the piece A-B.
void expectPiece(const std::vector<Vertex>& strip, size_t i, float ax, float ay, float bx, float by, float width) {
    SCOPED_TRACE("piece " + std::to_string(i));
    ASSERT_GE(strip.size(), 4 * i + 4);
    const Vertex* r = &strip[4 * i];
    const float dx = bx - ax, dy = by - ay, length = std::sqrt(dx * dx + dy * dy);
    const float nx = width / 2 * dy / length, ny = width / 2 * -dx / length;
    EXPECT_TRUE(near2(r[0], ax + nx, ay + ny));
    EXPECT_TRUE(near2(r[1], ax - nx, ay - ny));
    EXPECT_TRUE(near2(r[2], bx + nx, by + ny));
    EXPECT_TRUE(near2(r[3], bx - nx, by - ny));
}

class OmsaPath : public KelVGFixture {};

TEST_F(OmsaPath, RectangleFillIsTwoTrianglesOfThePaintColourWithAlphaOne) {
    setColor(fillPaint, 1.0f, 0.5f, 0.25f, 0.5f);
    const VGPath rect = rectPath(10, 20, 30, 40);
    // The canvas loads a y-flip before it draws; coordinates are never transformed.
    const VGfloat flip[9] = {1, 0, 0, 0, -1, 768, 0, 0, 1};
    vg.LoadMatrix(flip);
    vg.DrawPath(rect, VG_FILL_PATH);

    ASSERT_EQ(rec.triangles.size(), 1u);
    EXPECT_TRUE(rec.strips.empty());
    const std::vector<Vertex>& fill = lastFill();
    ASSERT_EQ(fill.size(), 6u);
    EXPECT_EQ(rec.triangles[0].bytes, 6 * 32);
    for (const Vertex& v : fill) {
        EXPECT_TRUE(v.x == 10 || v.x == 40) << v.x;
        EXPECT_TRUE(v.y == 20 || v.y == 60) << v.y;
        EXPECT_EQ(v.u, 0.0f);
        EXPECT_EQ(v.v, 0.0f);
        EXPECT_EQ(v.r, 1.0f);
        EXPECT_EQ(v.g, 0.5f);
        EXPECT_EQ(v.b, 0.25f);
        EXPECT_EQ(v.a, 1.0f);
    }
    EXPECT_DOUBLE_EQ(areaOf(fill), 30.0 * 40.0);
    EXPECT_EQ(coverageAt(fill, 11, 59), 1);
    EXPECT_EQ(coverageAt(fill, 39, 21), 1);
}

TEST_F(OmsaPath, RectangleStrokeIsFourButtEndedPiecesClosingLast) {
    setColor(strokePaint, 0.0f, 1.0f, 0.0f, 0.2f);
    vg.Setf(VG_STROKE_LINE_WIDTH, 10.0f);
    vg.DrawPath(rectPath(10, 20, 30, 40), VG_STROKE_PATH);

    ASSERT_EQ(rec.strips.size(), 1u);
    EXPECT_TRUE(rec.triangles.empty());
    const std::vector<Vertex>& strip = lastStroke();
    ASSERT_EQ(strip.size(), 16u);
    expectPiece(strip, 0, 10, 20, 40, 20, 10);
    expectPiece(strip, 1, 40, 20, 40, 60, 10);
    expectPiece(strip, 2, 40, 60, 10, 60, 10);
    expectPiece(strip, 3, 10, 60, 10, 20, 10);  // the closing piece, last corner back to the first
    for (const Vertex& v : strip) {
        EXPECT_EQ(v.u, 0.0f);
        EXPECT_EQ(v.v, 0.0f);
        EXPECT_EQ(v.r, 0.0f);
        EXPECT_EQ(v.g, 1.0f);
        EXPECT_EQ(v.a, 1.0f);
    }
}

// A QUAD_TO is cut into `iterations` pieces, sampled by summing 1/iterations.
struct CurveCase {
    std::string name;
    VGint iterations;
    size_t pieces;
};

void PrintTo(const CurveCase& c, std::ostream* os) { *os << c.name; }

class OmsaPathCurve : public OmsaPath, public ::testing::WithParamInterface<CurveCase> {};

TEST_P(OmsaPathCurve, QuadStrokeHasOnePiecePerSampleEndingAtTheEndPoint) {
    vg.Seti(VG_TESSELLATION_ITERATIONS_MNK, GetParam().iterations);
    vg.DrawPath(pathOf({2, 10}, Words().points({0, 0, 50, 100, 100, 0})), kBoth);

    const std::vector<Vertex>& strip = lastStroke();
    ASSERT_EQ(strip.size(), 4 * GetParam().pieces);
    // Every piece starts where the one before ended; the first at P0, the last at E.
    float ax = 0, ay = 0;
    const float step = 1.0f / static_cast<float>(GetParam().iterations);
    float t = step;
    for (size_t i = 0; i < GetParam().pieces; ++i, t += step) {
        const float u = 1.0f - t;
        const float bx = 100 * t * t + 50 * 2 * t * u, by = 100 * 2 * t * u;
        expectPiece(strip, i, ax, ay, bx, by, 2.0f);
        ax = bx;
        ay = by;
    }
    EXPECT_NEAR(ax, 100.0f, 1e-4f);
    EXPECT_NEAR(ay, 0.0f, 1e-4f);
    // The fill is the parabola's segment: the contour holds P0 and the samples.
    EXPECT_EQ(lastFill().size(), 3 * (GetParam().pieces - 1));
}

INSTANTIATE_TEST_SUITE_P(Iterations, OmsaPathCurve,
                         ::testing::Values(CurveCase{"Default16", 16, 16}, CurveCase{"Three", 3, 3},
                                           CurveCase{"One", 1, 1}),
                         [](const ::testing::TestParamInfo<CurveCase>& info) { return info.param.name; });

TEST_F(OmsaPath, CubicAndPointRunStrokeOnePiecePerSampleOrPoint) {
    Words arc = Words().points({0, 0}).count(32);
    for (int i = 1; i <= 32; ++i) arc.points({static_cast<float>(i), static_cast<float>(i % 2)});
    vg.DrawPath(pathOf({2, 26}, arc), VG_STROKE_PATH);
    ASSERT_EQ(lastStroke().size(), 4u * 32);
    expectPiece(lastStroke(), 0, 0, 0, 1, 1, 2.0f);
    expectPiece(lastStroke(), 31, 31, 1, 32, 0, 2.0f);

    // A cubic's 16 pieces, then a line from its end point.
    vg.DrawPath(pathOf({2, 12, 4}, Words().points({0, 0, 0, 30, 30, 30, 30, 0, 60, 0})), VG_STROKE_PATH);
    ASSERT_EQ(lastStroke().size(), 4u * 17);
    float ax = 0, ay = 0, t = 0.0625f;
    for (size_t i = 0; i < 16; ++i, t += 0.0625f) {
        const float u = 1 - t;
        const float bx = 30 * t * t * t + 3 * 30 * u * t * t, by = 3 * 30 * u * t * t + 3 * 30 * u * u * t;
        expectPiece(lastStroke(), i, ax, ay, bx, by, 2.0f);
        ax = bx;
        ay = by;
    }
    expectPiece(lastStroke(), 16, 30, 0, 60, 0, 2.0f);
}

TEST_F(OmsaPath, GeometryIsHandedOutOncePerBuild) {
    setColor(fillPaint, 1, 0, 0, 1);
    const VGPath rect = rectPath(0, 0, 8, 8);
    vg.DrawPath(rect, kBoth);
    ASSERT_EQ(rec.triangles.size(), 1u);
    EXPECT_EQ(lastFill().size(), 6u);
    EXPECT_EQ(lastStroke().size(), 16u);

    // Unchanged: both callbacks are called with nothing.
    vg.DrawPath(rect, kBoth);
    ASSERT_EQ(rec.triangles.size(), 2u);
    EXPECT_TRUE(rec.triangles[1].null);
    EXPECT_EQ(rec.triangles[1].bytes, 0);
    EXPECT_TRUE(rec.strips[1].null);
    EXPECT_EQ(rec.strips[1].bytes, 0);

    // A new stroke paint alone builds nothing again.
    const VGPaint otherStroke = vg.CreatePaint();
    vg.SetPaint(otherStroke, VG_STROKE_PATH);
    vg.DrawPath(rect, kBoth);
    EXPECT_TRUE(rec.triangles.back().null);
    EXPECT_TRUE(rec.strips.back().null);
    vg.DestroyPaint(strokePaint);

    // Another fill paint object builds the fill again, with its colour; not the stroke.
    const VGPaint otherFill = vg.CreatePaint();
    setColor(otherFill, 0, 0, 1, 1);
    vg.SetPaint(otherFill, VG_FILL_PATH);
    vg.DrawPath(rect, kBoth);
    ASSERT_EQ(lastFill().size(), 6u);
    EXPECT_EQ(lastFill()[0].b, 1.0f);
    EXPECT_TRUE(rec.strips.back().null);
    vg.DestroyPaint(fillPaint);

    // Appending hands out the whole path again.
    const VGubyte line[2] = {2, 4};
    const Words points = Words().points({20, 20, 30, 30});
    vg.AppendPathData(rect, 2, line, points.data());
    vg.DrawPath(rect, kBoth);
    EXPECT_FALSE(lastFill().empty());
    EXPECT_EQ(lastStroke().size(), 20u);

    // A fill alone leaves the stroke to be handed out by the next stroke.
    vg.AppendPathData(rect, 0, nullptr, nullptr);
    vg.DrawPath(rect, VG_FILL_PATH);
    EXPECT_FALSE(lastFill().empty());
    const size_t strips = rec.strips.size();
    vg.DrawPath(rect, VG_STROKE_PATH);
    EXPECT_EQ(rec.strips.size(), strips + 1);
    EXPECT_EQ(lastStroke().size(), 20u);

    // No paint mode draws nothing at all.
    const size_t calls = rec.triangles.size() + rec.strips.size();
    vg.DrawPath(rect, 0);
    EXPECT_EQ(rec.triangles.size() + rec.strips.size(), calls);
}

// A five-pointed star drawn as one self-crossing line: its centre is inside twice.
struct FillRuleCase {
    std::string name;
    VGint rule;
    int centreCoverage;
};

void PrintTo(const FillRuleCase& c, std::ostream* os) { *os << c.name; }

class OmsaPathFillRule : public OmsaPath, public ::testing::WithParamInterface<FillRuleCase> {};

TEST_P(OmsaPathFillRule, DecidesWhetherTheOverlapIsFilled) {
    Words star;
    for (int i = 0; i < 5; ++i) {
        const double a = std::numbers::pi / 2 + i * 4 * std::numbers::pi / 5;
        star.points({static_cast<float>(100 + 50 * std::cos(a)), static_cast<float>(100 + 50 * std::sin(a))});
    }
    vg.Seti(VG_FILL_RULE, GetParam().rule);
    vg.DrawPath(pathOf({2, 4, 4, 4, 4, 0}, star), VG_FILL_PATH);
    const std::vector<Vertex>& fill = lastFill();
    ASSERT_EQ(fill.size() % 3, 0u);
    EXPECT_EQ(coverageAt(fill, 100, 100), GetParam().centreCoverage);
    EXPECT_EQ(coverageAt(fill, 100, 145), 1);  // inside the top point
    EXPECT_EQ(coverageAt(fill, 100, 30), 0);   // outside the star
    // The points alone, or the points and the centre pentagon.
    const double r = 50 * std::cos(2 * std::numbers::pi / 5) / std::cos(std::numbers::pi / 5);
    const double pentagon = 2.5 * r * r * std::sin(2 * std::numbers::pi / 5);
    const double star_ = 5 * 50 * r * std::sin(std::numbers::pi / 5);
    EXPECT_NEAR(areaOf(fill), GetParam().centreCoverage ? star_ : star_ - pentagon, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Rules, OmsaPathFillRule,
                         ::testing::Values(FillRuleCase{"EvenOdd", VG_EVEN_ODD, 0},
                                           FillRuleCase{"NonZero", VG_NON_ZERO, 1}),
                         [](const ::testing::TestParamInfo<FillRuleCase>& info) { return info.param.name; });

TEST_F(OmsaPath, StrokeWidthColourAndDegeneratePieces) {
    // No stroke paint: white. A width of 1 draws 2 wide. A line to the current point
    // adds nothing.
    vg.SetPaint(VG_INVALID_HANDLE, VG_STROKE_PATH);
    vg.DestroyPaint(strokePaint);
    vg.Setf(VG_STROKE_LINE_WIDTH, 1.0f);
    vg.DrawPath(pathOf({2, 4, 4, 6, 8}, Words().points({5, 5, 5, 5, 15, 5}).f(15).f(5)), VG_STROKE_PATH);
    const std::vector<Vertex>& strip = lastStroke();
    ASSERT_EQ(strip.size(), 4u);
    expectPiece(strip, 0, 5, 5, 15, 5, 2.0f);
    for (const Vertex& v : strip) {
        EXPECT_EQ(v.r, 1.0f);
        EXPECT_EQ(v.g, 1.0f);
        EXPECT_EQ(v.b, 1.0f);
        EXPECT_EQ(v.a, 1.0f);
    }
}

TEST_F(OmsaPath, FillWithoutAPaintOrWithAGradient) {
    // No fill paint: the corners come back as zero records.
    vg.SetPaint(VG_INVALID_HANDLE, VG_FILL_PATH);
    const VGPath rect = rectPath(10, 20, 30, 40);
    vg.DrawPath(rect, VG_FILL_PATH);
    ASSERT_EQ(lastFill().size(), 6u);
    for (const Vertex& v : lastFill()) EXPECT_EQ(v.x, 0.0f);

    // A gradient: white, with u and v across the bounds.
    vg.SetParameteri(fillPaint, VG_PAINT_TYPE, VG_PAINT_TYPE_LINEAR_GRADIENT);
    vg.SetPaint(fillPaint, VG_FILL_PATH);
    vg.DrawPath(rect, VG_FILL_PATH);
    ASSERT_EQ(lastFill().size(), 6u);
    for (const Vertex& v : lastFill()) {
        EXPECT_EQ(v.u, (v.x - 10) / 30);
        EXPECT_EQ(v.v, (v.y - 20) / 40);
        EXPECT_EQ(v.r, 1.0f);
        EXPECT_EQ(v.a, 1.0f);
    }
    const VGfloat* bounds = pathObject(rect)->getBounds();
    EXPECT_EQ(bounds[0], 10.0f);
    EXPECT_EQ(bounds[1], 20.0f);
    EXPECT_EQ(bounds[2], 40.0f);  // height
    EXPECT_EQ(bounds[3], 30.0f);  // width
}

// Segments that say the same shape in other words tessellate to the same triangles.
struct SameShapeCase {
    std::string name;
    std::vector<VGubyte> segments;
    std::vector<float> words;
    std::vector<VGubyte> plainSegments;
    std::vector<float> plainWords;
};

void PrintTo(const SameShapeCase& c, std::ostream* os) { *os << c.name; }

class OmsaPathSameShape : public OmsaPath, public ::testing::WithParamInterface<SameShapeCase> {};

TEST_P(OmsaPathSameShape, FillsAsItsPlainForm) {
    auto fillOf = [&](const std::vector<VGubyte>& segments, const std::vector<float>& values) {
        Words words;
        for (float v : values) words.f(v);
        vg.DrawPath(pathOf(segments, words), VG_FILL_PATH);
        return lastFill();
    };
    const std::vector<Vertex> fill = fillOf(GetParam().segments, GetParam().words);
    const std::vector<Vertex> plain = fillOf(GetParam().plainSegments, GetParam().plainWords);
    ASSERT_FALSE(plain.empty());
    ASSERT_EQ(fill.size(), plain.size());
    for (size_t i = 0; i < fill.size(); ++i) EXPECT_TRUE(near2(fill[i], plain[i].x, plain[i].y, 1e-3f)) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, OmsaPathSameShape,
    ::testing::Values(
        SameShapeCase{"Relative", {2, 5, 7, 9, 11, 0}, {0, 0, 40, 0, 20, 10, 10, 30, 40, 0},
                      {2, 4, 6, 8, 10, 0}, {0, 0, 40, 0, 60, 10, 70, 40, 100, 10}},
        SameShapeCase{"SmoothQuad", {2, 10, 14, 0}, {0, 0, 20, 40, 40, 0, 80, 0},
                      {2, 10, 10, 0}, {0, 0, 20, 40, 40, 0, 60, -40, 80, 0}},
        SameShapeCase{"SmoothCubic", {2, 12, 16, 0}, {0, 0, 0, 40, 40, 40, 40, 0, 80, -40, 80, 0},
                      {2, 12, 12, 0}, {0, 0, 0, 40, 40, 40, 40, 0, 40, -40, 80, -40, 80, 0}},
        SameShapeCase{"SmoothAfterALine", {2, 4, 14, 0}, {0, 0, 40, 0, 40, 40},
                      {2, 4, 10, 0}, {0, 0, 40, 0, 40, 0, 40, 40}}),
    [](const ::testing::TestParamInfo<SameShapeCase>& info) { return info.param.name; });

TEST_F(OmsaPath, ArcsFillAsEllipsePieces) {
    // Two half circles of radius 50 around (100, 100): a 32-gon inside the circle.
    vg.DrawPath(pathOf({2, 18, 18, 0}, Words().points({150, 100, 50, 50, 0, 50, 100, 50, 50, 0, 150, 100})),
                VG_FILL_PATH);
    const double polygon = 0.5 * 32 * 50 * 50 * std::sin(2 * std::numbers::pi / 32);
    EXPECT_NEAR(areaOf(lastFill()), polygon, 0.5);
    EXPECT_EQ(coverageAt(lastFill(), 100, 149), 1);
    EXPECT_EQ(coverageAt(lastFill(), 100, 51), 1);

    // A quarter circle from (150, 100) to (100, 150): counter-clockwise around (100, 100)
    // bulges away from that centre, clockwise around (150, 150) towards it.
    vg.DrawPath(pathOf({2, 18, 0}, Words().points({150, 100, 50, 50, 0, 100, 150})), VG_FILL_PATH);
    EXPECT_EQ(coverageAt(lastFill(), 130, 130), 1);
    EXPECT_EQ(coverageAt(lastFill(), 120, 120), 0);
    vg.DrawPath(pathOf({2, 20, 0}, Words().points({150, 100, 50, 50, 0, 100, 150})), VG_FILL_PATH);
    EXPECT_EQ(coverageAt(lastFill(), 130, 130), 0);
    EXPECT_EQ(coverageAt(lastFill(), 120, 120), 1);

    // A large clockwise arc of radius 50 between points 60 apart takes the long way round.
    vg.DrawPath(pathOf({2, 24, 0}, Words().points({70, 100, 50, 50, 0, 130, 100})), VG_FILL_PATH);
    const double area = areaOf(lastFill());
    EXPECT_GT(area, std::numbers::pi * 50 * 50 / 2);
    EXPECT_LT(area, std::numbers::pi * 50 * 50);
}

// A notched ribbon, which the tessellator hands over as a triangle strip: the triangle
// list made of it covers the ribbon exactly once.
TEST_F(OmsaPath, StripsBecomeTrianglesCoveringTheShapeOnce) {
    std::vector<VGubyte> segments;
    std::vector<std::pair<float, float>> corners;
    for (int i = 0; i <= 10; ++i) corners.push_back({20.0f * i, i % 2 ? 4.0f : 0.0f});
    for (int i = 9; i >= 0; --i) corners.push_back({20.0f * i + 10, i % 2 ? 6.0f : 10.0f});
    Words words;
    double shoelace = 0;
    for (size_t i = 0; i < corners.size(); ++i) {
        segments.push_back(i ? 4 : 2);
        words.points({corners[i].first, corners[i].second});
        const auto& next = corners[(i + 1) % corners.size()];
        shoelace += corners[i].first * next.second - next.first * corners[i].second;
    }
    segments.push_back(0);
    vg.DrawPath(pathOf(segments, words), VG_FILL_PATH);

    const std::vector<Vertex>& fill = lastFill();
    EXPECT_NEAR(areaOf(fill), std::fabs(shoelace) / 2, 1e-3);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(coverageAt(fill, 20.0 * i + 10, 5.0), 1) << i;      // the middle of the ribbon
        EXPECT_EQ(coverageAt(fill, 20.0 * i + 10, i % 2 ? 3.5 : 0.5), i % 2 ? 1 : 0) << i;
    }
}

TEST_F(OmsaPath, TessellatorErrorsAreReportedAndTheBuildGoesOn) {
    testing::internal::CaptureStdout();
    vg.DrawPath(pathOf({4, 4, 4}, Words().points({0, 0, 10, 0, 10, 10})), VG_FILL_PATH);
    const std::string out = testing::internal::GetCapturedStdout();
    const size_t at = out.find("tesselator error: [100152] ");
    ASSERT_NE(at, std::string::npos) << out;
    // A line of its own: it ends with its newline.
    EXPECT_NE(out.find('\n', at), std::string::npos) << out;
    EXPECT_EQ(lastFill().size(), 3u);
}

TEST_F(OmsaPath, StrokeSkipsWhatItCannotDrawWithoutLosingItsPlace) {
    testing::internal::CaptureStdout();
    // MOVE_TO, a smooth quad and an arc the stroke does not draw, then a line.
    vg.DrawPath(pathOf({2, 14, 18, 4}, Words().points({0, 0, 9, 9, 1, 1, 0, 7, 7, 20, 0})), VG_STROKE_PATH);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "unkwown command: 7\nunkwown command: 9\n");
    ASSERT_EQ(lastStroke().size(), 4u);
    expectPiece(lastStroke(), 0, 0, 0, 20, 0, 2.0f);
}

// Fills that are fanned without the tessellator must cover the pixels GLU's triangles
// cover, and each at most once (a pixel covered twice would blend twice). Fills left to
// GLU cover them as well, whatever GLU makes of them.
struct FanCase {
    std::string name;
    std::vector<float> corners;  // x, y of one closed contour
    int triangles;               // how many a fan makes; 0 where GLU must keep the fill
};

void PrintTo(const FanCase& c, std::ostream* os) { *os << c.name; }

// The corners of a full-turn canvas arc, as the canvas computes them: its start and 32
// points a single-precision step apart, which overshoot the start by a hair.
std::vector<float> canvasCircle(float x, float y, float r, float start) {
    std::vector<float> xy{x + r * std::cos(start), y + r * std::sin(start)};
    float a = start;
    for (int i = 0; i < 32; ++i) {
        a += 0.19634955f;
        xy.push_back(x + r * std::cos(a));
        xy.push_back(y + r * std::sin(a));
    }
    return xy;
}

using Triangle = std::array<double, 6>;

// GLU's own triangles for the contour, with the same rule and tolerance as the path's
// tessellator; its fans and strips turned into triangles.
std::vector<Triangle> gluTriangles(const std::vector<float>& corners, bool nonZero) {
    struct Out {
        GLenum type = 0;
        std::vector<std::array<double, 2>> primitive;
        std::vector<Triangle> triangles;
        std::deque<std::array<double, 3>> vertices;
        void end() {
            const auto& p = primitive;
            auto add = [&](size_t a, size_t b, size_t c) {
                triangles.push_back({p[a][0], p[a][1], p[b][0], p[b][1], p[c][0], p[c][1]});
            };
            for (size_t i = 2; i < p.size(); ++i) {
                if (type == GL_TRIANGLES && i % 3 == 2) add(i - 2, i - 1, i);
                if (type == GL_TRIANGLE_FAN) add(0, i - 1, i);
                if (type == GL_TRIANGLE_STRIP) add(i - 2, i - 1, i);
            }
            primitive.clear();
        }
    } out;
    GLUtesselator* tess = gluNewTess();
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA,
                    reinterpret_cast<_GLUfuncptr>(+[](GLenum type, void* o) { static_cast<Out*>(o)->type = type; }));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(+[](void* v, void* o) {
                        const auto* p = static_cast<const double*>(v);
                        static_cast<Out*>(o)->primitive.push_back({p[0], p[1]});
                    }));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(+[](void* o) { static_cast<Out*>(o)->end(); }));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA,
                    reinterpret_cast<_GLUfuncptr>(+[](double c[3], void*[4], float[4], void** result, void* o) {
                        *result = static_cast<Out*>(o)->vertices.emplace_back(std::array<double, 3>{c[0], c[1], c[2]}).data();
                    }));
    gluTessProperty(tess, GLU_TESS_TOLERANCE, 0.5);
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, nonZero ? GLU_TESS_WINDING_NONZERO : GLU_TESS_WINDING_ODD);
    gluTessBeginPolygon(tess, &out);
    gluTessBeginContour(tess);
    for (size_t i = 0; i + 1 < corners.size(); i += 2) {
        double* v = out.vertices.emplace_back(std::array<double, 3>{corners[i], corners[i + 1], 0}).data();
        gluTessVertex(tess, v, v);
    }
    gluTessEndContour(tess);
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    return out.triangles;
}

// Whether the point lies in the triangle or on its edges; and strictly inside.
bool touches(const Triangle& t, double px, double py, bool strictly) {
    auto side = [&](int a, int b) {
        return (t[2 * b] - t[2 * a]) * (py - t[2 * a + 1]) - (t[2 * b + 1] - t[2 * a + 1]) * (px - t[2 * a]);
    };
    const double d1 = side(0, 1), d2 = side(1, 2), d3 = side(2, 0);
    if (strictly) return (d1 > 0 && d2 > 0 && d3 > 0) || (d1 < 0 && d2 < 0 && d3 < 0);
    return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
}

class OmsaPathFan : public OmsaPath, public ::testing::WithParamInterface<std::tuple<FanCase, VGint>> {
protected:
    // The shape as one closed sub-path: a move to its first corner, a line to each other.
    VGPath shapePath(const FanCase& shape) {
        std::vector<VGubyte> segments{2};
        Words words;
        words.points({shape.corners[0], shape.corners[1]});
        for (size_t i = 2; i + 1 < shape.corners.size(); i += 2) {
            segments.push_back(4);
            words.points({shape.corners[i], shape.corners[i + 1]});
        }
        segments.push_back(0);
        return pathOf(segments, words);
    }
};

TEST_P(OmsaPathFan, CoversThePixelsTheTessellatorCovers) {
    const FanCase& shape = std::get<0>(GetParam());
    const VGint rule = std::get<1>(GetParam());
    vg.Seti(VG_FILL_RULE, rule);
    vg.DrawPath(shapePath(shape), VG_FILL_PATH);
    const std::vector<Vertex>& fill = lastFill();
    ASSERT_EQ(fill.size() % 3, 0u);
    std::vector<Triangle> fan;
    for (size_t i = 0; i < fill.size(); i += 3)
        fan.push_back({fill[i].x, fill[i].y, fill[i + 1].x, fill[i + 1].y, fill[i + 2].x, fill[i + 2].y});
    if (shape.triangles > 0) {
        // A fan: every triangle starts at the same corner.
        EXPECT_EQ(static_cast<int>(fan.size()), shape.triangles);
        for (const Triangle& t : fan) EXPECT_TRUE(t[0] == fan[0][0] && t[1] == fan[0][1]);
    }
    const std::vector<Triangle> reference = gluTriangles(shape.corners, rule == VG_NON_ZERO);

    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (size_t i = 0; i + 1 < shape.corners.size(); i += 2) {
        minX = std::min<double>(minX, shape.corners[i]);
        maxX = std::max<double>(maxX, shape.corners[i]);
        minY = std::min<double>(minY, shape.corners[i + 1]);
        maxY = std::max<double>(maxY, shape.corners[i + 1]);
    }
    int covered = 0;
    for (int y = static_cast<int>(std::floor(minY)) - 1; y <= static_cast<int>(std::ceil(maxY)); ++y) {
        for (int x = static_cast<int>(std::floor(minX)) - 1; x <= static_cast<int>(std::ceil(maxX)); ++x) {
            const double px = x + 0.5, py = y + 0.5;
            int inside = 0;
            bool ours = false, theirs = false;
            for (const Triangle& t : fan) {
                ours = ours || touches(t, px, py, false);
                inside += touches(t, px, py, true) ? 1 : 0;
            }
            for (const Triangle& t : reference) theirs = theirs || touches(t, px, py, false);
            EXPECT_EQ(ours, theirs) << "pixel " << x << ", " << y;
            if (shape.triangles > 0) {
                EXPECT_LE(inside, 1) << "pixel " << x << ", " << y;
            }
            covered += ours ? 1 : 0;
        }
    }
    // The shapes are big enough to cover some pixels, unless GLU leaves them empty.
    if (!reference.empty()) {
        EXPECT_GT(covered, 0);
    }
}

// With the indexed callback set, a fanned fill goes out as its corners and indices that
// name the very triangles, corner for corner, the triangle list has; a fill left to GLU
// still goes out as the list.
TEST_P(OmsaPathFan, IndexedFanNamesTheListsTriangles) {
    const FanCase& shape = std::get<0>(GetParam());
    vg.Seti(VG_FILL_RULE, std::get<1>(GetParam()));
    setColor(fillPaint, 0.25f, 0.5f, 0.75f, 1.0f);
    vg.DrawPath(shapePath(shape), VG_FILL_PATH);
    const std::vector<Vertex> list = lastFill();
    const size_t listCalls = rec.triangles.size();

    vg.SetIndexedTrianglesCallbackMNK(&Recorder::onIndexed);
    vg.DrawPath(shapePath(shape), VG_FILL_PATH);
    // The cases left to GLU go out as before (a dart is fanned from its dent, as the list
    // is); the fans of the table are indexed.
    if (rec.indexed.empty()) {
        EXPECT_EQ(shape.triangles, 0);
        ASSERT_EQ(rec.triangles.size(), listCalls + 1);
        ASSERT_EQ(lastFill().size(), list.size());
        EXPECT_EQ(std::memcmp(lastFill().data(), list.data(), list.size() * sizeof(Vertex)), 0);
        return;
    }
    EXPECT_EQ(rec.triangles.size(), listCalls);
    ASSERT_EQ(rec.indexed.size(), 1u);
    const IndexedCall& call = rec.indexed[0];
    const size_t corners = list.size() / 3 + 2;
    if (shape.triangles > 0) {
        EXPECT_EQ(list.size(), 3 * static_cast<size_t>(shape.triangles));
    }
    EXPECT_EQ(call.records.size(), corners);
    ASSERT_EQ(list.size(), call.indices.size());
    for (size_t i = 0; i < call.indices.size(); ++i) {
        ASSERT_LT(call.indices[i], call.records.size());
        // Position and colour, bit for bit.
        EXPECT_EQ(std::memcmp(&call.records[call.indices[i]], &list[i], sizeof(Vertex)), 0) << "corner " << i;
    }
    // Every corner is used: none is sent for nothing.
    std::vector<bool> used(call.records.size(), false);
    for (uint16_t index : call.indices) used[index] = true;
    EXPECT_EQ(std::count(used.begin(), used.end(), true), static_cast<long>(corners));
}

std::vector<float> twiceRound() {
    std::vector<float> xy;
    for (int k = 0; k < 12; ++k) {
        const double a = k * std::numbers::pi / 3;
        xy.push_back(static_cast<float>(50 + 30 * std::cos(a)));
        xy.push_back(static_cast<float>(50 + 30 * std::sin(a)));
    }
    return xy;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, OmsaPathFan,
    ::testing::Combine(
        ::testing::Values(
            FanCase{"Rectangle", {10, 20, 40, 20, 40, 60, 10, 60}, 2},
            FanCase{"RectangleClockwise", {10, 60, 40, 60, 40, 20, 10, 20}, 2},
            FanCase{"Triangle", {5, 5, 60, 12, 20, 50}, 1},
            FanCase{"TurnedHexagon", {30.3f, 4.7f, 55.1f, 15.2f, 58.9f, 40.6f, 33.2f, 57.4f, 8.8f, 44.1f, 4.2f, 17.9f}, 4},
            // Full-turn canvas arcs, their last point a few millionths past their first.
            FanCase{"SmallCircle", canvasCircle(20, 20, 5, 0), 30},
            FanCase{"CircleOffTheGrid", canvasCircle(100.25f, 60.75f, 12.5f, 0.7f), 30},
            FanCase{"LargeCircle", canvasCircle(300, 200, 100, 0), 30},
            FanCase{"CircleStartingBackwards", canvasCircle(120, 90, 40, -1.0f), 30},
            // Left to GLU: a corner on a straight edge, a dent, and a hexagon gone round
            // twice, whose corners all turn one way but whose inside is inside twice.
            FanCase{"CornerOnAnEdge", {10, 10, 30, 10, 50, 10, 50, 40, 10, 40}, 0},
            FanCase{"Dart", {10, 10, 60, 30, 10, 50, 25, 30}, 0},
            FanCase{"TwiceRound", twiceRound(), 0}),
        ::testing::Values(VG_NON_ZERO, VG_EVEN_ODD)),
    [](const ::testing::TestParamInfo<std::tuple<FanCase, VGint>>& info) {
        return std::get<0>(info.param).name + (std::get<1>(info.param) == VG_NON_ZERO ? "NonZero" : "EvenOdd");
    });

// A point run fills as the same points given as lines one by one: repeated corners
// dropped, a point that is not finite sending the fill to the tessellator. The runs go
// through one context, so fans of several lengths take their indices from the same
// table: each names (0, k, k + 1).
TEST_F(OmsaPath, PointRunsFillAsTheirLines) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct RunCase {
        const char* name;
        std::vector<float> points;  // the move-to point, then the run
        size_t fanTriangles;        // 0: left to the tessellator
    };
    const std::vector<RunCase> cases = {
        {"Hexagon", {30, 5, 55, 15, 59, 40, 33, 57, 9, 44, 4, 18}, 4},
        {"Triangle", {5, 5, 60, 12, 20, 50}, 1},
        {"FirstRepeatsTheMove", {10, 10, 10, 10, 50, 10, 50, 40, 10, 40}, 2},
        {"RepeatsInsideAndAtTheEnd", {10, 10, 50, 10, 50, 10, 50, 10, 50, 40, 10, 40, 10, 40}, 2},
        {"NegativeZeroRepeats", {0, 0, 40, 0, 40, -0.0f, 40, 30, 0, 30}, 2},
        {"Circle", canvasCircle(200, 100, 30, 0), 30},
        {"NotANumber", {10, 10, 50, 10, nan, 20, 50, 40, 10, 40}, 0},
        {"Infinite", {10, 10, 50, 10, 50, 40, inf, 40, 10, 40}, 0},
    };
    vg.SetIndexedTrianglesCallbackMNK(&Recorder::onIndexed);
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t runPoints = c.points.size() / 2 - 1;
        Words run;
        run.points({c.points[0], c.points[1]}).count(static_cast<int32_t>(runPoints));
        Words lines;
        std::vector<VGubyte> lineSegments{2};
        lines.points({c.points[0], c.points[1]});
        for (size_t i = 2; i + 1 < c.points.size(); i += 2) {
            run.points({c.points[i], c.points[i + 1]});
            lines.points({c.points[i], c.points[i + 1]});
            lineSegments.push_back(4);
        }
        const size_t listCalls = rec.triangles.size(), indexedCalls = rec.indexed.size();
        vg.DrawPath(pathOf({2, VG_POINT_RUN_MNK}, run), VG_FILL_PATH);
        vg.DrawPath(pathOf(lineSegments, lines), VG_FILL_PATH);
        if (c.fanTriangles == 0) {
            ASSERT_EQ(rec.indexed.size(), indexedCalls);
            ASSERT_EQ(rec.triangles.size(), listCalls + 2);
            const std::vector<Vertex>& a = rec.triangles[listCalls].records;
            const std::vector<Vertex>& b = rec.triangles[listCalls + 1].records;
            ASSERT_EQ(a.size(), b.size());
            EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(Vertex)), 0);
            continue;
        }
        ASSERT_EQ(rec.triangles.size(), listCalls);
        ASSERT_EQ(rec.indexed.size(), indexedCalls + 2);
        const IndexedCall& a = rec.indexed[indexedCalls];
        const IndexedCall& b = rec.indexed[indexedCalls + 1];
        ASSERT_EQ(a.records.size(), c.fanTriangles + 2);
        ASSERT_EQ(a.records.size(), b.records.size());
        EXPECT_EQ(std::memcmp(a.records.data(), b.records.data(), a.records.size() * sizeof(Vertex)), 0);
        EXPECT_EQ(a.indices, b.indices);
        ASSERT_EQ(a.indices.size(), 3 * c.fanTriangles);
        for (size_t k = 0; k < c.fanTriangles; ++k) {
            EXPECT_EQ(a.indices[3 * k], 0) << k;
            EXPECT_EQ(a.indices[3 * k + 1], k + 1) << k;
            EXPECT_EQ(a.indices[3 * k + 2], k + 2) << k;
        }
    }
}

}  // namespace OMSA_UNITY_ID
