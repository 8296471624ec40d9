/*
 * Stores each bar as a start and a length in a ring and hands the ring to the renderer in batches
 * of bounded size.
 */
#include "render/hud/perfBarData.h"

#include <algorithm>

#include "render/hud/JCPerfDataRender.h"
#include "render/hud/JCPerfHUD.h"

namespace omsa {

perfBarData::perfBarData(int id, uint32_t colour, const char* name, float scale, float barWidth)
    : PerfDataBase(BAR, id, colour, name, scale), m_fBarWidth(barWidth), m_kRing(m_nMaxDataNum) {}

void perfBarData::addData(double time, float start, float end) {
    m_kRing.push(Record{time, start, end - start});
}

void perfBarData::setMaxDataNum(int n) {
    // The limit is kept in 16 bits: 70000 is clamped to 65535, where a bare cast would leave 4464,
    // and a negative count becomes 0.
    const auto limit = static_cast<uint32_t>(std::clamp(n, 0, 0xFFFF));
    m_kRing.setCapacity(limit);
    m_nMaxDataNum = static_cast<uint16_t>(limit);
}

std::vector<perfBarData::Record> perfBarData::getSamples() {
    std::lock_guard<std::mutex> hold(JCPerfHUD::s_kLock);
    return m_kRing.values();
}

void perfBarData::drawData(JCPerfDataRender* render) {
    Record batch[JCPerfDataRender::kLineBatch];
    uint32_t k = 0;
    while (k < m_kRing.size()) {
        int n = 0;
        // k runs on across the batches while n restarts, so each record is drawn once.
        for (; n < JCPerfDataRender::kLineBatch && k < m_kRing.size(); ++n, ++k) batch[n] = m_kRing[k];
        render->drawAsBarGraph(batch, n, m_fScale, m_nColor, m_fBarWidth);
    }
}

}  // namespace omsa
