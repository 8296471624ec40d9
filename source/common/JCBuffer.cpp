/*
 * Manages a block whose length and ownership bit share one word. Each length is range-checked
 * before anything changes, so a refused create() keeps the old block. Only an owned block is
 * deleted, with delete[], so a wrapped pointer handed over with ownership must come from new
 * char[].
 */
#include "common/JCBuffer.h"

#include "common/util/Log.h"

namespace omsa {

static bool lengthFits(int n) { return n >= 0 && n <= JCBuffer::kMaxLength; }

JCBuffer::JCBuffer(int n) {
    if (!lengthFits(n)) {
        LOGE("JCBuffer: length %d out of range", n);
        return;
    }
    m_pPtr = new char[n];
    setLength(n);
    setOwner(true);
}

JCBuffer::JCBuffer(void* p, int n, bool a, bool b) {
    if (!lengthFits(n)) {
        LOGE("JCBuffer: length %d out of range", n);
        return;
    }
    m_pPtr = static_cast<char*>(p);
    setLength(n);
    setOwner(a || b);
}

JCBuffer::~JCBuffer() {
    if (isOwner()) delete[] m_pPtr;
    m_pPtr = nullptr;
}

bool JCBuffer::create(int n) {
    if (!lengthFits(n)) {
        LOGE("JCBuffer::create: length %d out of range", n);
        return false;
    }
    if (isOwner()) delete[] m_pPtr;
    m_pPtr = new char[n];
    setLength(n);
    setOwner(true);
    return true;
}

void JCBuffer::free() {
    setLength(0);
    // A block that is not owned keeps its pointer; only the length drops to 0.
    if (isOwner()) {
        setOwner(false);
        delete[] m_pPtr;
        m_pPtr = nullptr;
    }
}

char* JCBuffer::release() {
    if (!isOwner()) return nullptr;
    char* block = m_pPtr;
    m_pPtr = nullptr;
    setLength(0);
    setOwner(false);
    return block;
}

}  // namespace omsa
