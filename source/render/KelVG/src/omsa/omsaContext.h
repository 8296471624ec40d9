#pragma once
// The engine backend's context: it creates engine paths and paints and hands the vertex
// records a drawn path builds to the two callbacks its owner gave, fill records as a
// triangle list and stroke records as one triangle strip. Coordinates are never
// transformed: loading a matrix has no effect. Render thread only.
#include <deque>
#include <vector>

#include "render/KelVG/src/kvContext.h"
#include "render/RectGeometry.h"

class GLUtesselator;

namespace KelVG {

class omsaContext : public IContext {
public:
    // A vertex handed to the tessellator; its address is the vertex data GLU gives back.
    struct TessVertex {
        float x, y, z;
    };

    // Either callback may be null; user is handed to both unchanged.
    omsaContext(VGVertexCallbackMNK trianglesCallback, VGVertexCallbackMNK stripCallback, void* user);
    // Deletes the current fill paint and the current stroke paint.
    ~omsaContext() override;

    bool Initialize() override { return true; }
    bool Terminate() override { return true; }
    IPath* createPath(VGint format, VGint datatype, VGfloat scale, VGfloat bias, VGint segmentCapacityHint,
                      VGint coordCapacityHint, VGbitfield capabilities) override;
    void destroyPath(IPath* path) override;
    IPaint* createPaint() override;
    // Deletes the paint; a paint that is current stops being current first.
    void destroyPaint(IPaint* paint) override;
    // A paint that becomes current is marked dirty.
    void setStrokePaint(IPaint* paint) override;
    void setFillPaint(IPaint* paint) override;
    void resize() override {}
    void setTransform(const VGfloat*) override {}
    void setImageMode(VGint) override {}

    // Hands out what a path built: the fill records to the triangles callback when the
    // modes hold VG_FILL_PATH, then the stroke records to the strip callback when they
    // hold VG_STROKE_PATH. An empty array goes out as null and 0 bytes.
    void render(VGbitfield paintModes, std::vector<omsa::RectGeometry::VertexInfo>& fillRecords,
                std::vector<omsa::RectGeometry::VertexInfo>& strokeRecords) const;

    // The tessellator every path of the context fills with, one fill at a time; made on
    // the first fill. Building one per fill costs as much again as a small fill.
    GLUtesselator* getTessellator();
    // Working storage of the fill being built, kept by the context so that the many
    // short-lived paths of a frame allocate none of it: the x, y of the flattened
    // contour's corners, and the tessellator's vertices, whose addresses stay put while
    // it runs.
    std::vector<float>& getContourScratch() { return m_vContourScratch; }
    std::deque<TessVertex>& getVertexStore() { return m_vVertexStore; }

private:
    VGVertexCallbackMNK m_pTrianglesCallback;
    VGVertexCallbackMNK m_pStripCallback;
    void* m_pUser;
    GLUtesselator* m_pTessellator = nullptr;
    std::vector<float> m_vContourScratch;
    std::deque<TessVertex> m_vVertexStore;
};

}  // namespace KelVG
