#include "render/PerfData.h"

#include <algorithm>

#include "render/JCPerfDataRender.h"

namespace omsa {

PerfData::PerfData(int id, uint32_t colour, const char* name) : PerfDataBase(LINE, id, colour, name) {
    m_vRing.resize(m_nMaxDataNum);
}

void PerfData::updateData(float value) {
    std::lock_guard<std::mutex> hold(m_kLock);
    const uint32_t limit = static_cast<uint32_t>(m_vRing.size());
    if (limit == 0) return;
    if (m_nCount < limit) {
        m_vRing[(m_nHead + m_nCount) % limit] = value;
        ++m_nCount;
    } else {
        m_vRing[m_nHead] = value;
        m_nHead = (m_nHead + 1) % limit;
    }
}

void PerfData::setMaxDataNum(int n) {
    std::lock_guard<std::mutex> hold(m_kLock);
    const uint32_t limit = static_cast<uint32_t>(std::clamp(n, 0, 0xFFFF));
    if (limit == m_vRing.size()) {
        m_nMaxDataNum = static_cast<uint16_t>(limit);
        return;
    }
    // The newest samples that fit, oldest first, at the start of the new ring.
    const uint32_t keep = std::min(m_nCount, limit);
    std::vector<float> ring(limit);
    const uint32_t old = static_cast<uint32_t>(m_vRing.size());
    for (uint32_t k = 0; k < keep; ++k) ring[k] = m_vRing[(m_nHead + m_nCount - keep + k) % old];
    m_vRing.swap(ring);
    m_nHead = 0;
    m_nCount = keep;
    m_nMaxDataNum = static_cast<uint16_t>(limit);
}

std::vector<float> PerfData::getSamples() {
    std::lock_guard<std::mutex> hold(m_kLock);
    std::vector<float> out(m_nCount);
    for (uint32_t k = 0; k < m_nCount; ++k) out[k] = m_vRing[(m_nHead + k) % m_vRing.size()];
    return out;
}

void PerfData::drawData(JCPerfDataRender* render) {
    std::lock_guard<std::mutex> hold(m_kLock);
    const uint32_t limit = static_cast<uint32_t>(m_vRing.size());
    if (limit == 0 || m_nCount == 0) return;
    // The newest sample at the right edge: the k-th (k = 1 the oldest) at x0 + k * step.
    const float step = static_cast<float>(render->m_nGraphWidth) / static_cast<float>(limit);
    const float x0 = step * static_cast<float>(limit - m_nCount);
    float points[JCPerfDataRender::kLineBatch * 2];
    uint32_t k = 0;
    while (k < m_nCount) {
        // A batch holds up to kLineBatch points; the next one starts with the sample after
        // the batch's last.
        int n = 0;
        for (; n < JCPerfDataRender::kLineBatch && k < m_nCount; ++n, ++k) {
            points[2 * n] = x0 + static_cast<float>(k + 1) * step;
            points[2 * n + 1] = m_vRing[(m_nHead + k) % limit] * m_fScale;
        }
        render->draw2DLines(points, n, m_nColor);
    }
}

}  // namespace omsa
