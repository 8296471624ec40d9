#pragma once

namespace omsa {

// True when the bytes hold a PowerVR texture container of version 3: at least 52 bytes
// (its header) whose first little-endian word is 0x03525650.
bool isPvrV3(const char* data, int length);

// Describes raw pixels handed to an encoder.
struct ImageBaseInfo {
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nBpp = 32;             // bits per pixel
    int m_nGLFormat = 0x1908;    // GL_RGBA
};

}  // namespace omsa
