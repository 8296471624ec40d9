/*
 * Keeps a GL name and a kind for each script id in two vectors that grow and clear together, so
 * one index serves both. The id is that index, which makes a lookup direct and the reverse search
 * in findID a walk.
 */
#include "render/webgl/JCIDGenerator.h"

#include "common/util/Log.h"

namespace omsa {

const char* JCIDGenerator::kindName(int kind) {
    switch (kind) {
        case kBuffer: return "buffer";
        case kShader: return "shader";
        case kProgram: return "program";
        case kTexture: return "texture";
        case kFramebuffer: return "framebuffer";
        case kRenderbuffer: return "renderbuffer";
        default: return "object";
    }
}

bool JCIDGenerator::setRealID(int32_t id, uint32_t name, int kind) {
    if (id < 0 || id >= kMaxID) {
        LOGE("JCIDGenerator::setRealID refused script id %d of a %s: ids run from 0 to %d", id, kindName(kind),
             kMaxID - 1);
        return false;
    }
    const size_t at = static_cast<size_t>(id);
    // Storing id 9 in an empty map makes ten entries, of which 0 to 8 read as kNone.
    if (at >= m_vIDs.size()) {
        m_vIDs.resize(at + 1, kNone);
        m_vKinds.resize(at + 1, 0);
    }
    m_vIDs[at] = name;
    m_vKinds[at] = static_cast<uint8_t>(kind);
    return true;
}

int32_t JCIDGenerator::findID(uint32_t name, int kind) const {
    for (size_t at = 0; at < m_vIDs.size(); ++at) {
        // GL numbers buffers and textures separately, so both can have the name 3 and only the
        // kind tells them apart.
        if (m_vIDs[at] == name && m_vKinds[at] == kind) return static_cast<int32_t>(at);
    }
    return -1;
}

void JCIDGenerator::deleteID(int32_t id) {
    if (id >= 0 && static_cast<size_t>(id) < m_vIDs.size()) m_vIDs[static_cast<size_t>(id)] = kNone;
}

}  // namespace omsa
