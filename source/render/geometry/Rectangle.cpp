/*
 * Overlaps, tests and transforms axis-aligned rectangles. applyMatrix picks one of three paths by
 * the flags cached in Matrix32: a plain move, the extremes of the four transformed corners, or
 * scaled bounds put right by Normalize. The flags therefore have to match the coefficients when it
 * is called.
 */
#include "render/geometry/Rectangle.h"

#include <algorithm>

#include "render/geometry/Matrix32.h"
#include "render/geometry/RectGeometry.h"

namespace omsa {

void Rectangle::intersectionThis(const Rectangle* o) {
    // Both far edges are taken before x and y change, because getRight and getBottom read them.
    // Spans 0..10 and 20..25 give right 10, x 20 and width -10.
    const float right = std::min(getRight(), o->getRight());
    const float bottom = std::min(getBottom(), o->getBottom());
    x = std::max(x, o->x);
    y = std::max(y, o->y);
    width = right - x;
    height = bottom - y;
}

bool Rectangle::intersects(const Rectangle* o) const {
    if (o->width != 0.f && o->height != 0.f) {
        return std::min(getRight(), o->getRight()) > std::max(x, o->x) &&
               std::min(getBottom(), o->getBottom()) > std::max(y, o->y);
    }
    return o->x < getRight() && o->y < getBottom();
}

void Rectangle::applyMatrix(const Matrix32* m) {
    if (m->m_nOnlyTrans) {
        x += m->tx;
        y += m->ty;
        return;
    }
    RectGeometry quad;
    quad.visible = 1;
    quad.x = x;
    quad.y = y;
    quad.width = width;
    quad.height = height;
    quad.vertex[RectGeometry::kTopLeft].x = x;
    quad.vertex[RectGeometry::kTopLeft].y = y;
    quad.vertex[RectGeometry::kTopRight].x = x + width;
    quad.vertex[RectGeometry::kTopRight].y = y;
    quad.vertex[RectGeometry::kBottomRight].x = x + width;
    quad.vertex[RectGeometry::kBottomRight].y = y + height;
    quad.vertex[RectGeometry::kBottomLeft].x = x;
    quad.vertex[RectGeometry::kBottomLeft].y = y + height;
    quad.applyMatrix(m->a, m->b, m->c, m->d, m->tx, m->ty);

    // Sizes scaled by a and d do not describe a turned quad: a quarter turn makes both about 0, so
    // the bounds come from the corners.
    if (m->m_nHasRotate) {
        float minX = quad.vertex[0].x, maxX = minX, minY = quad.vertex[0].y, maxY = minY;
        for (const RectGeometry::VertexInfo& v : quad.vertex) {
            minX = std::min(minX, v.x);
            maxX = std::max(maxX, v.x);
            minY = std::min(minY, v.y);
            maxY = std::max(maxY, v.y);
        }
        setTo(minX, minY, maxX - minX, maxY - minY);
        return;
    }
    // A mirroring scale arrives here with a negative size: x 2, width 3 under a = -1 becomes x -2,
    // width -3, and Normalize makes that x -5, width 3.
    quad.Normalize();
    setTo(quad.x, quad.y, quad.width, quad.height);
}

}  // namespace omsa
