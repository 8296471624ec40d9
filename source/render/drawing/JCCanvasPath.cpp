/*
 * Turns canvas path calls into float path data in library paths and keeps them until they are
 * drawn. Whether the current path already has segments steers the building: moveTo and rect leave
 * a used path and begin another, while arc opens with a move on an empty path and joins on with a
 * line otherwise. fill and stroke walk the whole list and leave it intact, so the same paths can
 * be filled and then stroked. The resulting vertices come back through the static callbacks, which
 * push them to the quad emitter.
 */
#include "render/drawing/JCCanvasPath.h"

#include <GLES2/gl2.h>

#include <cmath>
#include <cstring>

#include "common/util/Log.h"
#include "render/KelVG/KelVGContext.h"
#include "render/drawing/JCContextSaveData.h"
#include "render/drawing/JCQuadEmitter.h"

namespace omsa {

using namespace KelVG;

namespace {

// The segment bytes the canvas appends.
constexpr VGubyte kClose = VG_CLOSE_PATH;
// Absolute, because the points are final positions and not offsets from the previous point. The
// casts to int let values of two enum types be combined.
constexpr VGubyte kMove = static_cast<int>(VG_MOVE_TO) | static_cast<int>(VG_ABSOLUTE);
constexpr VGubyte kLine = static_cast<int>(VG_LINE_TO) | static_cast<int>(VG_ABSOLUTE);
constexpr VGubyte kQuad = static_cast<int>(VG_QUAD_TO) | static_cast<int>(VG_ABSOLUTE);
constexpr VGubyte kCubic = static_cast<int>(VG_CUBIC_TO) | static_cast<int>(VG_ABSOLUTE);
constexpr VGubyte kPointRun = VG_POINT_RUN_MNK;

// The points of an arc after its first one.
constexpr int kArcPoints = 32;
constexpr float kFullTurn = 6.2831855f;
// A sweep this wide or wider is a full turn.
constexpr float kFullTurnLimit = 6.2517695f;
// A full turn split over the arc's points: 32 * 0.19634955 is about 6.2831856.
constexpr float kFullTurnStep = 0.19634955f;
// arcTo divides by lengths; one this small or smaller gives no usable direction.
constexpr float kArcEpsilon = 1e-6f;

// The coordinates of a point run: the start point, the count word, then the points.
struct PointRun {
    float start[2];
    // An integer among floats: the whole struct is handed over as raw path data, so it keeps its
    // own bit pattern here.
    int32_t count;
    float points[kArcPoints * 2];
};
// 67 words, 268 bytes. Padding or a changed member would shift every point behind it.
static_assert(sizeof(PointRun) == (2 + 1 + kArcPoints * 2) * 4, "a point run is packed 32-bit words");

// The cosine and sine of an arc's corner angle.
void corner(float a, float& c, float& s) {
    c = std::cos(a);
    s = std::sin(a);
}

// The corners of a full turn from angle 0, the most common arc: cosine and sine of each
// angle reached by adding the step as the arc does, so a point from the table is the
// point the arc would compute.
struct FullTurnCorners {
    float cs[kArcPoints][2];
    FullTurnCorners() {
        float a = 0.f;
        for (auto& k : cs) {
            // The step is added first, so entry 0 is the corner at 0.196 and the last entry closes
            // the turn at about 6.283. The start angle itself is not in the table, as arc sends it
            // separately.
            a += kFullTurnStep;
            corner(a, k[0], k[1]);
        }
    }
};

// The corners of a rectangle under the matrix, clockwise from its origin.
void rectCorners(const Matrix32& m, float x, float y, float w, float h, float* p) {
    // Each corner is transformed by itself, so a rotated or skewed rectangle keeps its true shape.
    m.transVert(x, y, p[0], p[1]);
    m.transVert(x + w, y, p[2], p[3]);
    m.transVert(x + w, y + h, p[4], p[5]);
    m.transVert(x, y + h, p[6], p[7]);
}

}  // namespace

// The callbacks are static because the library takes plain function pointers; user carries the
// object back. The length is in bytes, not vertices.
void JCCanvasPath::onTriangles(void* data, int byteLength, void* user) {
    if (user != nullptr) static_cast<JCCanvasPath*>(user)->m_pOut->pushPathVertices(GL_TRIANGLES, data, byteLength);
}

void JCCanvasPath::onTriStrips(void* data, int byteLength, void* user) {
    if (user != nullptr) {
        static_cast<JCCanvasPath*>(user)->m_pOut->pushPathVertices(GL_TRIANGLE_STRIP, data, byteLength);
    }
}

void JCCanvasPath::onIndexedTriangles(void* vertices, int vertexBytes, const uint16_t* indices, int indexBytes,
                                      void* user) {
    if (user != nullptr) {
        static_cast<JCCanvasPath*>(user)->m_pOut->pushPathIndexed(vertices, vertexBytes, indices, indexBytes);
    }
}

// The 1024 by 768 surface is only a starting size that setSize replaces. A path is current from
// here on, so the building calls have a valid handle to append to.
JCCanvasPath::JCCanvasPath(JCContextSaveData* states, JCQuadEmitter* out)
    : m_pStates(states),
      m_pOut(out),
      m_pPathContext(std::make_unique<KelVGContext>(1024, 768, VG_RENDERING_BACKEND_TYPE_OMSA_MNK, &onTriangles,
                                                    &onTriStrips, this)) {
    m_pPathContext->SetIndexedTrianglesCallbackMNK(&onIndexedTriangles);
    m_vPaths.reserve(20);
    startNewPath();
    m_nFillPaint = m_pPathContext->CreatePaint();
    m_nStrokePaint = m_pPathContext->CreatePaint();
    // Each paint is bound once to its own mode. Afterwards only the colours change, and the paint
    // mode given to DrawPath picks which of the two is used.
    m_pPathContext->SetPaint(m_nFillPaint, VG_FILL_PATH);
    m_pPathContext->SetPaint(m_nStrokePaint, VG_STROKE_PATH);
}

JCCanvasPath::~JCCanvasPath() {
    for (VGPath path : m_vPaths) {
        m_pPathContext->ClearPath(path, 0);
        m_pPathContext->DestroyPath(path);
    }
    m_vPaths.clear();
    // The library deletes the paints current at its end: both are.
    m_pPathContext.reset();
}

void JCCanvasPath::setSize(int width, int height) {
    // Kept for loadSurfaceMatrix, which reads it before each draw.
    m_nHeight = height;
    m_pPathContext->ResizeSurfaceMNK(width, height);
}

void JCCanvasPath::setPaintColor(VGPaint paint, uint32_t colour) {
    // The library wants red, green, blue, alpha from 0 to 1. For example 0x80FF4000 gives 1,
    // 0.251, 0 and 0.502.
    const float rgba[4] = {static_cast<float>((colour >> 16) & 0xFF) / 255.f,
                           static_cast<float>((colour >> 8) & 0xFF) / 255.f, static_cast<float>(colour & 0xFF) / 255.f,
                           static_cast<float>(colour >> 24) / 255.f};
    m_pPathContext->SetParameterfv(paint, VG_PAINT_COLOR, 4, rgba);
}

void JCCanvasPath::setFillColor(uint32_t colour) { setPaintColor(m_nFillPaint, colour); }

void JCCanvasPath::setStrokeColor(uint32_t colour) { setPaintColor(m_nStrokePaint, colour); }

void JCCanvasPath::setLineWidth(int32_t width) {
    // The library strokes a width of 1 or less 2 pixels wide.
    m_pPathContext->Setf(VG_STROKE_LINE_WIDTH, static_cast<float>(width));
}

// The previous path stays in the list and is still drawn; only the place where segments are
// appended moves. Scale 1 and bias 0 make the library take coordinates as given.
void JCCanvasPath::startNewPath() {
    m_nCurrentPath =
        m_pPathContext->CreatePath(VG_PATH_FORMAT_STANDARD, VG_PATH_DATATYPE_F, 1.f, 0.f, 0, 0, VG_PATH_CAPABILITY_ALL);
    m_vPaths.push_back(m_nCurrentPath);
}

int JCCanvasPath::currentPathSegments() const {
    return m_pPathContext->GetParameteri(m_nCurrentPath, VG_PATH_NUM_SEGMENTS);
}

void JCCanvasPath::appendSegments(const uint8_t* segments, int count, const void* data) {
    vgAppendPathData(m_nCurrentPath, count, segments, data);
}

void JCCanvasPath::setCurrentPoint(float x, float y, float rawX, float rawY) {
    m_fCurrentX = x;
    m_fCurrentY = y;
    m_fCurrentRawX = rawX;
    m_fCurrentRawY = rawY;
    m_bHasCurrentPoint = true;
}

void JCCanvasPath::forgetCurrentPoint() {
    m_bHasCurrentPoint = false;
    m_fCurrentX = m_fCurrentY = 0.f;
    m_fCurrentRawX = m_fCurrentRawY = 0.f;
}

void JCCanvasPath::clearAll() {
    for (VGPath path : m_vPaths) {
        m_pPathContext->ClearPath(path, 0);
        m_pPathContext->DestroyPath(path);
    }
    m_vPaths.clear();
    m_vPaths.reserve(20);
    // The list must not stay empty: the current handle still names a path destroyed above until
    // this replaces it.
    startNewPath();
}

void JCCanvasPath::beginPath() {
    forgetCurrentPoint();
    clearAll();
}

void JCCanvasPath::moveTo(float x, float y) {
    // An empty current path is reused, so a move right after beginPath adds no extra path.
    if (currentPathSegments() > 0) startNewPath();
    float p[2];
    matrix().transVert(x, y, p[0], p[1]);
    setCurrentPoint(p[0], p[1], x, y);
    appendSegments(&kMove, 1, p);
}

void JCCanvasPath::lineTo(float x, float y) {
    float p[2];
    matrix().transVert(x, y, p[0], p[1]);
    setCurrentPoint(p[0], p[1], x, y);
    appendSegments(&kLine, 1, p);
}

void JCCanvasPath::quadraticCurveTo(float cx, float cy, float x, float y) {
    const Matrix32& m = matrix();
    float p[4];
    m.transVert(cx, cy, p[0], p[1]);
    m.transVert(x, y, p[2], p[3]);
    // Only the end point becomes current; the control point just shapes the curve.
    setCurrentPoint(p[2], p[3], x, y);
    appendSegments(&kQuad, 1, p);
}

void JCCanvasPath::bezierCurveTo(float c1x, float c1y, float c2x, float c2y, float x, float y) {
    const Matrix32& m = matrix();
    float p[6];
    m.transVert(c1x, c1y, p[0], p[1]);
    m.transVert(c2x, c2y, p[2], p[3]);
    m.transVert(x, y, p[4], p[5]);
    setCurrentPoint(p[4], p[5], x, y);
    appendSegments(&kCubic, 1, p);
}

void JCCanvasPath::closePath() {
    if (currentPathSegments() > 0) {
        appendSegments(&kClose, 1, nullptr);
        // Later segments go into a fresh path instead of following the close. An arc drawn next
        // finds no segments and so opens with a move.
        startNewPath();
    }
    forgetCurrentPoint();
}

void JCCanvasPath::rect(float x, float y, float w, float h) {
    // Stored untransformed, unlike the corners below, because a clip applies the matrix itself.
    m_pStates->m_pCurrentContextData->m_kPathRect.setTo(x, y, w, h);
    if (currentPathSegments() > 0) startNewPath();
    float p[8];
    rectCorners(matrix(), x, y, w, h, p);
    // The move and three lines use up the eight floats; the close takes no coordinates and draws
    // the fourth side.
    static const VGubyte segments[5] = {kMove, kLine, kLine, kLine, kClose};
    appendSegments(segments, 5, p);
    startNewPath();
    forgetCurrentPoint();
}

void JCCanvasPath::arc(float x, float y, float r, float startAngle, float endAngle, bool anticlockwise) {
    const int n = currentPathSegments();
    if (n == 0) startNewPath();
    // A copy: the points written below could be the matrix as far as the compiler
    // knows, and it would read the matrix again for every point.
    const Matrix32 m = matrix();
    PointRun run;
    m.transVert(x + r * std::cos(startAngle), y + r * std::sin(startAngle), run.start[0], run.start[1]);
    float d = endAngle - startAngle;
    float step;
    if (d >= kFullTurnLimit || d <= -kFullTurnLimit) {
        step = kFullTurnStep;
    } else {
        // Brings the sweep to the sign of the wanted direction. One turn is enough, as the sweep
        // is shorter than a full turn here. From 0 to 1.5708, clockwise keeps 1.5708, a step of
        // 0.0491; anticlockwise gives 1.5708 - 6.2832 = -4.7124, a step of -0.1473. A sweep of 0
        // stays 0 and puts all the points on the start.
        if (anticlockwise) {
            if (d > 0.f) d -= kFullTurn;
        } else if (d < 0.f) {
            d += kFullTurn;
        }
        step = d * 0.03125f;
    }
    run.count = kArcPoints;
    float rawX = 0.f, rawY = 0.f;
    if (step == kFullTurnStep && startAngle == 0.f) {
        // Built on first use and then shared by all canvases; radius, centre and matrix are
        // applied per arc.
        static const FullTurnCorners table;
        for (int i = 0; i < kArcPoints; ++i) {
            rawX = x + r * table.cs[i][0];
            rawY = y + r * table.cs[i][1];
            m.transVert(rawX, rawY, run.points[2 * i], run.points[2 * i + 1]);
        }
    } else {
        float a = startAngle;
        for (int i = 0; i < kArcPoints; ++i) {
            a += step;
            float c = 0.f, sn = 0.f;
            corner(a, c, sn);
            rawX = x + r * c;
            rawY = y + r * sn;
            m.transVert(rawX, rawY, run.points[2 * i], run.points[2 * i + 1]);
        }
    }
    setCurrentPoint(run.points[2 * kArcPoints - 2], run.points[2 * kArcPoints - 1], rawX, rawY);
    // On a used path the line joins the last point to the arc's start.
    const VGubyte segments[2] = {n == 0 ? kMove : kLine, kPointRun};
    appendSegments(segments, 2, &run);
}

void JCCanvasPath::arcTo(float x1, float y1, float x2, float y2, float radius) {
    // Works from the untransformed current point, since the arguments are untransformed too; the
    // matrix is applied only to the finished points.
    float e0x = m_fCurrentRawX - x1, e0y = m_fCurrentRawY - y1;
    const float l0 = std::sqrt(e0x * e0x + e0y * e0y);
    if (l0 <= kArcEpsilon) {
        LOGE("JCHtml5Context::arcTo error1 cp=start");
        return;
    }
    float e1x = x2 - x1, e1y = y2 - y1;
    const float l1 = std::sqrt(e1x * e1x + e1y * e1y);
    if (l1 <= kArcEpsilon) {
        LOGE("JCHtml5Context::arcTo error2 ed=cp");
        return;
    }
    e0x /= l0;
    e0y /= l0;
    e1x /= l1;
    e1y /= l1;
    float bx = e0x + e1x, by = e0y + e1y;
    const float lb = std::sqrt(bx * bx + by * by);
    // Opposite unit directions cancel out, leaving no bisector to normalise.
    if (lb <= kArcEpsilon) {
        LOGE("JCHtml5Context::arcTo error2");
        return;
    }
    bx /= lb;
    by /= lb;
    // Half the swept angle, the distance from the corner to the tangent points and the
    // centre on the bisector.
    const float theta = 1.5707964f - std::acos(e0x * bx + e0y * by);
    const float t = radius / std::tan(theta);
    const float t0x = x1 + e0x * t, t0y = y1 + e0y * t;
    const float e = std::sqrt(radius * radius + t * t);
    const float cx = x1 + bx * e, cy = y1 + by * e;
    // The cross product's sign picks the turning side, and 0.03125 is one of 32 steps. Coming from
    // the left and turning down at a right angle, theta is 0.7854 and delta -0.0491, so the 32
    // steps sweep a quarter turn.
    const float delta = theta * (e1y * e0x - e1x * e0y >= 0.f ? 2.f : -2.f) * 0.03125f;
    const float s = std::sin(delta), c = std::cos(delta);

    const Matrix32& m = matrix();
    PointRun run;
    m.transVert(t0x, t0y, run.start[0], run.start[1]);
    run.count = kArcPoints;
    float vx = t0x - cx, vy = t0y - cy;
    for (int i = 0; i < kArcPoints; ++i) {
        // Rotates the radius vector by -delta, so one sine and cosine serve all the points. Both
        // results are computed before either is stored, as each needs the old pair.
        const float nx = c * vx + s * vy;
        const float ny = c * vy - s * vx;
        vx = nx;
        vy = ny;
        m.transVert(cx + vx, cy + vy, run.points[2 * i], run.points[2 * i + 1]);
    }
    setCurrentPoint(run.points[2 * kArcPoints - 2], run.points[2 * kArcPoints - 1], cx + vx, cy + vy);
    static const VGubyte segments[2] = {kLine, kPointRun};
    appendSegments(segments, 2, &run);
}

void JCCanvasPath::loadSurfaceMatrix() {
    // LoadMatrix replaces the matrix of the current mode, so the mode is set first.
    m_pPathContext->Seti(VG_MATRIX_MODE, VG_MATRIX_PATH_USER_TO_SURFACE);
    const VGfloat matrix[9] = {1.f, 0.f, 0.f, 0.f, -1.f, static_cast<float>(m_nHeight), 0.f, 0.f, 1.f};
    m_pPathContext->LoadMatrix(matrix);
}

void JCCanvasPath::drawPaths(VGbitfield paintMode) {
    loadSurfaceMatrix();
    // Drawing hands vertices to the quad emission, which never changes the list.
    for (VGPath path : m_vPaths) m_pPathContext->DrawPath(path, paintMode);
}

void JCCanvasPath::fill() { drawPaths(VG_FILL_PATH); }

void JCCanvasPath::stroke() { drawPaths(VG_STROKE_PATH); }

void JCCanvasPath::strokeRect(float x, float y, float w, float h) {
    float p[8];
    rectCorners(matrix(), x, y, w, h, p);
    // This path never enters the list, so later fills and strokes do not see it and clearAll will
    // not free it; it has to be destroyed here. The state's path rectangle is left alone too.
    const VGPath path =
        m_pPathContext->CreatePath(VG_PATH_FORMAT_STANDARD, VG_PATH_DATATYPE_F, 1.f, 0.f, 0, 0, VG_PATH_CAPABILITY_ALL);
    static const VGubyte segments[5] = {kMove, kLine, kLine, kLine, kClose};
    vgAppendPathData(path, 5, segments, p);
    loadSurfaceMatrix();
    m_pPathContext->DrawPath(path, VG_STROKE_PATH);
    m_pPathContext->ClearPath(path, 0);
    m_pPathContext->DestroyPath(path);
    startNewPath();
    forgetCurrentPoint();
}

}  // namespace omsa
