/*
 * Works out how many bytes an image's pixels take, refusing sizes outside the limits.
 */
#include "render/codecs/ImageFormat.h"

namespace omsa {

bool imageByteSize(int width, int height, int bytesPerPixel, size_t& bytes) {
    if (width <= 0 || height <= 0 || bytesPerPixel <= 0) return false;
    if (width > kMaxImageSide || height > kMaxImageSide) return false;
    size_t pixels = 0;
    size_t total = 0;
    // Two sides of 16384 at 4 bytes a pixel give 1073741824; larger pixel sizes rely on these
    // checks.
    if (__builtin_mul_overflow(static_cast<size_t>(width), static_cast<size_t>(height), &pixels)) return false;
    if (__builtin_mul_overflow(pixels, static_cast<size_t>(bytesPerPixel), &total)) return false;
    bytes = total;
    return true;
}

}  // namespace omsa
