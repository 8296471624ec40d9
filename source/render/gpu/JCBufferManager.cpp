/*
 * Keeps blocks of bytes in a map by id: uploads are copied in at once, while queued deletions take
 * effect in update.
 */
#include "render/gpu/JCBufferManager.h"

#include <cstring>

#include "common/util/Log.h"

namespace omsa {

bool JCBufferManager::createOrUpdateBuffer(int32_t id, int32_t length, const char* bytes) {
    if (length < 0 || (length > 0 && bytes == nullptr)) {
        LOGE("JCBufferManager::createOrUpdateBuffer refused buffer %d: byte count %d", id, length);
        return false;
    }
    Buffer& buffer = m_mBuffers[id];
    buffer.m_pData.reset();
    buffer.m_nLength = length;
    // A length of 0 leaves an entry with null data, so getBufferById then returns an empty buffer
    // rather than null.
    if (length > 0) {
        buffer.m_pData = std::make_unique<char[]>(static_cast<size_t>(length));
        std::memcpy(buffer.m_pData.get(), bytes, static_cast<size_t>(length));
    }
    return true;
}

// The pointer is good until the id is erased, but a new upload to that id frees the bytes it led
// to.
const JCBufferManager::Buffer* JCBufferManager::getBufferById(int32_t id) const {
    auto it = m_mBuffers.find(id);
    return it == m_mBuffers.end() ? nullptr : &it->second;
}

void JCBufferManager::update() {
    for (int32_t id : m_vPendingDeletes) _deleteBuffer(id);
    m_vPendingDeletes.clear();
}

void JCBufferManager::clear() {
    m_mBuffers.clear();
    m_vPendingDeletes.clear();
}

}  // namespace omsa
