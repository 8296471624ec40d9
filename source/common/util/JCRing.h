#pragma once
// The latest values of a series in a ring of fixed capacity, oldest first: a value
// pushed into a full ring drops the oldest. Not locked: its owner guards it.
#include <algorithm>
#include <cstdint>
#include <vector>

namespace omsa {

template <class T>
class JCRing {
public:
    explicit JCRing(uint32_t capacity = 0) : m_vSlots(capacity) {}

    uint32_t capacity() const { return static_cast<uint32_t>(m_vSlots.size()); }
    uint32_t size() const { return m_nCount; }
    // The k-th value, 0 the oldest; k below size().
    const T& operator[](uint32_t k) const { return m_vSlots[(m_nHead + k) % m_vSlots.size()]; }

    // Appends value, dropping the oldest when full; a ring of no capacity keeps nothing.
    // Indices wrap by a comparison: a ring is pushed to every frame, and a division
    // costs more than the rest of the push.
    void push(const T& value) {
        const uint32_t limit = capacity();
        if (limit == 0) return;
        if (m_nCount < limit) {
            uint32_t at = m_nHead + m_nCount;  // both below limit
            if (at >= limit) at -= limit;
            m_vSlots[at] = value;
            ++m_nCount;
        } else {
            m_vSlots[m_nHead] = value;
            if (++m_nHead == limit) m_nHead = 0;
        }
    }
    // A new capacity: the newest values that fit stay, oldest first.
    void setCapacity(uint32_t limit) {
        if (limit == capacity()) return;
        const uint32_t keep = std::min(m_nCount, limit);
        std::vector<T> slots(limit);
        for (uint32_t k = 0; k < keep; ++k) slots[k] = (*this)[m_nCount - keep + k];
        m_vSlots.swap(slots);
        m_nHead = 0;
        m_nCount = keep;
    }
    // The values, oldest first.
    std::vector<T> values() const {
        std::vector<T> out(m_nCount);
        for (uint32_t k = 0; k < m_nCount; ++k) out[k] = (*this)[k];
        return out;
    }

private:
    std::vector<T> m_vSlots;
    uint32_t m_nHead = 0;
    uint32_t m_nCount = 0;
};

}  // namespace omsa
