#pragma once
// A parsed font description: the pixel size, the outline ("border") width and the face
// name that text is measured and drawn with.
#include <cstdint>

namespace omsa {

class JCFontInfo {
public:
    static constexpr int kFamilyCapacity = 66;  // 65 bytes of name and a terminating zero

    int16_t m_nFontSize = 12;   // pixels
    int32_t m_nBorderSize = 0;  // outline width in pixels, 0 none
    char m_sFamily[kFamilyCapacity] = "Arial";
};

}  // namespace omsa
