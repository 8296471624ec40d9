#pragma once
// A per-frame pool of materials: each draw takes the next one, and reset() hands the
// same materials out again once the frame's groups are drawn. A material handed out
// again keeps every field of its last use; callers set what they rely on.
#include <cstdint>
#include <memory>
#include <vector>

#include "render/gpu/JCMaterial.h"

namespace omsa {

class JCMaterialManager {
public:
    JCMaterialManager() = default;
    JCMaterialManager(const JCMaterialManager&) = delete;
    JCMaterialManager& operator=(const JCMaterialManager&) = delete;

    // The next material of the pool, a new one when the pool is used up.
    JCMaterial* getMaterial();
    void reset() { m_nCurrentIndex = 0; }

private:
    std::vector<std::unique_ptr<JCMaterial>> m_vMaterials;
    int32_t m_nCurrentIndex = 0;
};

}  // namespace omsa
