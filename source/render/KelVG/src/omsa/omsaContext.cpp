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
}

GLUtesselator* omsaContext::getTessellator() {
    if (!m_pTessellator) m_pTessellator = omsaPath::createTessellator();
    return m_pTessellator;
}

IPath* omsaContext::createPath(VGint format, VGint datatype, VGfloat scale, VGfloat bias, VGint segmentCapacityHint,
                               VGint coordCapacityHint, VGbitfield capabilities) {
    return new omsaPath(format, datatype, scale, bias, segmentCapacityHint, coordCapacityHint, capabilities, *this);
}

void omsaContext::destroyPath(IPath* path) { delete path; }

IPaint* omsaContext::createPaint() { return new omsaPaint(); }

void omsaContext::destroyPaint(IPaint* paint) {
    if (!paint) return;
    if (paint == m_pFillPaint) m_pFillPaint = nullptr;
    if (paint == m_pStrokePaint) m_pStrokePaint = nullptr;
    delete paint;
}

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

void omsaContext::render(VGbitfield paintModes, std::vector<omsa::RectGeometry::VertexInfo>& fillRecords,
                         std::vector<omsa::RectGeometry::VertexInfo>& strokeRecords) const {
    auto handOut = [this](VGVertexCallbackMNK callback, std::vector<omsa::RectGeometry::VertexInfo>& records) {
        const int bytes = static_cast<int>(records.size() * sizeof(omsa::RectGeometry::VertexInfo));
        callback(records.empty() ? nullptr : records.data(), bytes, m_pUser);
    };
    if ((paintModes & VG_FILL_PATH) && m_pTrianglesCallback) handOut(m_pTrianglesCallback, fillRecords);
    if ((paintModes & VG_STROKE_PATH) && m_pStripCallback) handOut(m_pStripCallback, strokeRecords);
}

}  // namespace KelVG
