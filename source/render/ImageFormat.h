#pragma once

#include "common/util/ImageSignature.h"

namespace omsa {

// Describes raw pixels handed to an encoder.
struct ImageBaseInfo {
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nBpp = 32;             // bits per pixel
    int m_nGLFormat = 0x1908;    // GL_RGBA
};

}  // namespace omsa
