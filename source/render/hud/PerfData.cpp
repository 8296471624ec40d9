#include "render/hud/PerfData.h"

#include <algorithm>

#include "render/hud/JCPerfDataRender.h"
#include "render/hud/JCPerfHUD.h"

namespace omsa {

PerfData::PerfData(int id, uint32_t colour, const char* name)
    : PerfDataBase(LINE, id, colour, name), m_kRing(m_nMaxDataNum) {}

void PerfData::updateData(float value) { m_kRing.push(value); }

void PerfData::setMaxDataNum(int n) {
    const auto limit = static_cast<uint32_t>(std::clamp(n, 0, 0xFFFF));
    m_kRing.setCapacity(limit);
    m_nMaxDataNum = static_cast<uint16_t>(limit);
}

std::vector<float> PerfData::getSamples() {
    std::lock_guard<std::mutex> hold(JCPerfHUD::s_kLock);
    return m_kRing.values();
}

void PerfData::drawData(JCPerfDataRender* render) {
    const uint32_t limit = m_kRing.capacity();
    const uint32_t count = m_kRing.size();
    if (limit == 0 || count == 0) return;
    // The newest sample at the right edge: the k-th (k = 1 the oldest) at x0 + k * step.
    const float step = static_cast<float>(render->m_nGraphWidth) / static_cast<float>(limit);
    const float x0 = step * static_cast<float>(limit - count);
    float points[JCPerfDataRender::kLineBatch * 2];
    uint32_t k = 0;
    while (k < count) {
        // A batch holds up to kLineBatch points; the next one starts with the sample after
        // the batch's last.
        int n = 0;
        for (; n < JCPerfDataRender::kLineBatch && k < count; ++n, ++k) {
            points[2 * n] = x0 + static_cast<float>(k + 1) * step;
            points[2 * n + 1] = m_kRing[k] * m_fScale;
        }
        render->draw2DLines(points, n, m_nColor);
    }
}

}  // namespace omsa
