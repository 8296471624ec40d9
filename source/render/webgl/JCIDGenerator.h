#pragma once
// The map from a WebGL context's script ids to GL object names. Scripts name their
// buffers, textures, shaders, programs, framebuffers and renderbuffers by small numbers
// of their own, one number space for all kinds; the create commands store the GL name
// under that number, every other command looks it up. The kind of each entry is kept
// too, so that a line about a GL object can name it by the script's number. Render
// thread only.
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
    // The kinds of object a script id names.
    enum Kind : uint8_t { kBuffer = 1, kShader = 2, kProgram = 3, kTexture = 4, kFramebuffer = 5, kRenderbuffer = 6 };
    // "buffer", "shader", ...
    static const char* kindName(int kind);

    // Stores name at id, growing the map with kNone entries when id lies beyond it.
    // kind names the object in the refusal line and in findID. False, with a line, for
    // an id outside 0 to kMaxID - 1.
    bool setRealID(int32_t id, uint32_t name, int kind);
    // The name at id; kNone for ids outside the map.
    uint32_t getRealID(int32_t id) const {
        return id >= 0 && static_cast<size_t>(id) < m_vIDs.size() ? m_vIDs[static_cast<size_t>(id)] : kNone;
    }
    // The script id whose entry holds the GL name of that kind, or -1: a walk of the
    // map, for lines about an object that GL names (not for every command).
    int32_t findID(uint32_t name, int kind) const;
    // The entry at id becomes kNone; ids outside the map change nothing.
    void deleteID(int32_t id);
    void reset() {
        m_vIDs.clear();
        m_vKinds.clear();
    }
    size_t size() const { return m_vIDs.size(); }

private:
    std::vector<uint32_t> m_vIDs;
    std::vector<uint8_t> m_vKinds;
};

}  // namespace omsa
