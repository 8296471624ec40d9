#pragma once
// A textured quad as the canvas draws it: its axis-aligned bounds and four vertex
// records (top-left, top-right, bottom-right, bottom-left) that lie back to back, so the
// four can go to a mesh as one block. The records carry position, texture coordinate
// and colour (channels 0..1). Plain public data.
#include <cstdint>

namespace omsa {

class RectGeometry {
public:
    struct VertexInfo {
        float x = 0.f;
        float y = 0.f;
        float u = 0.f;
        float v = 0.f;
        float r = 0.f;
        float g = 0.f;
        float b = 0.f;
        float a = 0.f;
    };
    enum Corner { kTopLeft = 0, kTopRight = 1, kBottomRight = 2, kBottomLeft = 3 };

    // Maps every vertex by {a, b, c, d, tx, ty}; width and height scale by a and d and
    // the bounds' origin follows the top-left vertex (exact bounds only without rotation).
    void applyMatrix(const float* m);
    void applyMatrix(float a, float b, float c, float d, float tx, float ty);
    void applyTranslate(float dx, float dy);
    // Makes width and height non-negative by swapping whole vertex records, so texture
    // coordinates and colours travel with their corners.
    void Normalize();
    // Clips the quad to the rectangle (treating quad and texture as axis-aligned); with
    // clipUV the texture coordinates shrink with it. False, with the quad untouched, when
    // it is empty or lies wholly outside; a quad that only touches the edge is kept with
    // a zero width or height.
    static bool clipWithRect(RectGeometry* g, float clipX, float clipY, float clipW, float clipH, bool clipUV);

    uint8_t visible = 0;
    float x = 0.f;
    float y = 0.f;
    float width = 0.f;
    float height = 0.f;
    VertexInfo vertex[4];
};

static_assert(sizeof(RectGeometry::VertexInfo) * 4 == 128, "four vertex records make one 128-byte block");

}  // namespace omsa
