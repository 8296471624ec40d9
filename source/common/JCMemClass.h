#pragma once
#include <cstdint>
#include <cstring>

namespace omsa {

// A growable byte stream: the render command streams and the retained command lists.
// Readers read words in place at m_nReadPos and move it themselves; the block only
// moves when it grows. expand() grows by what it is asked plus the expansion step; an
// append that runs past the capacity grows by the shortfall plus the step, and by at
// least half the capacity, so that streams of many appends copy their block only
// O(log n) times whatever the step.
class JCMemClass {
public:
    static constexpr uint8_t kChanged = 1;
    static constexpr uint8_t kAlign = 2;

    JCMemClass(unsigned size, unsigned step);
    ~JCMemClass();
    JCMemClass(const JCMemClass&) = delete;
    JCMemClass& operator=(const JCMemClass&) = delete;

    // Grows the capacity by n + step bytes; n of 0 or less does nothing. A capacity past
    // 32 bits throws std::bad_alloc.
    void expand(int n);
    void setBufferSize(int n);
    // A negative step is taken as 0.
    void setBufferExpandStep(int step) { m_nExpandStep = step > 0 ? static_cast<uint32_t>(step) : 0; }
    void setAlign(bool on) { m_nFlags = on ? (m_nFlags | kAlign) : (m_nFlags & ~kAlign); }
    bool isAlign() const { return (m_nFlags & kAlign) != 0; }
    bool isChanged() const { return (m_nFlags & kChanged) != 0; }

    // Copies n bytes at the write position; on an aligned stream the position advances
    // by n rounded up to 4 and the padding bytes are zeroed.
    // Inline: encoders append small records on the hot path.
    void append(const void* src, int n) {
        if (src == nullptr || n < 0) return;
        const uint32_t len = static_cast<uint32_t>(n);
        const uint8_t flags = m_nFlags;
        const uint32_t padded = (flags & kAlign) ? (len + 3u) & ~3u : len;
        const uint32_t pos = m_nDataSize;
        if (uint64_t{pos} + padded > m_nBufSize) reserveFor(padded);
        // Members are read before the copy and written after it: the byte copy may alias them.
        char* dst = m_pBuffer + pos;
        m_nDataSize = pos + padded;
        m_nFlags = flags | kChanged;
        std::memcpy(dst, src, len);
        if (padded != len) std::memset(dst + len, 0, padded - len);
    }

    // Reserves n bytes at the write position (never rounded) for the caller to fill.
    char* appendEmpty(int n);

    char* getBuffer() const { return m_pBuffer; }
    unsigned getDataSize() const { return m_nDataSize; }
    unsigned getBufferSize() const { return m_nBufSize; }

    char* m_pBuffer = nullptr;
    uint32_t m_nBufSize = 0;
    uint32_t m_nDataSize = 0;  // the write position
    uint32_t m_nReadPos = 0;
    uint32_t m_nExpandStep = 0;
    uint8_t m_nFlags = kChanged;

private:
    void reserveFor(uint32_t n);
    void growTo(uint64_t capacity);
};

}  // namespace omsa
