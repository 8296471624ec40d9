#pragma once
// The map from a WebGL context's script ids to GL object names. Scripts name their
// buffers, textures, shaders, programs, framebuffers and renderbuffers by small numbers
// of their own; the create commands store the GL name under that number, every other
// command looks it up. Render thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace omsa {

class JCIDGenerator {
public:
    // The name of a script id without object.
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    // Script ids index the map directly, so it grows to the largest id stored: ids from
    // here on, and negative ones, are refused.
    static constexpr int32_t kMaxID = 65536;

    // Stores name at id, growing the map with kNone entries when id lies beyond it.
    // kind (1 buffer or renderbuffer, 2 shader, 3 program, 4 texture, 5 framebuffer)
    // names the object in the refusal line only. False, with a line, for an id outside
    // 0 to kMaxID - 1.
    bool setRealID(int32_t id, uint32_t name, int kind);
    // The name at id; kNone for ids outside the map.
    uint32_t getRealID(int32_t id) const {
        return id >= 0 && static_cast<size_t>(id) < m_vIDs.size() ? m_vIDs[static_cast<size_t>(id)] : kNone;
    }
    // The entry at id becomes kNone; ids outside the map change nothing.
    void deleteID(int32_t id);
    void reset() { m_vIDs.clear(); }
    size_t size() const { return m_vIDs.size(); }

private:
    std::vector<uint32_t> m_vIDs;
};

}  // namespace omsa
