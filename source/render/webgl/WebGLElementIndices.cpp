/*
 * Answers index range queries from copies of buffer bytes rather than from GL. setData creates or
 * replaces a copy and setSubData patches it, and each drops that buffer's cached answers. maxIndex
 * scans the copy only when the same range is not cached. Only setData adds a buffer to the map, so
 * the other methods treat an unknown name as nothing to do or as a failure.
 */
#include "render/webgl/WebGLElementIndices.h"

#include <cstring>
#include <new>

namespace omsa {

namespace {

template <class T>
uint32_t largest(const uint8_t* at, int64_t count) {
    T max = 0;
    for (int64_t i = 0; i < count; ++i) {
        T v;
        // memcpy, because a byte offset such as 3 leaves a wider index unaligned.
        std::memcpy(&v, at + i * static_cast<int64_t>(sizeof(T)), sizeof(T));
        if (v > max) max = v;
    }
    return max;
}

}  // namespace

bool WebGLElementIndices::setData(uint32_t buffer, const void* data, int64_t size) {
    if (size < 0) {
        forget(buffer);
        return false;
    }
    Buffer& b = m_mBuffers[buffer];
    b.ranges.clear();
    try {
        if (data != nullptr) {
            const auto* p = static_cast<const uint8_t*>(data);
            b.bytes.assign(p, p + size);
        } else {
            b.bytes.assign(static_cast<size_t>(size), 0);
        }
    } catch (const std::bad_alloc&) {
        // The erase ends the life of b, so nothing may touch it afterwards.
        m_mBuffers.erase(buffer);
        return false;
    }
    return true;
}

void WebGLElementIndices::setSubData(uint32_t buffer, int64_t offset, const void* data, int64_t size) {
    auto it = m_mBuffers.find(buffer);
    if (it == m_mBuffers.end() || data == nullptr || offset < 0 || size < 0) return;
    Buffer& b = it->second;
    if (offset + size > static_cast<int64_t>(b.bytes.size())) return;
    std::memcpy(b.bytes.data() + offset, data, static_cast<size_t>(size));
    b.ranges.clear();
}

void WebGLElementIndices::forget(uint32_t buffer) { m_mBuffers.erase(buffer); }

void WebGLElementIndices::clear() { m_mBuffers.clear(); }

bool WebGLElementIndices::maxIndex(uint32_t buffer, int indexBytes, int64_t offset, int64_t count, uint32_t& out) {
    auto it = m_mBuffers.find(buffer);
    if (it == m_mBuffers.end()) return false;
    if (indexBytes != 1 && indexBytes != 2 && indexBytes != 4) return false;
    Buffer& b = it->second;
    if (offset < 0 || count < 0 || offset + count * indexBytes > static_cast<int64_t>(b.bytes.size())) return false;
    // Index size is part of the key: bytes 1, 0 have the maximum 1 as two bytes, but a different
    // range as one index.
    const auto key = std::make_tuple(indexBytes, offset, count);
    if (auto found = b.ranges.find(key); found != b.ranges.end()) {
        out = found->second;
        return true;
    }
    const uint8_t* at = b.bytes.data() + offset;
    switch (indexBytes) {
        case 1: out = largest<uint8_t>(at, count); break;
        case 2: out = largest<uint16_t>(at, count); break;
        default: out = largest<uint32_t>(at, count); break;
    }
    // A new range arriving at 64 entries empties the cache, then is stored alone.
    if (b.ranges.size() >= kMaxCachedRanges) b.ranges.clear();
    b.ranges.emplace(key, out);
    return true;
}

}  // namespace omsa
