#pragma once
// A textured quad of the 2D canvas. Only its vertex record is here so far: eight floats,
// position, texture coordinate and colour (channels 0..1). Four of them lie back to back
// in a quad, and the vector-path backend hands out its triangles in the same record.

namespace omsa {

class RectGeometry {
public:
    struct VertexInfo {
        float x, y;
        float u, v;
        float r, g, b, a;
    };
};

static_assert(sizeof(RectGeometry::VertexInfo) == 32, "a vertex record is eight packed floats");

}  // namespace omsa
