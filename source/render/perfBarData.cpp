/*
 * Keeps the latest timed bars in a fixed ring and hands them to the renderer oldest first. One
 * mutex guards the ring, its head and its count, so adding, resizing, reading and drawing exclude
 * each other.
 */
#include "render/perfBarData.h"

#include <algorithm>

#include "render/JCPerfDataRender.h"

namespace omsa {

perfBarData::perfBarData(int id, uint32_t colour, const char* name, float scale, float barWidth)
    : PerfDataBase(BAR, id, colour, name, scale), m_fBarWidth(barWidth) {
    m_vRing.resize(m_nMaxDataNum);
}

void perfBarData::addData(double time, float start, float end) {
    std::lock_guard<std::mutex> hold(m_kLock);
    const uint32_t limit = static_cast<uint32_t>(m_vRing.size());
    if (limit == 0) return;
    const Record r{time, start, end - start};
    if (m_nCount < limit) {
        m_vRing[(m_nHead + m_nCount) % limit] = r;
        ++m_nCount;
    } else {
        // When full, the oldest record is overwritten and the head moves on: with 4 slots and head
        // 1, slot 1 is replaced and slot 2 becomes the oldest.
        m_vRing[m_nHead] = r;
        m_nHead = (m_nHead + 1) % limit;
    }
}

void perfBarData::setMaxDataNum(int n) {
    std::lock_guard<std::mutex> hold(m_kLock);
    const uint32_t limit = static_cast<uint32_t>(std::clamp(n, 0, 0xFFFF));
    if (limit != m_vRing.size()) {
        const uint32_t keep = std::min(m_nCount, limit);
        std::vector<Record> ring(limit);
        const uint32_t old = static_cast<uint32_t>(m_vRing.size());
        // The newest records survive a shrink: with 5 full slots, head 3 and keep 2, slots 1 and 2
        // are copied. An empty old ring gives keep 0, so the modulo by zero is never reached.
        for (uint32_t k = 0; k < keep; ++k) ring[k] = m_vRing[(m_nHead + m_nCount - keep + k) % old];
        m_vRing.swap(ring);
        m_nHead = 0;
        m_nCount = keep;
    }
    m_nMaxDataNum = static_cast<uint16_t>(limit);
}

std::vector<perfBarData::Record> perfBarData::getSamples() {
    std::lock_guard<std::mutex> hold(m_kLock);
    std::vector<Record> out(m_nCount);
    for (uint32_t k = 0; k < m_nCount; ++k) out[k] = m_vRing[(m_nHead + k) % m_vRing.size()];
    return out;
}

void perfBarData::drawData(JCPerfDataRender* render) {
    // The lock is held across the renderer calls, so drawAsBarGraph must not call back into this
    // object's locking methods.
    std::lock_guard<std::mutex> hold(m_kLock);
    const uint32_t limit = static_cast<uint32_t>(m_vRing.size());
    Record batch[JCPerfDataRender::kLineBatch];
    uint32_t k = 0;
    while (k < m_nCount) {
        int n = 0;
        for (; n < JCPerfDataRender::kLineBatch && k < m_nCount; ++n, ++k) batch[n] = m_vRing[(m_nHead + k) % limit];
        render->drawAsBarGraph(batch, n, m_fScale, m_nColor, m_fBarWidth);
    }
}

}  // namespace omsa
