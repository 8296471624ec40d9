/*
 * Turns straight RGBA pixels into premultiplied ones inside the record's own buffer.
 */
#include "render/BitmapData.h"

namespace omsa {

char* BitmapData::premultiplyAlphaData() {
    if (m_bPremultiplyAlpha || m_pImageData == nullptr || m_bCompressed) return m_pImageData;
    auto* p = reinterpret_cast<uint8_t*>(m_pImageData);
    const int64_t count = static_cast<int64_t>(m_nWidth) * m_nHeight;
    for (int64_t i = 0; i < count; ++i, p += 4) {
        const uint32_t a = p[3];
        if (a == 255) continue;
        if (a == 0) {
            p[0] = p[1] = p[2] = 0;
            continue;
        }
        // Division by 255, rounded, using shifts: colour 200 at alpha 128 gives t = 25728, then
        // (25728 + 100) >> 8 = 100.
        for (int k = 0; k < 3; ++k) {
            const uint32_t t = p[k] * a + 128;
            p[k] = static_cast<uint8_t>((t + (t >> 8)) >> 8);
        }
    }
    m_bPremultiplyAlpha = true;
    return m_pImageData;
}

}  // namespace omsa
