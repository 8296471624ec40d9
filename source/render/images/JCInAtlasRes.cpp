/*
 * Restores atlas entries that lost their place and forwards pixel writes to their page.
 */
#include "render/images/JCInAtlasRes.h"

#include "render/images/JCAtlas.h"

namespace omsa {

int JCInAtlasRes::restore() {
    if (m_fnRestore && m_fnRestore(this)) {
        // Cleared only on success, so after a failure the next enable tries again.
        m_bNeedRestore = false;
        return 2;
    }
    return 0;
}

bool JCInAtlasRes::mergeBitmapDataToTexture(BitmapData* bitmap, BOARDER_TYPE border, int x, int y) {
    if (m_pAtlas == nullptr) return false;
    return m_pAtlas->mergeBitmapData(bitmap, border, x - 1, y - 1);
}

}  // namespace omsa
