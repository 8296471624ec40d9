#pragma once
// What the renderer keeps of the element (index) buffers the script filled: a copy of
// their bytes, so that a draw can learn the largest index it would read before GL reads
// it, and a cache of the largest index of the ranges drawn, since a scene draws the same
// ranges of the same buffers frame after frame. A buffer's cache is cleared whenever its
// bytes change. Render thread only.
#include <cstddef>
#include <cstdint>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace omsa {

class WebGLElementIndices {
public:
    // The ranges one buffer caches; past this the cache starts over.
    static constexpr size_t kMaxCachedRanges = 64;

    // The buffer's whole contents become size bytes: data, or zeros when data is null.
    // False (the buffer forgotten) when the copy cannot be made.
    bool setData(uint32_t buffer, const void* data, int64_t size);
    // Bytes [offset, offset + size) become data; nothing changes when they do not lie in
    // the buffer (GL refuses such an update too).
    void setSubData(uint32_t buffer, int64_t offset, const void* data, int64_t size);
    void forget(uint32_t buffer);
    void clear();

    // The largest of count indices of the given byte size (1, 2 or 4) at byte offset of
    // the buffer. False when the buffer's bytes are not known or the indices do not lie
    // in them. A count of 0 gives 0.
    bool maxIndex(uint32_t buffer, int indexBytes, int64_t offset, int64_t count, uint32_t& out);

private:
    struct Buffer {
        std::vector<uint8_t> bytes;
        std::map<std::tuple<int, int64_t, int64_t>, uint32_t> ranges;  // (index bytes, offset, count)
    };
    std::unordered_map<uint32_t, Buffer> m_mBuffers;
};

}  // namespace omsa
