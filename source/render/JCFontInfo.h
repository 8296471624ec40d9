#pragma once
// A parsed font description: the pixel size, the outline ("border") and the underline
// with their colours, and the face name that text is measured and drawn with.
#include <cstdint>

namespace omsa {

class JCFontInfo {
public:
    static constexpr int kFamilyCapacity = 66;  // 65 bytes of name and a terminating zero

    int16_t m_nFontSize = 12;   // pixels
    int32_t m_nBorderSize = 0;        // outline width in pixels, 0 none
    uint32_t m_nBorderColor = 0;      // 0xAARRGGBB
    int16_t m_nDecoration = 0;        // 1 draws an underline
    uint32_t m_nDecorationColor = 0;  // 0xAARRGGBB
    char m_sFamily[kFamilyCapacity] = "Arial";
};

}  // namespace omsa
