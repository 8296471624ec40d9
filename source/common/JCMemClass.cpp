#include "common/JCMemClass.h"

#include <cstring>

namespace omsa {

JCMemClass::JCMemClass(unsigned size, unsigned step) : m_nExpandStep(static_cast<uint16_t>(step)) {
    if (size != 0) expand(static_cast<int>(size));
}

JCMemClass::~JCMemClass() { delete[] m_pBuffer; }

void JCMemClass::expand(int n) {
    if (n <= 0) return;
    uint32_t newSize = m_nBufSize + static_cast<uint32_t>(n) + m_nExpandStep;
    char* block = new char[newSize];
    if (m_pBuffer != nullptr) {
        std::memcpy(block, m_pBuffer, m_nBufSize);
        delete[] m_pBuffer;
    }
    m_pBuffer = block;
    m_nBufSize = newSize;
    m_nFlags |= kChanged;
}

void JCMemClass::setBufferSize(int n) {
    if (n >= 0 && static_cast<uint32_t>(n) >= m_nBufSize) expand(n - static_cast<int>(m_nBufSize));
}

void JCMemClass::reserveFor(uint32_t n) {
    int64_t shortfall = static_cast<int64_t>(m_nDataSize) + n - m_nBufSize;
    if (shortfall > 0) expand(static_cast<int>(shortfall));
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
