/*
 * Manages the growth of a byte stream's single heap block; each growth ends in growTo. expand and
 * reserveFor compute the new capacity in 64 bits, so the sum cannot wrap before growTo checks it.
 * Pointers into the old block are invalid after a growth.
 */
#include "common/JCMemClass.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace omsa {

JCMemClass::JCMemClass(unsigned size, unsigned step) : m_nExpandStep(step) {
    if (size != 0) expand(static_cast<int>(size));
}

JCMemClass::~JCMemClass() { delete[] m_pBuffer; }

void JCMemClass::growTo(uint64_t capacity) {
    if (capacity > std::numeric_limits<uint32_t>::max()) throw std::bad_alloc();
    const auto newSize = static_cast<uint32_t>(capacity);
    char* block = new char[newSize];
    if (m_pBuffer != nullptr) {
        // Copies the whole old capacity, so the new one must not be smaller.
        std::memcpy(block, m_pBuffer, m_nBufSize);
        delete[] m_pBuffer;
    }
    m_pBuffer = block;
    m_nBufSize = newSize;
    m_nFlags |= kChanged;
}

void JCMemClass::expand(int n) {
    if (n <= 0) return;
    growTo(uint64_t{m_nBufSize} + static_cast<uint32_t>(n) + m_nExpandStep);
}

void JCMemClass::setBufferSize(int n) {
    if (n >= 0 && static_cast<uint32_t>(n) >= m_nBufSize) expand(n - static_cast<int>(m_nBufSize));
}

void JCMemClass::reserveFor(uint32_t n) {
    const uint64_t need = uint64_t{m_nDataSize} + n;
    if (need <= m_nBufSize) return;
    // The step, or half the capacity when that is more, beyond what is needed; never
    // past 32 bits while what is needed fits.
    const uint64_t spare = std::max<uint64_t>(m_nExpandStep, m_nBufSize / 2);
    const uint64_t most = std::numeric_limits<uint32_t>::max();
    // With 100 bytes all used, a step of 16 and n of 10, need is 110 and spare 50, giving a
    // capacity of 160.
    growTo(need > most ? need : std::min(need + spare, most));
}

char* JCMemClass::appendEmpty(int n) {
    uint32_t len = n > 0 ? static_cast<uint32_t>(n) : 0;
    reserveFor(len);
    char* p = m_pBuffer + m_nDataSize;
    m_nDataSize += len;
    m_nFlags |= kChanged;
    return p;
}

}  // namespace omsa
