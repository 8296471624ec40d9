/*
 * Moves, mirrors and clips a textured quad, updating its bounds along with its four vertices.
 * applyMatrix can leave a negative width or height after a mirroring scale; Normalize turns such a
 * quad over, and clipWithRect calls it before comparing edges. Under rotation the bounds no longer
 * describe the vertices, so clipping expects quads without it.
 */
#include "render/geometry/RectGeometry.h"

#include <algorithm>
#include <utility>

namespace omsa {

void RectGeometry::applyMatrix(const float* m) { applyMatrix(m[0], m[1], m[2], m[3], m[4], m[5]); }

void RectGeometry::applyMatrix(float a, float b, float c, float d, float tx, float ty) {
    for (VertexInfo& v : vertex) {
        // Both coordinates are saved because the new y still needs the old x.
        const float px = v.x, py = v.y;
        v.x = a * px + c * py + tx;
        v.y = b * px + d * py + ty;
    }
    // A mirroring scale makes these negative: width 4 with a = -1 becomes -4, and the vertex
    // stored as top-left then lies on the right.
    width *= a;
    height *= d;
    x = vertex[kTopLeft].x;
    y = vertex[kTopLeft].y;
}

void RectGeometry::applyTranslate(float dx, float dy) {
    if (dx == 0.f && dy == 0.f) return;
    for (VertexInfo& v : vertex) {
        v.x += dx;
        v.y += dy;
    }
    x += dx;
    y += dy;
}

void RectGeometry::Normalize() {
    if (width < 0.f) {
        std::swap(vertex[kTopLeft], vertex[kTopRight]);
        std::swap(vertex[kBottomRight], vertex[kBottomLeft]);
        // With x = 10 and width -4, the former top-right vertex at 6 is now top-left, so x becomes
        // 6 and width 4.
        x = vertex[kTopLeft].x;
        width = -width;
    }
    if (height < 0.f) {
        std::swap(vertex[kTopLeft], vertex[kBottomLeft]);
        std::swap(vertex[kTopRight], vertex[kBottomRight]);
        y = vertex[kTopLeft].y;
        height = -height;
    }
}

bool RectGeometry::clipWithRect(RectGeometry* g, float cx, float cy, float cw, float ch, bool clipUV) {
    // Worked on a copy: a refused quad keeps every byte it had.
    RectGeometry q = *g;
    if (q.width <= 0.f || q.height <= 0.f) {
        q.Normalize();
        // A side that is still not positive after the flip is zero. Leaving here also keeps the
        // divisions by width and height below from meeting zero.
        if (q.width <= 0.f || q.height <= 0.f) return false;
    }
    if (q.x > cx + cw || q.y > cy + ch || q.x + q.width < cx || q.y + q.height < cy) return false;

    const float nx = std::max(q.x, cx);
    const float ny = std::max(q.y, cy);
    const float nw = std::min(cx + cw, q.x + q.width) - nx;
    const float nh = std::min(cy + ch, q.y + q.height) - ny;

    float uL = q.vertex[kTopLeft].u;
    float uR = q.vertex[kTopRight].u;
    float vT = q.vertex[kTopLeft].v;
    float vB = q.vertex[kBottomLeft].v;
    if (clipUV) {
        if (q.width > nw) {
            // The span is taken before uL moves, since both new edges scale by the original one. A
            // quad at x 0, width 10, u 0..1, clipped to 2..6 has nx 2 and nw 4, so uL = 0.2 and uR
            // = 0.2 + 0.4 = 0.6.
            const float du = uR - uL;
            uL = uL + (nx - q.x) * du / q.width;
            uR = uL + nw / q.width * du;
        }
        if (q.height > nh) {
            const float dv = vB - vT;
            vT = vT + (ny - q.y) * dv / q.height;
            vB = vT + nh / q.height * dv;
        }
    }

    q.visible = 1;
    q.x = nx;
    q.y = ny;
    q.width = nw;
    q.height = nh;
    auto place = [](VertexInfo& v, float px, float py, float pu, float pv) {
        v.x = px;
        v.y = py;
        v.u = pu;
        v.v = pv;
    };
    // Only position and texture coordinate are rewritten; the vertex colours stay those of the
    // unclipped corners.
    place(q.vertex[kTopLeft], nx, ny, uL, vT);
    place(q.vertex[kTopRight], nx + nw, ny, uR, vT);
    place(q.vertex[kBottomRight], nx + nw, ny + nh, uR, vB);
    place(q.vertex[kBottomLeft], nx, ny + nh, uL, vB);
    *g = q;
    return true;
}

}  // namespace omsa
