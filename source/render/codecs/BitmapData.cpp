/*
 * Creates, premultiplies and frees the pixel arrays an image record points to; copies of a record
 * share those arrays.
 */
#include "render/codecs/BitmapData.h"

#include <cstring>
#include <new>

#include "render/codecs/ImageFormat.h"

namespace omsa {

BitmapData::BitmapData(char* pixels, int width, int height)
    : m_nWidth(width),
      m_nHeight(height),
      m_fTextureHeight(static_cast<float>(height)),
      m_fTextureWidth(static_cast<float>(width)),
      m_pImageData(pixels) {}

BitmapData::BitmapData(int width, int height, bool, int fill) {
    size_t bytes = 0;
    if (!imageByteSize(width, height, 4, bytes)) return;
    m_pImageData = new (std::nothrow) char[bytes];
    if (m_pImageData == nullptr) return;
    // The sizes are set only once the allocation has succeeded, so a failure leaves a record of 0
    // x 0 without pixels.
    m_nWidth = width;
    m_nHeight = height;
    m_fTextureWidth = static_cast<float>(width);
    m_fTextureHeight = static_cast<float>(height);
    if (fill == 0) {
        std::memset(m_pImageData, 0, bytes);
    } else {
        for (size_t i = 0; i < bytes; i += 4) std::memcpy(m_pImageData + i, &fill, 4);
    }
}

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
        for (int k = 0; k < 3; ++k) {
            // Divides by 255 with rounding, without a division: for colour 200 and alpha 128, t is
            // 25728, t >> 8 is 100, and (25728 + 100) >> 8 gives 100.
            const uint32_t t = p[k] * a + 128;
            p[k] = static_cast<uint8_t>((t + (t >> 8)) >> 8);
        }
    }
    m_bPremultiplyAlpha = true;
    return m_pImageData;
}

void BitmapData::releaseData() {
    // Only this record's pointers are nulled; other copies keep dangling ones and must not be used
    // or released afterwards. Width and height keep their values.
    delete[] m_pImageData;
    delete[] m_pExtra;
    m_pImageData = nullptr;
    m_pExtra = nullptr;
    m_nExtraLength = 0;
    m_bPremultiplyAlpha = false;
}

}  // namespace omsa
