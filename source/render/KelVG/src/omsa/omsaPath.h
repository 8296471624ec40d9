#pragma once
// The engine backend's path. Drawing builds what the paint modes ask for and hands it to
// the context's callbacks once per build: the fill as a triangle list through the GLU
// tessellator (a convex one as a fan, indexed when the context takes indexed fills), the
// stroke as one triangle strip of butt-ended quads, one per straight
// piece, without joins or caps. Curves are cut into as many pieces as the context's
// tessellation iterations. A path drawn again without change hands out nothing, unless
// another paint has become the fill paint since its fill was built.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/KelVG/src/kvPath.h"
#include "render/KelVG/src/omsa/omsaContext.h"
#include "render/geometry/RectGeometry.h"

class GLUtesselator;

namespace KelVG {

class IPaint;

// State of the tessellator callbacks, shared by every path: fills are built one at a
// time, on the render thread only.
extern int32_t vertexCount_;  // vertices of the current primitive so far
extern float startVertex_[2];  // first (fan) or second-to-last (strip) vertex
extern float lastVertex_[2];   // the vertex before the current one

class omsaPath : public IPath {
public:
    omsaPath(VGint format, VGint datatype, VGfloat scale, VGfloat bias, VGint segmentCapacityHint,
             VGint coordCapacityHint, VGbitfield capabilities, omsaContext& context);
    ~omsaPath() override;

    // Makes the path what the constructor makes with these arguments, keeping the storage
    // it has already allocated.
    void reset(VGint format, VGint datatype, VGfloat scale, VGfloat bias, VGint segmentCapacityHint,
               VGint coordCapacityHint, VGbitfield capabilities);
    // Bytes of storage the path holds allocated.
    size_t storageBytes() const;

    // No mode: false. Otherwise builds the fill (VG_FILL_PATH) when it is dirty or the
    // fill paint changed, the stroke (VG_STROKE_PATH) when it is dirty, hands both out
    // through the context and forgets them.
    bool draw(VGbitfield paintModes) override;
    void clear(VGbitfield capabilities) override;
    void buildFillIfDirty() override;

    // Of the last fill built: minimum x, minimum y, height, width.
    const VGfloat* getBounds() const { return m_fBounds; }

    // A GLU tessellator with the fill callbacks and a tolerance of 0.5, for a context to
    // lend its paths; null when GLU has no memory.
    static GLUtesselator* createTessellator();
    static void deleteTessellator(GLUtesselator* tess);

private:
    using VertexInfo = omsa::RectGeometry::VertexInfo;
    using TessVertex = omsaContext::TessVertex;

    void buildFill();
    // When the flattened fill is one convex contour, turning the same way at every
    // corner: its triangles as a fan (n - 2 for n corners), the same area GLU would cover,
    // and true. Otherwise nothing and false. When the context takes indexed fills and the
    // corners fit 16-bit indices, the records are the n corners, the hub first, with the
    // fan's 3(n - 2) indices; otherwise three records a triangle.
    bool fillConvex();
    void buildStroke();
    // Completes the fill records by the fill paint's type: texture coordinates across the
    // bounds for a gradient, zero records for no paint or a pattern.
    void endOfTesselation();
    // Adds the vertex to the store and hands its address to the tessellator.
    void tessellate(float x, float y);
    // Appends one triangle corner as a fill record and widens the bounds.
    void emit(float x, float y);
    // The same for the n corners c (x, y pairs), from corner first round to the one
    // before it.
    void emitCorners(const float* c, size_t n, size_t first);
    // A quad of the line width centred on A-B, as four strip records; nothing when A is B.
    void buildFatLineSegment(float ax, float ay, float bx, float by, float halfWidth, const float* rgb);

    static void tessBegin(unsigned int type, void* path);
    static void tessVertex(void* vertex, void* path);
    static void tessEnd(void* path);
    static void tessCombine(double coords[3], void* neighbours[4], float weights[4], void** out, void* path);
    static void tessError(unsigned int code);

    omsaContext* m_pContext;
    GLUtesselator* m_pTess = nullptr;  // the context's, while a fill is built
    std::vector<VertexInfo> m_vStrokeRecords;
    std::vector<VertexInfo> m_vFillRecords;  // triangle corners, three a triangle, or indexed
    std::vector<uint16_t> m_vFillIndices;    // three a triangle into m_vFillRecords; empty: none
    VertexInfo m_kFillRecord{};              // what every corner of the fill being built carries
    unsigned int m_nPrimitiveType = 0;      // GL_TRIANGLES, GL_TRIANGLE_STRIP or GL_TRIANGLE_FAN
    IPaint* m_pCapturedFillPaint = nullptr;    // the context's paints at the last build; not owned
    IPaint* m_pCapturedStrokePaint = nullptr;
};

}  // namespace KelVG
