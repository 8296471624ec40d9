/*
 * Hands out materials by a running index; each is allocated separately, so pointers survive the
 * pool's growth.
 */
#include "render/gpu/JCMaterialManager.h"

namespace omsa {

JCMaterial* JCMaterialManager::getMaterial() {
    if (static_cast<size_t>(m_nCurrentIndex) >= m_vMaterials.size()) m_vMaterials.push_back(std::make_unique<JCMaterial>());
    return m_vMaterials[static_cast<size_t>(m_nCurrentIndex++)].get();
}

}  // namespace omsa
