// Vector paths as the canvas makes them: 1000 paths, half of them arcs (a MOVE_TO and a
// run of 32 points) and half five-pointed stars (ten corners, closed).
//   Fill: each path appended again and filled through the API object, records handed out
//   to a callback that sums their bytes.
//   Stroke: the same, stroked; the counter per_piece is the time per straight piece.
//   GluDirect: the reference, the same contours tessellated by calling libGLU directly
//   with a minimal callback set and one tessellator for the run. The set includes combine:
//   an arc's last point lands a rounding error away from its first, the edges cross, and
//   without combine GLU gives up on two polygons in three.
//   FillAndStroke: both at once, as a canvas that fills and strokes its path.
// The counter corners is the vertices handed out per run: records of a triangle list for
// the API object, GLU's fans and strips as they come for the reference.
// Goal: Fill within 1.3 x GluDirect.
#include <benchmark/benchmark.h>

#include <GL/glu.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <numbers>
#include <vector>

#include "render/KelVG/KelVGContext.h"
#include "render/geometry/RectGeometry.h"

namespace {

constexpr int kPaths = 1000;

struct Contour {
    std::vector<KelVG::VGubyte> segments;
    std::vector<uint32_t> words;
    std::vector<GLdouble> points;  // x, y, z per corner, for the direct calls
    int pieces = 0;                // straight pieces of its stroke
};

uint32_t wordOf(float value) {
    uint32_t word;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

void addPoint(Contour& c, float x, float y, bool toWords = true) {
    if (toWords) {
        c.words.push_back(wordOf(x));
        c.words.push_back(wordOf(y));
    }
    c.points.insert(c.points.end(), {x, y, 0.0});
}

std::vector<Contour> makeContours() {
    std::vector<Contour> contours;
    for (int i = 0; i < kPaths; ++i) {
        const float cx = static_cast<float>(40 + (i * 37) % 944), cy = static_cast<float>(40 + (i * 53) % 688);
        const float r = static_cast<float>(10 + i % 31);
        Contour c;
        if (i % 2 == 0) {
            // arc(cx, cy, r, 0, 2 pi): the first point, then 32 points a 32nd of a turn apart.
            c.segments = {2, 26};
            addPoint(c, cx + r, cy);
            c.words.push_back(32);
            float a = 0;
            for (int k = 0; k < 32; ++k) {
                a += 0.19634955f;
                addPoint(c, cx + r * std::cos(a), cy + r * std::sin(a));
            }
            c.pieces = 32;
        } else {
            c.segments.push_back(2);
            for (int k = 0; k < 10; ++k) {
                const double a = std::numbers::pi / 2 + k * std::numbers::pi / 5;
                const float radius = k % 2 ? r * 0.4f : r;
                addPoint(c, cx + radius * static_cast<float>(std::cos(a)), cy + radius * static_cast<float>(std::sin(a)));
                if (k) c.segments.push_back(4);
            }
            c.segments.push_back(0);
            c.pieces = 10;
        }
        contours.push_back(std::move(c));
    }
    return contours;
}

struct Sink {
    int64_t bytes = 0;
    static void onVertices(void*, int bytes, void* user) { static_cast<Sink*>(user)->bytes += bytes; }
};

void drawAll(benchmark::State& state, KelVG::VGbitfield modes) {
    const std::vector<Contour> contours = makeContours();
    Sink sink;
    omsa::KelVGContext vg(1024, 768, 2, &Sink::onVertices, &Sink::onVertices, &sink);
    const KelVG::VGPaint fill = vg.CreatePaint(), stroke = vg.CreatePaint();
    const float red[4] = {1, 0, 0, 1};
    vg.SetParameterfv(fill, KelVG::VG_PAINT_COLOR, 4, red);
    vg.SetParameterfv(stroke, KelVG::VG_PAINT_COLOR, 4, red);
    vg.SetPaint(fill, KelVG::VG_FILL_PATH);
    vg.SetPaint(stroke, KelVG::VG_STROKE_PATH);
    vg.Setf(KelVG::VG_STROKE_LINE_WIDTH, 3.0f);
    std::vector<KelVG::VGPath> paths;
    int64_t pieces = 0;
    for (const Contour& c : contours) {
        paths.push_back(vg.CreatePath(0, 3, 1.0f, 0.0f, 0, 0, 0xFFF));
        pieces += c.pieces;
    }
    int64_t bytes = 0;
    for (auto _ : state) {
        const int64_t before = sink.bytes;
        for (size_t i = 0; i < contours.size(); ++i) {
            const Contour& c = contours[i];
            vg.ClearPath(paths[i], 0);
            vg.AppendPathData(paths[i], static_cast<int>(c.segments.size()), c.segments.data(), c.words.data());
            vg.DrawPath(paths[i], modes);
        }
        benchmark::DoNotOptimize(sink.bytes);
        bytes = sink.bytes - before;
    }
    for (KelVG::VGPath path : paths) vg.DestroyPath(path);
    if (sink.bytes == 0) state.SkipWithError("nothing was built");
    state.counters["paths"] = kPaths;
    state.counters["corners"] = static_cast<double>(bytes / sizeof(omsa::RectGeometry::VertexInfo));
    if (modes == KelVG::VG_STROKE_PATH)
        state.counters["per_piece"] =
            benchmark::Counter(static_cast<double>(pieces), benchmark::Counter::kIsIterationInvariantRate |
                                                                benchmark::Counter::kInvert);
}

void Fill(benchmark::State& state) { drawAll(state, KelVG::VG_FILL_PATH); }
BENCHMARK(Fill)->Unit(benchmark::kMillisecond);

void Stroke(benchmark::State& state) { drawAll(state, KelVG::VG_STROKE_PATH); }
BENCHMARK(Stroke)->Unit(benchmark::kMillisecond);

void FillAndStroke(benchmark::State& state) { drawAll(state, KelVG::VG_FILL_PATH | KelVG::VG_STROKE_PATH); }
BENCHMARK(FillAndStroke)->Unit(benchmark::kMillisecond);

// The least a caller of libGLU does: keep the emitted corners, and give GLU the vertices
// it makes where edges cross.
struct Direct {
    std::vector<float> corners;
    std::deque<std::array<GLdouble, 3>> made;
    static void GLAPIENTRY begin(GLenum, void*) {}
    static void GLAPIENTRY vertex(void* data, void* user) {
        const auto* p = static_cast<const GLdouble*>(data);
        auto& corners = static_cast<Direct*>(user)->corners;
        corners.push_back(static_cast<float>(p[0]));
        corners.push_back(static_cast<float>(p[1]));
    }
    static void GLAPIENTRY end(void*) {}
    static void GLAPIENTRY combine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* user) {
        auto& made = static_cast<Direct*>(user)->made;
        made.push_back({coords[0], coords[1], coords[2]});
        *out = made.back().data();
    }
};

void GluDirect(benchmark::State& state) {
    const std::vector<Contour> contours = makeContours();
    GLUtesselator* tess = gluNewTess();
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(&Direct::begin));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&Direct::vertex));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(&Direct::end));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&Direct::combine));
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
    gluTessProperty(tess, GLU_TESS_TOLERANCE, 0.5);
    Direct direct;
    int64_t corners = 0;
    for (auto _ : state) {
        for (const Contour& c : contours) {
            direct.corners.clear();
            direct.made.clear();
            gluTessBeginPolygon(tess, &direct);
            gluTessBeginContour(tess);
            for (size_t k = 0; k < c.points.size(); k += 3)
                gluTessVertex(tess, const_cast<GLdouble*>(&c.points[k]), const_cast<GLdouble*>(&c.points[k]));
            gluTessEndContour(tess);
            gluTessEndPolygon(tess);
            corners += static_cast<int64_t>(direct.corners.size());
        }
        benchmark::DoNotOptimize(corners);
    }
    gluDeleteTess(tess);
    state.counters["paths"] = kPaths;
    state.counters["corners"] = benchmark::Counter(static_cast<double>(corners / 2), benchmark::Counter::kAvgIterations);
}
BENCHMARK(GluDirect)->Unit(benchmark::kMillisecond);

}  // namespace
