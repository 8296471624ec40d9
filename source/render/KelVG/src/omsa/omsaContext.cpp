/*
 * Owns what the paths of one canvas share: the callbacks, the current paints, the tessellator, the
 * fan indices and a small stock of destroyed paths. destroyPath feeds that stock and createPath
 * draws from it before allocating. A path in use is not tracked here but holds a pointer back to
 * its context, so it must not be drawn once the context is gone. When drawn, a path builds its
 * records and passes them to render, which picks the callback.
 */
#include "render/KelVG/src/omsa/omsaContext.h"

#include "render/KelVG/src/omsa/omsaPaint.h"
#include "render/KelVG/src/omsa/omsaPath.h"

namespace KelVG {

omsaContext::omsaContext(VGVertexCallbackMNK trianglesCallback, VGVertexCallbackMNK stripCallback, void* user)
    : IContext(VG_RENDERING_BACKEND_TYPE_OMSA_MNK),
      m_pTrianglesCallback(trianglesCallback),
      m_pStripCallback(stripCallback),
      m_pUser(user) {}

omsaContext::~omsaContext() {
    // One paint may be current for both fill and stroke; it is deleted once.
    if (m_pStrokePaint == m_pFillPaint) m_pStrokePaint = nullptr;
    delete m_pFillPaint;
    delete m_pStrokePaint;
    omsaPath::deleteTessellator(m_pTessellator);
    // These are the spare paths alone; one still handed out belongs to its holder.
    for (omsaPath* path : m_vSparePaths) delete path;
}

GLUtesselator* omsaContext::getTessellator() {
    // A failed creation leaves the pointer null, so the next fill that needs the tessellator tries
    // again.
    if (!m_pTessellator) m_pTessellator = omsaPath::createTessellator();
    return m_pTessellator;
}

// Two triangles give 0, 1, 2, 0, 2, 3. The highest index is triangles + 1, which must fit 16 bits;
// fillConvex keeps to this by asking for n - 2 triangles with n at most 65536.
const uint16_t* omsaContext::fanIndices(size_t triangles) {
    // Grown a whole fan at a time; the fans of all shorter lengths are its beginnings.
    for (size_t k = m_vFanIndices.size() / 3 + 1; k <= triangles; ++k) {
        m_vFanIndices.push_back(0);
        m_vFanIndices.push_back(static_cast<uint16_t>(k));
        m_vFanIndices.push_back(static_cast<uint16_t>(k + 1));
    }
    return m_vFanIndices.data();
}

IPath* omsaContext::createPath(VGint format, VGint datatype, VGfloat scale, VGfloat bias, VGint segmentCapacityHint,
                               VGint coordCapacityHint, VGbitfield capabilities) {
    if (m_vSparePaths.empty())
        return new omsaPath(format, datatype, scale, bias, segmentCapacityHint, coordCapacityHint, capabilities,
                            *this);
    omsaPath* path = m_vSparePaths.back();
    m_vSparePaths.pop_back();
    // Called through omsaPath, whose reset also forgets the records and captured paints of the
    // previous use; IPath's would leave them.
    path->reset(format, datatype, scale, bias, segmentCapacityHint, coordCapacityHint, capabilities);
    return path;
}

// The path must have come from this context: its context pointer is fixed at construction, and
// reset does not change it.
void omsaContext::destroyPath(IPath* path) {
    if (!path) return;
    auto* own = static_cast<omsaPath*>(path);
    // storageBytes counts capacity, not contents, so a path that once grew large is deleted even
    // if it is empty now. The stock thus holds at most 32 times 16 KiB, 512 KiB, of array storage.
    if (m_vSparePaths.size() < kMaxSparePaths && own->storageBytes() <= kMaxSparePathBytes) {
        m_vSparePaths.reserve(kMaxSparePaths);
        m_vSparePaths.push_back(own);
        return;
    }
    delete own;
}

IPaint* omsaContext::createPaint() { return new omsaPaint(); }

void omsaContext::destroyPaint(IPaint* paint) {
    if (!paint) return;
    // Both slots are tested because one paint may fill both; a pointer left behind would be
    // deleted again by the destructor.
    if (paint == m_pFillPaint) m_pFillPaint = nullptr;
    if (paint == m_pStrokePaint) m_pStrokePaint = nullptr;
    delete paint;
}

// The paint replaced here is not deleted; it stays with its creator until destroyPaint.
void omsaContext::setStrokePaint(IPaint* paint) {
    if (paint == m_pStrokePaint) return;
    m_pStrokePaint = paint;
    if (paint) paint->setIsDirty(true);
}

void omsaContext::setFillPaint(IPaint* paint) {
    if (paint == m_pFillPaint) return;
    m_pFillPaint = paint;
    if (paint) paint->setIsDirty(true);
}

// The callbacks must use or copy the records before they return, since omsaPath::draw clears the
// arrays right after this call.
void omsaContext::render(VGbitfield paintModes, std::vector<omsa::RectGeometry::VertexInfo>& fillRecords,
                         const std::vector<uint16_t>& fillIndices,
                         std::vector<omsa::RectGeometry::VertexInfo>& strokeRecords) const {
    auto handOut = [this](VGVertexCallbackMNK callback, std::vector<omsa::RectGeometry::VertexInfo>& records) {
        const int bytes = static_cast<int>(records.size() * sizeof(omsa::RectGeometry::VertexInfo));
        callback(records.empty() ? nullptr : records.data(), bytes, m_pUser);
    };
    // Records with indices are bare corners: a four-corner fill has 4 records and 6 indices, where
    // the list form has 6 records. They must not reach the triangles callback, so if the indexed
    // callback has been cleared since the build, this fill is not handed out.
    if ((paintModes & VG_FILL_PATH) && !fillIndices.empty()) {
        // Only a path built while the indexed callback was set has indices.
        if (m_pIndexedCallback)
            m_pIndexedCallback(fillRecords.data(),
                               static_cast<int>(fillRecords.size() * sizeof(omsa::RectGeometry::VertexInfo)),
                               fillIndices.data(), static_cast<int>(fillIndices.size() * sizeof(uint16_t)), m_pUser);
    } else if ((paintModes & VG_FILL_PATH) && m_pTrianglesCallback) {
        handOut(m_pTrianglesCallback, fillRecords);
    }
    if ((paintModes & VG_STROKE_PATH) && m_pStripCallback) handOut(m_pStripCallback, strokeRecords);
}

}  // namespace KelVG
