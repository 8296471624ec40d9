#pragma once
#include <cstddef>

#include "common/util/ImageSignature.h"

namespace omsa {

// The longest side, in pixels, of an image the engine encodes or decodes. Sizes come from
// scripts and files: a side beyond it is refused before anything is allocated.
constexpr int kMaxImageSide = 16384;

// The bytes that width x height pixels of bytesPerPixel bytes take, in bytes. False for a
// side that is not positive or is beyond kMaxImageSide, for a pixel size that is not
// positive, and for a product that does not fit; bytes is then left as it was.
bool imageByteSize(int width, int height, int bytesPerPixel, size_t& bytes);

// Describes raw pixels handed to an encoder.
struct ImageBaseInfo {
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nBpp = 32;             // bits per pixel
    int m_nGLFormat = 0x1908;    // GL_RGBA
};

}  // namespace omsa
