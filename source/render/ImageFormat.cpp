/*
 * Two stateless checks: one sizes a pixel buffer without overflow, the other recognises a header
 * by its first four bytes.
 */
#include "render/ImageFormat.h"

#include <cstdint>

namespace omsa {

bool imageByteSize(int width, int height, int bytesPerPixel, size_t& bytes) {
    // Negatives must go before the casts to size_t, which would make them huge; on failure bytes
    // keeps its old value.
    if (width <= 0 || height <= 0 || bytesPerPixel <= 0) return false;
    if (width > kMaxImageSide || height > kMaxImageSide) return false;
    size_t pixels = 0;
    size_t total = 0;
    if (__builtin_mul_overflow(static_cast<size_t>(width), static_cast<size_t>(height), &pixels)) return false;
    if (__builtin_mul_overflow(pixels, static_cast<size_t>(bytesPerPixel), &total)) return false;
    bytes = total;
    return true;
}

bool isPvrV3(const char* data, int length) {
    if (data == nullptr || length < 52) return false;
    const auto* b = reinterpret_cast<const unsigned char*>(data);
    // Built low byte first, so host byte order and alignment do not matter: 50 56 52 03 matches.
    const uint32_t version = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return version == 0x03525650u;
}

}  // namespace omsa
