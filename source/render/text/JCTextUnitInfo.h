#pragma once
// One text that a script queued for drawing into a texture of its own: the font, text,
// colour and place, and the texture named when it was queued.
#include <cstdint>
#include <string>

namespace omsa {

class JCFontInfo;

struct JCTextUnitInfo {
    // Borrowed from the script runtime's font manager; none until a font is set.
    JCFontInfo* m_pFontInfo = nullptr;
    std::string m_sText;
    uint32_t m_nColor = 0;  // 0xAARRGGBB
    int32_t m_nX = 0;
    int32_t m_nY = 0;
    bool m_bColorSet = false;
    int32_t m_nTextureID = 0;
    // How many more times the unit stands in its queue; the last entry to be dropped
    // deletes it.
    int32_t m_nExtraRefs = 0;
};

}  // namespace omsa
