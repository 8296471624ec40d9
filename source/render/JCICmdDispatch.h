#pragma once
// The render command stream and the interface of its dispatchers.
//
// A stream is a sequence of records with no header, length or terminator; it ends at the
// write position. Every value is a little-endian word and every record and field starts
// on a 4-byte boundary:
//   [int32 dispatcher id][int32 command id][arguments as the dispatcher's table says]
// Strings and byte arrays are an int32 byte count n and n bytes, padded up to 4 when the
// stream's alignment flag is set. The dispatch loop consumes the dispatcher id; the
// dispatcher consumes the rest of exactly one record.
#include <cstdint>
#include <cstring>

#include "common/JCMemClass.h"

namespace omsa {

class JCNode2D;

class JCICmdDispatch {
public:
    virtual ~JCICmdDispatch() = default;
    // Called on every dispatcher when the script thread restarts.
    virtual bool restartJSThread() = 0;
    // Consumes one record whose command word is at the read position. `frame` is the low
    // 32 bits of the renderer's frame counter.
    virtual bool dispatchRenderCmd(JCMemClass& stream, int frame) = 0;
    virtual bool dispatchRenderCmdWhenLostedDevice(JCMemClass& stream, int frame) = 0;
    // The node a node dispatcher owns; null for every other kind of dispatcher.
    virtual JCNode2D* getNode2D() { return nullptr; }
};

// Helpers every dispatcher reads its records with. Records are trusted to be well formed,
// yet no byte beyond the write position may be read: a handler checks that its record
// fits before it reads the arguments.

// The bytes a counted string or array of n bytes takes after its count word.
inline uint32_t cmdPaddedSize(const JCMemClass& stream, uint32_t n) {
    return stream.isAlign() ? (n + 3u) & ~3u : n;
}

// Whether `size` bytes starting at the read position lie within the written stream.
inline bool cmdRecordFits(const JCMemClass& stream, uint64_t size) {
    return stream.m_pBuffer != nullptr &&
           static_cast<uint64_t>(stream.m_nReadPos) + size <= stream.m_nDataSize;
}

// Reads a value at `offset` bytes from the read position, in place; the caller has
// checked that it fits.
template <class T>
inline T cmdRead(const JCMemClass& stream, uint32_t offset) {
    T value;
    std::memcpy(&value, stream.m_pBuffer + stream.m_nReadPos + offset, sizeof value);
    return value;
}

}  // namespace omsa
