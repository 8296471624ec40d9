#pragma once
// The engine backend's context: it creates engine paths and paints and hands the vertex
// records a drawn path builds to the callbacks its owner gave, fill records as a triangle
// list (a convex fill as an indexed one when an indexed callback is set) and stroke
// records as one triangle strip. Coordinates are never transformed: loading a matrix has
// no effect. Render thread only.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "common/util/JCLogRateLimit.h"
#include "render/KelVG/src/kvContext.h"
#include "render/geometry/RectGeometry.h"

class GLUtesselator;

namespace KelVG {

class omsaPath;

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

    // Convex fills go out through callback, as their corners and the indices of their
    // triangles, instead of one record per triangle corner to the triangles callback;
    // null turns this off.
    void setIndexedTrianglesCallback(VGIndexedCallbackMNK callback) { m_pIndexedCallback = callback; }
    bool takesIndexedFills() const { return m_pIndexedCallback != nullptr; }

    bool Initialize() override { return true; }
    bool Terminate() override { return true; }
    // A path as new: a destroyed one kept for reuse when there is one, else a new one.
    IPath* createPath(VGint format, VGint datatype, VGfloat scale, VGfloat bias, VGint segmentCapacityHint,
                      VGint coordCapacityHint, VGbitfield capabilities) override;
    // Keeps the path, emptied, for the next createPath while fewer than kMaxSparePaths are
    // kept and its storage is small; deletes it otherwise. A canvas replaces its paths at
    // every beginPath: reusing them saves the allocations of a path and its arrays.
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

    // Hands out what a path built: when the modes hold VG_FILL_PATH, the fill records
    // with fillIndices to the indexed callback when there are indices, else the records
    // to the triangles callback; then, when they hold VG_STROKE_PATH, the stroke records
    // to the strip callback. An empty array goes out as null and 0 bytes.
    void render(VGbitfield paintModes, std::vector<omsa::RectGeometry::VertexInfo>& fillRecords,
                const std::vector<uint16_t>& fillIndices,
                std::vector<omsa::RectGeometry::VertexInfo>& strokeRecords) const;

    // The most destroyed paths kept for reuse, and the most bytes of storage one may hold.
    static constexpr size_t kMaxSparePaths = 32;
    static constexpr size_t kMaxSparePathBytes = 16 * 1024;

    // The tessellator every path of the context fills with, one fill at a time; made on
    // the first fill. Building one per fill costs as much again as a small fill.
    GLUtesselator* getTessellator();
    // Working storage of the fill being built, kept by the context so that the many
    // short-lived paths of a frame allocate none of it: the x, y of the flattened
    // contour's corners, and the tessellator's vertices, whose addresses stay put while
    // it runs.
    std::vector<float>& getContourScratch() { return m_vContourScratch; }
    // The turn at each corner of that contour, while a fill decides whether to fan it.
    std::vector<double>& getTurnScratch() { return m_vTurnScratch; }
    std::deque<TessVertex>& getVertexStore() { return m_vVertexStore; }
    // The limit of the line a fill that leaves points out writes: a path drawn every
    // frame would write it every frame.
    omsa::JCLogRateLimit& droppedPointsLog() { return m_kDroppedPointsLog; }
    // The indices of a fan of `triangles` triangles from corner 0: (0, k, k + 1) for k
    // from 1. Valid until the next call.
    const uint16_t* fanIndices(size_t triangles);

private:
    VGVertexCallbackMNK m_pTrianglesCallback;
    VGVertexCallbackMNK m_pStripCallback;
    VGIndexedCallbackMNK m_pIndexedCallback = nullptr;
    void* m_pUser;
    std::vector<omsaPath*> m_vSparePaths;  // owned
    GLUtesselator* m_pTessellator = nullptr;
    std::vector<float> m_vContourScratch;
    std::vector<double> m_vTurnScratch;
    std::deque<TessVertex> m_vVertexStore;
    std::vector<uint16_t> m_vFanIndices;  // the longest fan asked for so far
    omsa::JCLogRateLimit m_kDroppedPointsLog;
};

}  // namespace KelVG
