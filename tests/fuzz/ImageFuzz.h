#pragma once
// What the image decoder targets check of a decoded record: a failed decode leaves the
// record without arrays; a successful one has a size inside the engine's limit, pixels
// that can all be read and extra bytes ending in a zero byte. The record's arrays are
// freed afterwards.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "render/codecs/BitmapData.h"
#include "render/codecs/ImageFormat.h"

namespace omsa_fuzz {

// Inputs whose header asks for more pixels than this are skipped: the decoders take
// sides up to kMaxImageSide, and a few bytes asking for a gigabyte bitmap would only
// measure how fast memory is cleared. The size checks themselves have their tests.
constexpr uint64_t kMaxFuzzPixels = uint64_t{1} << 22;

inline bool tooManyPixels(uint64_t width, uint64_t height) { return width * height > kMaxFuzzPixels; }

inline void checkDecoded(bool ok, omsa::BitmapData& out) {
    if (!ok) {
        check(out.m_pImageData == nullptr && out.m_pExtra == nullptr, "a failed decode allocates nothing");
        return;
    }
    check(out.m_pImageData != nullptr, "a decoded image has its data");
    check(out.m_nWidth > 0 && out.m_nWidth <= omsa::kMaxImageSide, "the width lies inside the limit");
    check(out.m_nHeight > 0 && out.m_nHeight <= omsa::kMaxImageSide, "the height lies inside the limit");
    if (out.m_bCompressed) {
        check(out.m_nCompressedSize > 0, "compressed data is not empty");
        check(out.m_fOffsetX + out.m_nWidth <= out.m_fTextureWidth, "the image lies inside its texture");
        check(out.m_fOffsetY + out.m_nHeight <= out.m_fTextureHeight, "the image lies inside its texture");
    } else {
        const size_t n = static_cast<size_t>(out.m_nWidth) * static_cast<size_t>(out.m_nHeight) * 4;
        uint8_t any = 0;
        for (size_t i = 0; i < n; i += 64) any |= static_cast<uint8_t>(out.m_pImageData[i]);
        any |= static_cast<uint8_t>(out.m_pImageData[n - 1]);
        static_cast<void>(any);
    }
    if (out.m_pExtra != nullptr) check(out.m_pExtra[out.m_nExtraLength] == '\0', "the extra bytes end in a zero");
    out.releaseData();
}

}  // namespace omsa_fuzz
