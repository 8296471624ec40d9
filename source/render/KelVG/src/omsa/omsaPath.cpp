#include "render/KelVG/src/omsa/omsaPath.h"

#include <GL/glu.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <numbers>

#include "common/util/Log.h"
#include "render/KelVG/src/kvPaint.h"
#include "render/KelVG/src/omsa/omsaContext.h"

namespace KelVG {

int32_t vertexCount_ = 0;
float startVertex_[2] = {0, 0};
float lastVertex_[2] = {0, 0};

namespace {

struct Point {
    float x, y;
};

// Curve parameters s, 2s, 3s, ... with s = 1 / iterations, summed in single precision for
// as long as t < 1 + s: exactly `iterations` samples for the usual counts, the last at 1.
template <class F>
void forEachCurveSample(VGint iterations, F&& sample) {
    const float step = 1.0f / static_cast<float>(iterations);
    const float stop = 1.0f + step;
    for (float t = step; t < stop; t += step) sample(t);
}

Point quadAt(Point p0, Point k, Point e, float t) {
    const float u = 1.0f - t;
    return {e.x * t * t + k.x * 2.0f * t * u + p0.x * u * u, e.y * t * t + k.y * 2.0f * t * u + p0.y * u * u};
}

Point cubicAt(Point p0, Point k1, Point k2, Point e, float t) {
    const float u = 1.0f - t;
    return {e.x * t * t * t + 3.0f * k2.x * u * t * t + 3.0f * k1.x * u * u * t + p0.x * u * u * u,
            e.y * t * t * t + 3.0f * k2.y * u * t * t + 3.0f * k1.y * u * u * t + p0.y * u * u * u};
}

// An elliptical arc from p0 to e with radii rh, rv, its x axis turned by rotation
// degrees, cut into `pieces` points, the last exactly e. Radii too small to reach e are
// scaled up; a zero radius gives a straight line; equal end points give nothing.
template <class F>
void forEachArcPoint(Point p0, float rh, float rv, float rotation, Point e, bool large, bool counterClockwise,
                     VGint pieces, F&& point) {
    if (p0.x == e.x && p0.y == e.y) return;
    double rx = std::fabs(rh), ry = std::fabs(rv);
    if (rx == 0 || ry == 0) {
        point(e);
        return;
    }
    const double phi = rotation * std::numbers::pi / 180.0;
    const double cs = std::cos(phi), sn = std::sin(phi);
    // The mid-point between the ends in the ellipse's own axes.
    const double hx = (p0.x - e.x) / 2.0, hy = (p0.y - e.y) / 2.0;
    const double x1 = cs * hx + sn * hy, y1 = -sn * hx + cs * hy;
    const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    double coef = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0.0;
    if (large == counterClockwise) coef = -coef;
    const double cxp = coef * rx * y1 / ry, cyp = -coef * ry * x1 / rx;
    const double cx = cs * cxp - sn * cyp + (p0.x + e.x) / 2.0;
    const double cy = sn * cxp + cs * cyp + (p0.y + e.y) / 2.0;
    const double start = std::atan2((y1 - cyp) / ry, (x1 - cxp) / rx);
    double sweep = std::atan2((-y1 - cyp) / ry, (-x1 - cxp) / rx) - start;
    if (counterClockwise && sweep < 0) sweep += 2 * std::numbers::pi;
    if (!counterClockwise && sweep > 0) sweep -= 2 * std::numbers::pi;
    for (VGint i = 1; i < pieces; ++i) {
        const double a = start + sweep * i / pieces;
        const double ex = rx * std::cos(a), ey = ry * std::sin(a);
        point(Point{static_cast<float>(cx + cs * ex - sn * ey), static_cast<float>(cy + sn * ex + cs * ey)});
    }
    point(e);
}

// Walks the segments once, handing every point of the path to the sink: moveTo starts a
// sub-path, lineTo reaches a point in a straight line (curves as their samples), close
// ends the sub-path, and endSegment tells where the segment left the current point: its
// end point, or where it was for a close or a skipped segment. With flattenAll unset,
// smooth curves and arcs go to sink.unknown and are skipped, coordinates and all.
template <class Sink>
void walkSegments(const std::vector<VGubyte>& segments, const std::vector<uint32_t>& words, VGint iterations,
                  bool flattenAll, Sink& sink) {
    size_t at = 0;
    auto word = [&](size_t i) { return std::bit_cast<float>(words[at + i]); };
    Point current{0, 0};
    // The last control point of a quadratic or cubic, reflected by the smooth forms.
    Point control{0, 0};
    enum { kNone, kQuad, kCubic } lastCurve = kNone;
    for (const VGubyte segment : segments) {
        const int command = segment >> 1;
        const size_t need = segment == VG_POINT_RUN_MNK
                                ? (at < words.size() ? 2 * static_cast<size_t>(std::bit_cast<int32_t>(words[at])) + 1 : 1)
                                : static_cast<size_t>(IPath::coordinateCount(segment));
        if (at + need > words.size()) break;  // appendData keeps the words whole; never taken
        const Point origin = (segment & VG_RELATIVE) ? current : Point{0, 0};
        auto at2 = [&](size_t i) { return Point{origin.x + word(i), origin.y + word(i + 1)}; };
        auto curveKind = kNone;
        switch (segment & ~VG_RELATIVE) {
        case VG_CLOSE_PATH: sink.close(); break;
        case VG_MOVE_TO:
            current = {word(0), word(1)};
            sink.moveTo(current);
            break;
        case VG_LINE_TO:
            current = at2(0);
            sink.lineTo(current);
            break;
        case VG_HLINE_TO:
            current.x = origin.x + word(0);
            sink.lineTo(current);
            break;
        case VG_VLINE_TO:
            current.y = origin.y + word(0);
            sink.lineTo(current);
            break;
        case VG_QUAD_TO:
        case VG_SQUAD_TO: {
            if (command == (VG_SQUAD_TO >> 1) && !flattenAll) {
                sink.unknown(command);
                break;
            }
            Point k, e;
            if (command == (VG_QUAD_TO >> 1)) {
                k = at2(0);
                e = at2(2);
            } else {
                k = lastCurve == kQuad ? Point{2 * current.x - control.x, 2 * current.y - control.y} : current;
                e = at2(0);
            }
            const Point p0 = current;
            forEachCurveSample(iterations, [&](float t) { sink.lineTo(quadAt(p0, k, e, t)); });
            current = e;
            control = k;
            curveKind = kQuad;
            break;
        }
        case VG_CUBIC_TO:
        case VG_SCUBIC_TO: {
            if (command == (VG_SCUBIC_TO >> 1) && !flattenAll) {
                sink.unknown(command);
                break;
            }
            Point k1, k2, e;
            if (command == (VG_CUBIC_TO >> 1)) {
                k1 = at2(0);
                k2 = at2(2);
                e = at2(4);
            } else {
                k1 = lastCurve == kCubic ? Point{2 * current.x - control.x, 2 * current.y - control.y} : current;
                k2 = at2(0);
                e = at2(2);
            }
            const Point p0 = current;
            forEachCurveSample(iterations, [&](float t) { sink.lineTo(cubicAt(p0, k1, k2, e, t)); });
            current = e;
            control = k2;
            curveKind = kCubic;
            break;
        }
        case VG_SCCWARC_TO:
        case VG_SCWARC_TO:
        case VG_LCCWARC_TO:
        case VG_LCWARC_TO: {
            if (!flattenAll) {
                sink.unknown(command);
                break;
            }
            const VGubyte kind = segment & ~VG_RELATIVE;
            const Point e = at2(3);
            forEachArcPoint(current, word(0), word(1), word(2), e, kind == VG_LCCWARC_TO || kind == VG_LCWARC_TO,
                            kind == VG_SCCWARC_TO || kind == VG_LCCWARC_TO, iterations,
                            [&](Point p) { sink.lineTo(p); });
            current = e;
            break;
        }
        case VG_POINT_RUN_MNK: {
            const size_t points = (need - 1) / 2;
            if constexpr (requires { sink.pointRun(words.data(), points); }) {
                // A sink that takes a whole run at once: the same points as one lineTo each.
                if (points > 0) {
                    sink.pointRun(words.data() + at + 1, points);
                    current = {word(2 * points - 1), word(2 * points)};
                }
            } else {
                for (size_t i = 0; i < points; ++i) {
                    current = {word(1 + 2 * i), word(2 + 2 * i)};
                    sink.lineTo(current);
                }
            }
            break;
        }
        default: sink.unknown(command); break;
        }
        lastCurve = curveKind;
        sink.endSegment(current);
        at += need;
    }
}

// Vertices are handed to GLU as double positions; it copies them.
void tessVertexAt(GLUtesselator* tess, void* data, float x, float y) {
    GLdouble position[3] = {x, y, 0.0};
    gluTessVertex(tess, position, data);
}

}  // namespace

omsaPath::omsaPath(VGint format, VGint datatype, VGfloat scale, VGfloat bias, VGint segmentCapacityHint,
                   VGint coordCapacityHint, VGbitfield capabilities, omsaContext& context)
    : IPath(format, datatype, scale, bias, segmentCapacityHint, coordCapacityHint, capabilities), m_pContext(&context) {}

omsaPath::~omsaPath() = default;

void omsaPath::reset(VGint format, VGint datatype, VGfloat scale, VGfloat bias, VGint segmentCapacityHint,
                     VGint coordCapacityHint, VGbitfield capabilities) {
    IPath::reset(format, datatype, scale, bias, segmentCapacityHint, coordCapacityHint, capabilities);
    m_pTess = nullptr;
    m_vStrokeRecords.clear();
    m_vFillRecords.clear();
    m_vFillIndices.clear();
    m_kFillRecord = {};
    m_nPrimitiveType = 0;
    m_pCapturedFillPaint = nullptr;
    m_pCapturedStrokePaint = nullptr;
}

size_t omsaPath::storageBytes() const {
    return m_vSegments.capacity() * sizeof(VGubyte) + m_vCoordinates.capacity() * sizeof(uint32_t) +
           (m_vStrokeRecords.capacity() + m_vFillRecords.capacity()) * sizeof(VertexInfo) +
           m_vFillIndices.capacity() * sizeof(uint16_t);
}

GLUtesselator* omsaPath::createTessellator() {
    GLUtesselator* tess = gluNewTess();
    if (!tess) return nullptr;
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(&omsaPath::tessBegin));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&omsaPath::tessVertex));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(&omsaPath::tessEnd));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&omsaPath::tessCombine));
    gluTessCallback(tess, GLU_TESS_ERROR, reinterpret_cast<_GLUfuncptr>(&omsaPath::tessError));
    gluTessProperty(tess, GLU_TESS_TOLERANCE, 0.5);
    return tess;
}

void omsaPath::deleteTessellator(GLUtesselator* tess) {
    if (tess) gluDeleteTess(tess);
}

bool omsaPath::draw(VGbitfield paintModes) {
    if (paintModes == 0) return false;
    if (paintModes & VG_FILL_PATH) buildFillIfDirty();
    if ((paintModes & VG_STROKE_PATH) && m_bStrokeDirty) {
        buildStroke();
        m_bStrokeDirty = false;
    }
    endOfTesselation();
    m_pContext->render(paintModes, m_vFillRecords, m_vFillIndices, m_vStrokeRecords);
    m_vFillRecords.clear();
    m_vFillIndices.clear();
    m_vStrokeRecords.clear();
    return true;
}

void omsaPath::clear(VGbitfield capabilities) {
    IPath::clear(capabilities);
    m_vFillRecords.clear();
    m_vFillIndices.clear();
}

void omsaPath::buildFillIfDirty() {
    if (m_pContext->getFillPaint() != m_pCapturedFillPaint) {
        m_pCapturedFillPaint = m_pContext->getFillPaint();
        m_bFillDirty = true;
    }
    if (!m_bFillDirty) return;
    buildFill();
    m_bFillDirty = false;
}

void omsaPath::tessellate(float x, float y) {
    TessVertex& vertex = m_pContext->getVertexStore().emplace_back(TessVertex{x, y, 0.0f});
    tessVertexAt(m_pTess, &vertex, x, y);
}

void omsaPath::emit(float x, float y) {
    m_fBounds[kMinX] = std::min(m_fBounds[kMinX], x);
    m_fBounds[kMinY] = std::min(m_fBounds[kMinY], y);
    m_fBounds[kMaxX] = std::max(m_fBounds[kMaxX], x);
    m_fBounds[kMaxY] = std::max(m_fBounds[kMaxY], y);
    VertexInfo& record = m_vFillRecords.emplace_back(m_kFillRecord);
    record.x = x;
    record.y = y;
}

void omsaPath::emitCorners(const float* c, size_t n, size_t first) {
    const size_t had = m_vFillRecords.size();
    m_vFillRecords.resize(had + n);
    VertexInfo* out = m_vFillRecords.data() + had;
    VertexInfo record = m_kFillRecord;
    float bounds[4] = {m_fBounds[kMinX], m_fBounds[kMinY], m_fBounds[kMaxX], m_fBounds[kMaxY]};
    for (size_t k = 0, i = first; k < n; ++k, i = i + 1 == n ? 0 : i + 1) {
        const float x = c[2 * i], y = c[2 * i + 1];
        bounds[kMinX] = std::min(bounds[kMinX], x);
        bounds[kMinY] = std::min(bounds[kMinY], y);
        bounds[kMaxX] = std::max(bounds[kMaxX], x);
        bounds[kMaxY] = std::max(bounds[kMaxY], y);
        record.x = x;
        record.y = y;
        out[k] = record;
    }
    std::copy(std::begin(bounds), std::end(bounds), m_fBounds);
}

void omsaPath::buildFill() {
    m_vFillRecords.clear();
    m_vFillIndices.clear();
    // Corners become records as they come: the fill paint's colour with alpha 1 for a
    // colour paint, white for a gradient (its u and v follow once the bounds are known).
    const VGint type = m_pCapturedFillPaint ? m_pCapturedFillPaint->getPaintType() : -1;
    m_kFillRecord = {0, 0, 0, 0, 1.0f, 1.0f, 1.0f, 1.0f};
    if (type == VG_PAINT_TYPE_COLOR) {
        const float* rgb = m_pCapturedFillPaint->getColor();
        m_kFillRecord.r = rgb[0];
        m_kFillRecord.g = rgb[1];
        m_kFillRecord.b = rgb[2];
    }
    m_fBounds[kMinX] = m_fBounds[kMinY] = kBoundsSentinel;
    m_fBounds[kMaxX] = m_fBounds[kMaxY] = -kBoundsSentinel;

    if (fillConvex()) {
        m_fBounds[kHeight] = std::fabs(m_fBounds[kMaxY] - m_fBounds[kMinY]);
        m_fBounds[kWidth] = std::fabs(m_fBounds[kMaxX] - m_fBounds[kMinX]);
        return;
    }
    m_pTess = m_pContext->getTessellator();
    if (!m_pTess) {
        LOGE("KelVG::omsaPath::buildFill: no tessellator");
        return;
    }
    // Non-zero, or the odd rule: for even-odd and, as GLU's default, for any other rule.
    gluTessProperty(m_pTess, GLU_TESS_WINDING_RULE,
                    m_pContext->getFillRule() == VG_NON_ZERO ? GLU_TESS_WINDING_NONZERO : GLU_TESS_WINDING_ODD);

    // A point that is not a finite number (a NaN radius, an infinite coordinate) would
    // break GLU's sweep: it is left out of the contour and counted.
    struct FillSink {
        omsaPath& path;
        bool open = false;
        int dropped = 0;
        void moveTo(Point p) {
            if (open) gluTessEndContour(path.m_pTess);
            gluTessBeginContour(path.m_pTess);
            open = true;
            lineTo(p);
        }
        void lineTo(Point p) {
            if (std::isfinite(p.x) && std::isfinite(p.y)) {
                path.tessellate(p.x, p.y);
            } else {
                ++dropped;
            }
        }
        void close() {
            if (open) gluTessEndContour(path.m_pTess);
            open = false;
        }
        void unknown(int command) { std::printf("unkwown command: %d\n", command); }
        void endSegment(Point) {}
    } sink{*this};

    gluTessBeginPolygon(m_pTess, this);
    walkSegments(m_vSegments, m_vCoordinates, m_pContext->getTessellationIterations(), true, sink);
    if (sink.open) gluTessEndContour(m_pTess);
    if (sink.dropped > 0) {
        LOGE_LIMITED(m_pContext->droppedPointsLog(), "KelVG::omsaPath::buildFill left out %d points that are not finite",
                     sink.dropped);
    }
    gluTessEndPolygon(m_pTess);
    m_pTess = nullptr;
    // The emitted corners are copies; the tessellator's vertices are not needed any more.
    m_pContext->getVertexStore().clear();

    m_fBounds[kHeight] = std::fabs(m_fBounds[kMaxY] - m_fBounds[kMinY]);
    m_fBounds[kWidth] = std::fabs(m_fBounds[kMaxX] - m_fBounds[kMinX]);
}

namespace {

// Whether the n corners c (x, y pairs) can be fanned from corner hub: every triangle of
// the fan turns the way `counterClockwise` says, and the directions from the hub to the
// other corners, turning that way step by step, come less than a full turn round. Then
// the triangles lie side by side and cover exactly the contour's inside, under either
// winding rule.
bool fansFrom(const float* c, size_t n, size_t hub, bool counterClockwise) {
    const double hx = c[2 * hub], hy = c[2 * hub + 1];
    const size_t first = hub + 1 == n ? 0 : hub + 1;
    const double fx = c[2 * first] - hx, fy = c[2 * first + 1] - hy;
    double px = fx, py = fy;
    // Past half a turn from the first direction once a direction lies on its other side.
    bool pastHalf = false;
    for (size_t k = 2, j = first; k < n; ++k) {
        j = j + 1 == n ? 0 : j + 1;  // (hub + k) % n
        const double dx = c[2 * j] - hx, dy = c[2 * j + 1] - hy;
        const double turn = px * dy - py * dx;
        if (turn == 0 || (turn > 0) != counterClockwise) return false;
        // Each step turns less than half a turn, so the first direction is passed again
        // only after its other side was reached.
        const double side = counterClockwise ? fx * dy - fy * dx : fy * dx - fx * dy;
        const double along = fx * dx + fy * dy;
        if (!pastHalf) {
            pastHalf = side < 0 || (side == 0 && along < 0);
        } else if (side > 0 || (side == 0 && along > 0)) {
            return false;
        }
        px = dx;
        py = dy;
    }
    return true;
}

// The turn at corner i of the corners c (x, y pairs), coming from corner prev and going
// on to corner next: positive counter-clockwise, in double precision.
double cornerTurn(const float* c, size_t prev, size_t i, size_t next) {
    return (static_cast<double>(c[2 * i]) - c[2 * prev]) * (static_cast<double>(c[2 * next + 1]) - c[2 * prev + 1]) -
           (static_cast<double>(c[2 * i + 1]) - c[2 * prev + 1]) * (static_cast<double>(c[2 * next]) - c[2 * prev]);
}

// The turns at all n (3 or more) corners c into turns.
void cornerTurns(const float* c, size_t n, double* turns) {
    turns[0] = cornerTurn(c, n - 1, 0, 1);
    for (size_t i = 1; i + 1 < n; ++i) turns[i] = cornerTurn(c, i - 1, i, i + 1);
    turns[n - 1] = cornerTurn(c, n - 2, n - 1, 0);
}

// The corner of the n corners c to fan from, or n when there is none, given the turn at
// every corner (cornerTurns). Convex contours take the first corner. A full arc whose
// last point falls just short of its first has one or two corners turning against the
// rest; one of those is the hub. Straight corners, whose triangles GLU would shape
// otherwise, and anything else get none.
size_t fanHub(const float* c, size_t n, const double* turns) {
    // The turns counted by their sense, with the first two corners of each sense; the
    // sense of fewer corners is the one turning against the rest.
    int positive = 0;
    int negative = 0;
    size_t firstPositive[2] = {n, n};
    size_t firstNegative[2] = {n, n};
    for (size_t i = 0; i < n; ++i) {
        const double turn = turns[i];
        if (turn == 0) return n;
        if (turn > 0) {
            if (positive < 2) firstPositive[positive] = i;
            ++positive;
        } else {
            if (negative < 2) firstNegative[negative] = i;
            ++negative;
        }
    }
    const bool counterClockwise = positive >= negative;
    const int againstCount = counterClockwise ? negative : positive;
    const size_t* against = counterClockwise ? firstNegative : firstPositive;
    if (againstCount > 2) return n;
    if (againstCount == 0) return fansFrom(c, n, 0, counterClockwise) ? 0 : n;
    if (fansFrom(c, n, against[0], counterClockwise)) return against[0];
    if (againstCount == 2 && fansFrom(c, n, against[1], counterClockwise)) return against[1];
    return n;
}

// A last corner this close to the first, on both axes, is the first one: a full arc whose
// single-precision angle overshot its start ends a few millionths of a pixel past it,
// folding back over its first edge. GLU fills the hair-thin loop this makes, far below
// what any rasteriser's sub-pixel grid (1/256 pixel on Mesa) tells apart from no loop.
constexpr float kSameCorner = 1.0f / 1024.0f;

// The most corners 16-bit indices reach.
constexpr size_t kMaxIndexedCorners = 0x10000;

}  // namespace

bool omsaPath::fillConvex() {
    // Flatten into one contour; a second contour, an unknown segment or a point that is not
    // finite leaves it to GLU.
    struct ContourSink {
        std::vector<float>& points;
        int contours = 0;
        bool plain = true;
        bool closed = false;
        void add(Point p) {
            // A point that is not finite goes the tessellator's way, which leaves it out.
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) plain = false;
            const size_t n = points.size();
            if (n >= 2 && points[n - 2] == p.x && points[n - 1] == p.y) return;  // repeated corner
            points.push_back(p.x);
            points.push_back(p.y);
        }
        void moveTo(Point p) {
            ++contours;
            add(p);
        }
        void lineTo(Point p) {
            if (contours == 0 || closed) plain = false;
            add(p);
        }
        // The points of a run (x, y words), as lineTo to each: an arc's 32 points in one
        // pass, without a capacity check per point.
        void pointRun(const uint32_t* words, size_t count) {
            if (contours == 0 || closed) plain = false;
            const size_t had = points.size();
            points.resize(had + 2 * count);
            float* const begin = points.data();
            float* out = begin + had;
            bool finite = true;
            for (size_t i = 0; i < count; ++i) {
                const float x = std::bit_cast<float>(words[2 * i]), y = std::bit_cast<float>(words[2 * i + 1]);
                finite = finite && std::isfinite(x) && std::isfinite(y);
                if (out - begin >= 2 && out[-2] == x && out[-1] == y) continue;  // repeated corner
                out[0] = x;
                out[1] = y;
                out += 2;
            }
            points.resize(static_cast<size_t>(out - begin));
            if (!finite) plain = false;
        }
        void close() { closed = true; }
        void unknown(int) { plain = false; }
        void endSegment(Point) {}
    } sink{m_pContext->getContourScratch()};
    std::vector<float>& contour = sink.points;
    contour.clear();
    walkSegments(m_vSegments, m_vCoordinates, m_pContext->getTessellationIterations(), true, sink);
    if (!sink.plain) return false;
    size_t n = contour.size() / 2;
    if (n == 0) return true;  // nothing to fill, as GLU would find
    if (sink.contours != 1) return false;
    const float* c = contour.data();
    if (n >= 2 && c[0] == c[2 * n - 2] && c[1] == c[2 * n - 1]) --n;  // closing corner
    if (n < 3) return false;
    std::vector<double>& turns = m_pContext->getTurnScratch();
    turns.resize(n);
    cornerTurns(c, n, turns.data());
    size_t hub = fanHub(c, n, turns.data());
    if (hub == n && n > 3 && std::fabs(c[2 * n - 2] - c[0]) <= kSameCorner &&
        std::fabs(c[2 * n - 1] - c[1]) <= kSameCorner) {
        --n;
        // Without the last corner only its two neighbours turn differently.
        turns[0] = cornerTurn(c, n - 1, 0, 1);
        turns[n - 1] = cornerTurn(c, n - 2, n - 1, 0);
        hub = fanHub(c, n, turns.data());
    }
    if (hub == n) return false;
    if (m_pContext->takesIndexedFills() && n <= kMaxIndexedCorners) {
        // The corners from the hub on, and triangles (hub, k, k + 1): the corners in each
        // triangle in the order of the list form below.
        emitCorners(c, n, hub);
        const uint16_t* fan = m_pContext->fanIndices(n - 2);
        m_vFillIndices.assign(fan, fan + 3 * (n - 2));
        return true;
    }
    m_vFillRecords.reserve(3 * (n - 2));
    for (size_t k = 1; k + 1 < n; ++k) {
        const size_t i = (hub + k) % n;
        const size_t j = (hub + k + 1) % n;
        emit(c[2 * hub], c[2 * hub + 1]);
        emit(c[2 * i], c[2 * i + 1]);
        emit(c[2 * j], c[2 * j + 1]);
    }
    return true;
}

void omsaPath::tessBegin(unsigned int type, void* path) {
    static_cast<omsaPath*>(path)->m_nPrimitiveType = type;
    vertexCount_ = 0;
}

void omsaPath::tessVertex(void* vertex, void* data) {
    auto* path = static_cast<omsaPath*>(data);
    const auto* v = static_cast<const TessVertex*>(vertex);
    const int32_t k = vertexCount_++;
    switch (path->m_nPrimitiveType) {
    case GL_TRIANGLES: path->emit(v->x, v->y); break;
    case GL_TRIANGLE_STRIP:
        if (k >= 3) {
            path->emit(startVertex_[0], startVertex_[1]);
            path->emit(lastVertex_[0], lastVertex_[1]);
            path->emit(v->x, v->y);
            startVertex_[0] = lastVertex_[0];
            startVertex_[1] = lastVertex_[1];
            lastVertex_[0] = v->x;
            lastVertex_[1] = v->y;
            break;
        }
        if (k == 1) {
            startVertex_[0] = v->x;
            startVertex_[1] = v->y;
        } else if (k == 2) {
            lastVertex_[0] = v->x;
            lastVertex_[1] = v->y;
        }
        path->emit(v->x, v->y);
        break;
    case GL_TRIANGLE_FAN:
        if (k == 0) {
            startVertex_[0] = v->x;
            startVertex_[1] = v->y;
        } else if (k == 1) {
            lastVertex_[0] = v->x;
            lastVertex_[1] = v->y;
        } else {
            path->emit(startVertex_[0], startVertex_[1]);
            path->emit(lastVertex_[0], lastVertex_[1]);
            path->emit(v->x, v->y);
            lastVertex_[0] = v->x;
            lastVertex_[1] = v->y;
        }
        break;
    default: break;
    }
}

void omsaPath::tessEnd(void*) {}

void omsaPath::tessCombine(double coords[3], void*[4], float[4], void** out, void* data) {
    auto* path = static_cast<omsaPath*>(data);
    TessVertex& vertex = path->m_pContext->getVertexStore().emplace_back(
        TessVertex{static_cast<float>(coords[0]), static_cast<float>(coords[1]), static_cast<float>(coords[2])});
    *out = &vertex;
}

void omsaPath::tessError(unsigned int code) {
    std::printf("tesselator error: [%d] %s\n", static_cast<int>(code),
                reinterpret_cast<const char*>(gluErrorString(code)));
}

void omsaPath::endOfTesselation() {
    if (m_vFillRecords.empty()) return;
    const VGint type = m_pCapturedFillPaint ? m_pCapturedFillPaint->getPaintType() : -1;
    switch (type) {
    case VG_PAINT_TYPE_COLOR: break;  // complete as emitted
    case VG_PAINT_TYPE_LINEAR_GRADIENT:
    case VG_PAINT_TYPE_RADIAL_GRADIENT:
    case VG_PAINT_TYPE_LINEAR_2x3_GRADIENT_MNK:
    case VG_PAINT_TYPE_RADIAL_2x3_GRADIENT_MNK:
        for (VertexInfo& record : m_vFillRecords) {
            record.u = std::fabs(record.x - m_fBounds[kMinX]) / m_fBounds[kWidth];
            record.v = std::fabs(record.y - m_fBounds[kMinY]) / m_fBounds[kHeight];
        }
        break;
    default:  // no paint, or a pattern: as many records, all zero
        std::fill(m_vFillRecords.begin(), m_vFillRecords.end(), VertexInfo{});
        break;
    }
}

void omsaPath::buildStroke() {
    m_vStrokeRecords.clear();
    m_vStrokeRecords.reserve(100);
    if (m_pContext->getStrokePaint() != m_pCapturedStrokePaint) m_pCapturedStrokePaint = m_pContext->getStrokePaint();
    static const float sColor[3] = {1.0f, 1.0f, 1.0f};
    const float* rgb = m_pCapturedStrokePaint ? m_pCapturedStrokePaint->getColor() : sColor;
    const float halfWidth = m_pContext->getStrokeLineWidth() / 2.0f;

    // S: the sub-path's start; P: where the next piece starts.
    struct StrokeSink {
        omsaPath& path;
        float halfWidth;
        const float* rgb;
        Point start{0, 0}, piece{0, 0}, current{0, 0};
        void moveTo(Point p) { start = piece = current = p; }
        void lineTo(Point p) {
            path.buildFatLineSegment(piece.x, piece.y, p.x, p.y, halfWidth, rgb);
            piece = current = p;
        }
        void close() { path.buildFatLineSegment(current.x, current.y, start.x, start.y, halfWidth, rgb); }
        void unknown(int command) { std::printf("unkwown command: %d\n", command); }
        // A curve's next piece starts at its end point, not at its last sample.
        void endSegment(Point p) { piece = current = p; }
    } sink{*this, halfWidth, rgb};
    walkSegments(m_vSegments, m_vCoordinates, m_pContext->getTessellationIterations(), false, sink);
}

void omsaPath::buildFatLineSegment(float ax, float ay, float bx, float by, float halfWidth, const float* rgb) {
    if (ax == bx && ay == by) return;
    const float dx = bx - ax, dy = by - ay;
    const float length = std::sqrt(dx * dx + dy * dy);
    const float nx = halfWidth * dy / length, ny = halfWidth * -dx / length;
    const float r = rgb[0], g = rgb[1], b = rgb[2];
    m_vStrokeRecords.push_back({ax + nx, ay + ny, 0, 0, r, g, b, 1.0f});
    m_vStrokeRecords.push_back({ax - nx, ay - ny, 0, 0, r, g, b, 1.0f});
    m_vStrokeRecords.push_back({bx + nx, by + ny, 0, 0, r, g, b, 1.0f});
    m_vStrokeRecords.push_back({bx - nx, by - ny, 0, 0, r, g, b, 1.0f});
}

}  // namespace KelVG
