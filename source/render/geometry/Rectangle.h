#pragma once
// An axis-aligned rectangle of floats. Right is x + width, bottom y + height; width and
// height may turn negative after some operations and nothing clamps them.
// The fields keep their geometric names, as plain public data.

namespace omsa {

class Matrix32;

class Rectangle {
public:
    Rectangle() = default;
    Rectangle(float nx, float ny, float nw, float nh) : height(nh), width(nw), x(nx), y(ny) {}
    virtual ~Rectangle() = default;
    Rectangle(const Rectangle&) = default;
    Rectangle& operator=(const Rectangle&) = default;

    void setTo(float nx, float ny, float nw, float nh) {
        x = nx;
        y = ny;
        width = nw;
        height = nh;
    }
    float getRight() const { return x + width; }
    float getBottom() const { return y + height; }

    // Becomes the overlap with o, unclamped: disjoint rectangles give a width or height
    // of zero or below.
    void intersectionThis(const Rectangle* o);
    // Strict: rectangles that only share an edge do not intersect. An o of zero width or
    // height intersects when its origin lies above and left of this one's far corner.
    bool intersects(const Rectangle* o) const;
    // Translation-only matrices move the rectangle; others make it the bounds of its
    // transformed corners, with a non-negative width and height.
    void applyMatrix(const Matrix32* m);

    // Declared height first, as the record has always been laid out.
    float height = 0.f;
    float width = 0.f;
    float x = 0.f;
    float y = 0.f;
};

}  // namespace omsa
