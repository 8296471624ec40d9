#include "render/webgl/JCIDGenerator.h"

#include "common/util/Log.h"

namespace omsa {

bool JCIDGenerator::setRealID(int32_t id, uint32_t name, int kind) {
    if (id < 0 || id >= kMaxID) {
        LOGE("JCIDGenerator::setRealID refused script id %d (kind %d): ids run from 0 to %d", id, kind, kMaxID - 1);
        return false;
    }
    const size_t at = static_cast<size_t>(id);
    if (at >= m_vIDs.size()) m_vIDs.resize(at + 1, kNone);
    m_vIDs[at] = name;
    return true;
}

void JCIDGenerator::deleteID(int32_t id) {
    if (id >= 0 && static_cast<size_t>(id) < m_vIDs.size()) m_vIDs[static_cast<size_t>(id)] = kNone;
}

}  // namespace omsa
