#pragma once
// The renderer's store of vertex and index bytes that scripts upload by id (public
// commands createVetexBuffer and deleteVetexBuffer) for the canvas's buffer and mesh
// drawing. A deletion waits until the end of the frame (update), so a buffer the frame
// deleted stays readable by that frame's drawing. Render thread only.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace omsa {

class JCBufferManager {
public:
    struct Buffer {
        int32_t m_nLength = 0;
        std::unique_ptr<char[]> m_pData;
    };

    // Creates buffer id or replaces its bytes with a private copy of length bytes. A
    // negative length, or bytes missing for a positive one, is refused with a line and
    // the buffer stays as it was.
    bool createOrUpdateBuffer(int32_t id, int32_t length, const char* bytes);
    // The buffer of id, or null.
    const Buffer* getBufferById(int32_t id) const;
    // Queues id for deletion at the end of the frame.
    void deleteBuffer(int32_t id) { m_vPendingDeletes.push_back(id); }
    // Deletes buffer id now; an id without buffer is ignored.
    void _deleteBuffer(int32_t id) { m_mBuffers.erase(id); }
    // End of the frame: deletes every queued id, in queue order, and empties the queue.
    void update();
    // Deletes every buffer and forgets the queue.
    void clear();
    size_t size() const { return m_mBuffers.size(); }

private:
    std::vector<int32_t> m_vPendingDeletes;
    std::map<int32_t, Buffer> m_mBuffers;
};

}  // namespace omsa
