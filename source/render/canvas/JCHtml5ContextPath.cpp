// The path operations of JCHtml5Context: sub-paths as path-library paths, filled and
// stroked by the library's engine backend, whose vertex records come back through
// onVGData into the canvas's mesh.
#include <GLES2/gl2.h>

#include <cmath>
#include <cstring>

#include "common/util/Log.h"
#include "render/gpu/JCBrennMesh2D.h"
#include "render/gpu/JCMaterial.h"
#include "render/gpu/JCMaterialManager.h"
#include "render/canvas/JCHtml5Context.h"
#include "render/gpu/JC2DShaderManager.h"
#include "render/KelVG/KelVGContext.h"

namespace omsa {

using namespace KelVG;

namespace {

// The segment bytes the canvas appends.
constexpr VGubyte kClose = VG_CLOSE_PATH;
// The command and VG_ABSOLUTE come from different enums, so both are cast to int before they are
// combined. Coordinates are absolute because the state matrix has already turned each point into
// canvas pixels.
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
// A full turn divided by the 32 points of an arc: 6.2831855 / 32.
constexpr float kFullTurnStep = 0.19634955f;
// arcTo treats a vector this short or shorter as having no direction, which keeps it from dividing
// by zero.
constexpr float kArcEpsilon = 1e-6f;

// The coordinates of a point run: the start point, the count word, then the points.
struct PointRun {
    // Read by the move or line segment that comes before the point run; the run itself begins at
    // count.
    float start[2];
    int32_t count;
    float points[kArcPoints * 2];
};
// 67 words, 268 bytes. The library reads the struct as one packed stream, so padding would shift
// every point after it.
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
    // Entry i belongs to the angle (i + 1) * step: the start point is not in the table, and the
    // last entry closes the circle.
    float cs[kArcPoints][2];
    FullTurnCorners() {
        float a = 0.f;
        for (auto& k : cs) {
            a += kFullTurnStep;
            corner(a, k[0], k[1]);
        }
    }
};

}  // namespace

// The library's C-style callbacks carry the canvas in user; this one and the two below only add
// the data type and hand over to the canvas.
void onVGTriangles(void* data, int byteLength, void* user) {
    if (user != nullptr) static_cast<JCHtml5Context*>(user)->onVGData(VG_DATA_TYPE_TRIANGLES, data, byteLength);
}

void onVGTriStrips(void* data, int byteLength, void* user) {
    if (user != nullptr) static_cast<JCHtml5Context*>(user)->onVGData(VG_DATA_TYPE_TRIANGLE_STRIP, data, byteLength);
}

void onVGIndexedTriangles(void* vertices, int vertexBytes, const uint16_t* indices, int indexBytes, void* user) {
    if (user != nullptr) static_cast<JCHtml5Context*>(user)->onVGIndexedData(vertices, vertexBytes, indices, indexBytes);
}

// The new path becomes the target of appendSegments, while the earlier ones stay in m_vPaths and
// are still drawn by fill and stroke until cleareAllPath destroys them.
void JCHtml5Context::startNewPath() {
    m_nCurrentPath = m_pPathContext->CreatePath(VG_PATH_FORMAT_STANDARD, VG_PATH_DATATYPE_F, 1.f, 0.f, 0, 0,
                                                VG_PATH_CAPABILITY_ALL);
    m_vPaths.push_back(m_nCurrentPath);
}

// Callers use it to tell whether the current path can be reused: an empty one can, one with
// segments must be left as a finished sub-path.
int JCHtml5Context::currentPathSegments() const {
    return m_pPathContext->GetParameteri(m_nCurrentPath, VG_PATH_NUM_SEGMENTS);
}

// count is the number of segment bytes, not of floats. The coordinates of all the segments follow
// each other in data, and a close segment takes none, so data may be null for it.
void JCHtml5Context::appendSegments(const uint8_t* segments, int count, const void* data) {
    vgAppendPathData(m_nCurrentPath, count, segments, data);
}

// The point is kept twice: in canvas pixels, and raw as the script gave it. arcTo works from the
// raw one and so starts from (0, 0) after this.
void JCHtml5Context::forgetCurrentPoint() {
    m_bHasCurrentPoint = false;
    m_fCurrentX = m_fCurrentY = 0.f;
    m_fCurrentRawX = m_fCurrentRawY = 0.f;
}

// Ends by starting an empty path, so that there is a valid current path for the next append or
// segment query.
void JCHtml5Context::cleareAllPath() {
    for (VGPath path : m_vPaths) {
        m_pPathContext->ClearPath(path, 0);
        m_pPathContext->DestroyPath(path);
    }
    m_vPaths.clear();
    m_vPaths.reserve(20);
    startNewPath();
}

void JCHtml5Context::beginPath() {
    forgetCurrentPoint();
    cleareAllPath();
    // clip does nothing while this flag is set, so a new path has to clear it before it can clip.
    state()->m_bClipApplied = 0;
}

// Each sub-path gets a library path of its own. The point is transformed now, so a later change of
// the matrix moves only the points added after it.
void JCHtml5Context::moveTo(float x, float y) {
    if (currentPathSegments() > 0) startNewPath();
    float p[2];
    state()->m_kMatrix.transVert(x, y, p[0], p[1]);
    m_fCurrentX = p[0];
    m_fCurrentY = p[1];
    m_fCurrentRawX = x;
    m_fCurrentRawY = y;
    m_bHasCurrentPoint = true;
    appendSegments(&kMove, 1, p);
}

void JCHtml5Context::lineTo(float x, float y) {
    float p[2];
    state()->m_kMatrix.transVert(x, y, p[0], p[1]);
    m_fCurrentX = p[0];
    m_fCurrentY = p[1];
    m_fCurrentRawX = x;
    m_fCurrentRawY = y;
    m_bHasCurrentPoint = true;
    appendSegments(&kLine, 1, p);
}

// Both points go through the matrix as it is now, and the control point comes first, as the
// segment expects. Only the end point becomes the current point.
void JCHtml5Context::quadraticCurveTo(float cx, float cy, float x, float y) {
    const Matrix32& m = state()->m_kMatrix;
    float p[4];
    m.transVert(cx, cy, p[0], p[1]);
    m.transVert(x, y, p[2], p[3]);
    m_bHasCurrentPoint = true;
    m_fCurrentX = p[2];
    m_fCurrentY = p[3];
    m_fCurrentRawX = x;
    m_fCurrentRawY = y;
    appendSegments(&kQuad, 1, p);
}

void JCHtml5Context::bezierCurveTo(float c1x, float c1y, float c2x, float c2y, float x, float y) {
    const Matrix32& m = state()->m_kMatrix;
    float p[6];
    m.transVert(c1x, c1y, p[0], p[1]);
    m.transVert(c2x, c2y, p[2], p[3]);
    m.transVert(x, y, p[4], p[5]);
    m_bHasCurrentPoint = true;
    m_fCurrentX = p[4];
    m_fCurrentY = p[5];
    m_fCurrentRawX = x;
    m_fCurrentRawY = y;
    appendSegments(&kCubic, 1, p);
}

// A fresh path follows the close so that later segments do not continue the closed outline. On an
// empty path nothing is appended and only the current point is forgotten.
void JCHtml5Context::closePath() {
    if (currentPathSegments() > 0) {
        appendSegments(&kClose, 1, nullptr);
        startNewPath();
    }
    forgetCurrentPoint();
}

// Besides adding the outline, it records the rectangle that clip will use. That record stays
// untransformed, because clip applies the matrix itself. The outline is a sub-path of its own, cut
// off from what comes before and after.
void JCHtml5Context::rect(float x, float y, float w, float h) {
    state()->m_kPathRect.setTo(x, y, w, h);
    if (currentPathSegments() > 0) startNewPath();
    const Matrix32& m = state()->m_kMatrix;
    float p[8];
    // All four corners are transformed one by one, since under a turned matrix the outline is no
    // longer axis-aligned.
    m.transVert(x, y, p[0], p[1]);
    m.transVert(x + w, y, p[2], p[3]);
    m.transVert(x + w, y + h, p[4], p[5]);
    m.transVert(x, y + h, p[6], p[7]);
    // Five segments read eight floats: two for the move, two for each line, none for the close.
    static const VGubyte segments[5] = {kMove, kLine, kLine, kLine, kClose};
    appendSegments(segments, 5, p);
    startNewPath();
    forgetCurrentPoint();
}

// Approximates the arc by its start point and 32 further points at equal angles, computed in raw
// coordinates and then transformed, so a matrix with uneven scale gives a proper ellipse. On a
// path that already has segments, a straight line leads to the start point.
void JCHtml5Context::arc(float x, float y, float r, float startAngle, float endAngle, bool anticlockwise) {
    const int n = currentPathSegments();
    if (n == 0) startNewPath();
    // A copy: the points written below could be the matrix as far as the compiler
    // knows, and it would read the matrix again for every point.
    const Matrix32 m = state()->m_kMatrix;
    PointRun run;
    m.transVert(x + r * std::cos(startAngle), y + r * std::sin(startAngle), run.start[0], run.start[1]);
    float d = endAngle - startAngle;
    float step;
    if (d >= kFullTurnLimit || d <= -kFullTurnLimit) {
        step = kFullTurnStep;
    } else {
        // The sweep is brought to the sign of the requested direction. From 0 to 1.5707964
        // clockwise, d stays and the step is about 0.0491; anticlockwise, d becomes about -4.7124
        // and the step about -0.1473. One turn is enough, since d is already within one turn here.
        if (anticlockwise) {
            if (d > 0.f) d -= kFullTurn;
        } else if (d < 0.f) {
            d += kFullTurn;
        }
        step = d * 0.03125f;
    }
    run.count = kArcPoints;
    float rawX = 0.f, rawY = 0.f;
    // The exact comparison is intended: the table fits only this step from angle 0. It is built
    // once, on the first such arc, and saves 64 sine and cosine calls on each later one.
    if (step == kFullTurnStep && startAngle == 0.f) {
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
    // After either loop these hold the last point before the matrix, the same point as the last
    // pair of the run.
    m_fCurrentRawX = rawX;
    m_fCurrentRawY = rawY;
    m_fCurrentX = run.points[2 * kArcPoints - 2];
    m_fCurrentY = run.points[2 * kArcPoints - 1];
    m_bHasCurrentPoint = true;
    // The start point opens an empty path with a move, or is joined to the existing segments by a
    // line. The second segment reads the count and the points.
    const VGubyte segments[2] = {n == 0 ? kMove : kLine, kPointRun};
    appendSegments(segments, 2, &run);
}

// Rounds the corner at (x1, y1) between the current point and (x2, y2), working in raw coordinates
// and transforming only the finished points. If any of the three checks fails, it logs and returns
// with the path and the current point unchanged.
void JCHtml5Context::arcTo(float x1, float y1, float x2, float y2, float radius) {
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
    // The sum of two unit vectors points along the bisector of the corner. It vanishes when they
    // are opposite, that is when the corner lies on the straight line between the two other
    // points.
    float bx = e0x + e1x, by = e0y + e1y;
    const float lb = std::sqrt(bx * bx + by * by);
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
    // One of 32 equal steps of the whole sweep, with its sign taken from the side to which the
    // path turns. Arriving along +x and leaving along +y, the cross product is -1 and theta about
    // 0.7854, so delta is about -0.0491.
    const float delta = theta * (e1y * e0x - e1x * e0y >= 0.f ? 2.f : -2.f) * 0.03125f;
    const float s = std::sin(delta), c = std::cos(delta);

    const Matrix32& m = state()->m_kMatrix;
    PointRun run;
    m.transVert(t0x, t0y, run.start[0], run.start[1]);
    run.count = kArcPoints;
    float vx = t0x - cx, vy = t0y - cy;
    // Turns the radius vector by -delta at each step, so one sine and one cosine serve all the
    // points. Both new components need the old vx and vy, hence the temporaries.
    for (int i = 0; i < kArcPoints; ++i) {
        const float nx = c * vx + s * vy;
        const float ny = c * vy - s * vx;
        vx = nx;
        vy = ny;
        m.transVert(cx + vx, cy + vy, run.points[2 * i], run.points[2 * i + 1]);
    }
    m_fCurrentRawX = cx + vx;
    m_fCurrentRawY = cy + vy;
    // The line segment joins the path to the first point of the arc; the run then reads the rest.
    static const VGubyte segments[2] = {kLine, kPointRun};
    appendSegments(segments, 2, &run);
    m_bHasCurrentPoint = true;
    m_fCurrentX = run.points[2 * kArcPoints - 2];
    m_fCurrentY = run.points[2 * kArcPoints - 1];
}

// Drawing leaves the list as it is, so a fill and a stroke can follow each other on the same
// paths.
void JCHtml5Context::drawPaths(VGbitfield paintMode) {
    // The engine backend ignores the matrix: the points are canvas pixels already.
    m_pPathContext->Seti(VG_MATRIX_MODE, VG_MATRIX_PATH_USER_TO_SURFACE);
    // Stored column by column, this flips y to height - y.
    const VGfloat matrix[9] = {1.f, 0.f, 0.f, 0.f, -1.f, static_cast<float>(m_nHeight), 0.f, 0.f, 1.f};
    m_pPathContext->LoadMatrix(matrix);
    // Drawing hands vertices to onVGData, which never changes the list.
    for (VGPath path : m_vPaths) m_pPathContext->DrawPath(path, paintMode);
}

void JCHtml5Context::fill() { drawPaths(VG_FILL_PATH); }

void JCHtml5Context::stroke() { drawPaths(VG_STROKE_PATH); }

// Strokes a temporary path that never enters m_vPaths, so the script's own sub-paths are not
// stroked with it. The rectangle recorded for clip is left alone too.
void JCHtml5Context::strokeRect(float x, float y, float w, float h) {
    const Matrix32& m = state()->m_kMatrix;
    float p[8];
    m.transVert(x, y, p[0], p[1]);
    m.transVert(x + w, y, p[2], p[3]);
    m.transVert(x + w, y + h, p[4], p[5]);
    m.transVert(x, y + h, p[6], p[7]);
    const VGPath path = m_pPathContext->CreatePath(VG_PATH_FORMAT_STANDARD, VG_PATH_DATATYPE_F, 1.f, 0.f, 0, 0,
                                                   VG_PATH_CAPABILITY_ALL);
    static const VGubyte segments[5] = {kMove, kLine, kLine, kLine, kClose};
    vgAppendPathData(path, 5, segments, p);
    m_pPathContext->Seti(VG_MATRIX_MODE, VG_MATRIX_PATH_USER_TO_SURFACE);
    const VGfloat matrix[9] = {1.f, 0.f, 0.f, 0.f, -1.f, static_cast<float>(m_nHeight), 0.f, 0.f, 1.f};
    m_pPathContext->LoadMatrix(matrix);
    m_pPathContext->DrawPath(path, VG_STROKE_PATH);
    // The path can go at once, because its vertices reached the mesh through the callbacks during
    // DrawPath.
    m_pPathContext->ClearPath(path, 0);
    m_pPathContext->DestroyPath(path);
    startNewPath();
    forgetCurrentPoint();
}

// Called once for each batch of vertices pushed, so a batch keeps the alpha and blend type that
// were in force when it was drawn. m_nMaterialsUsed counts what was taken from the manager.
JCMaterial* JCHtml5Context::pathMaterial() {
    const ContextDataInfo* s = state();
    JCMaterial* material = m_pMaterialManager->getMaterial();
    ++m_nMaterialsUsed;
    material->setShaderProgram(m_p2DShaderManager != nullptr ? m_p2DShaderManager->getProgram(kProgramFillColor)
                                                             : nullptr);
    // The path's colour is in its vertices, with alpha 1; only the global alpha applies.
    material->setFillColorShaderParam(s->m_fAlpha, s->m_nBlendType);
    return material;
}

void JCHtml5Context::onVGData(VG_DATA_TYPE type, void* data, int byteLength) {
    int mode;
    switch (type) {
        case VG_DATA_TYPE_TRIANGLES: mode = GL_TRIANGLES; break;
        case VG_DATA_TYPE_TRIANGLE_STRIP: mode = GL_TRIANGLE_STRIP; break;
        default: return;
    }
    // The division drops a trailing partial record, and the byte length pushed below is computed
    // back from the whole vertices. Empty data returns before pathMaterial is called, so no
    // material is used up.
    const int count = byteLength / static_cast<int>(sizeof(RectGeometry::VertexInfo));
    if (data == nullptr || count <= 0) return;
    m_pMesh->pushVertex(JCBrennMesh2D::kLayoutQuad, mode, pathMaterial(), count, data,
                        count * static_cast<int>(sizeof(RectGeometry::VertexInfo)));
}

// The indexed counterpart of onVGData: both lengths are cut to whole elements, and each refusal
// comes before a material is taken.
void JCHtml5Context::onVGIndexedData(void* vertices, int vertexBytes, const uint16_t* indices, int indexBytes) {
    const int count = vertexBytes / static_cast<int>(sizeof(RectGeometry::VertexInfo));
    const int indexCount = indexBytes / static_cast<int>(sizeof(uint16_t));
    if (vertices == nullptr || indices == nullptr || count <= 0 || indexCount <= 0) return;
    // 16-bit indices reach at most the vertices of one indexed group.
    if (count > JCBrennMesh::kMaxIndexedVertices) {
        LOGE("JCHtml5Context::onVGIndexedData: %d vertices refused", count);
        return;
    }
    m_pMesh->pushElements(JCBrennMesh2D::kLayoutQuad, pathMaterial(), count, vertices,
                          count * static_cast<int>(sizeof(RectGeometry::VertexInfo)), indices,
                          indexCount * static_cast<int>(sizeof(uint16_t)), false);
}

}  // namespace omsa
