#pragma once
// The record an image travels in: RGBA pixels, 8 bits a channel in the order R, G, B, A,
// rows top to bottom of exactly width x 4 bytes; or, with the compressed flag, GPU
// texture data of a compressed GL format. Copying the record copies the pixel pointer,
// not the pixels: one holder at a time is responsible for them.
#include <cstdint>

namespace omsa {

class BitmapData {
public:
    // Multiplies the colour channels by alpha in place, once: a second call, or a
    // record without pixels, changes nothing. The pixels. Every GPU upload sends these.
    char* premultiplyAlphaData();

    int m_nWidth = 0;
    int m_nHeight = 0;
    // The GL format of the data: GL_RGBA for pixels, the compressed format otherwise.
    int m_nGLFormat = 0x1908;
    // Set when m_pImageData holds m_nCompressedSize bytes of compressed texture data.
    bool m_bCompressed = false;
    int m_nCompressedSize = 0;
    // The size the GPU texture must have to hold the data; for compressed data the
    // stored texture, of which the image may use a part.
    float m_fTextureHeight = 0.f;
    float m_fTextureWidth = 0.f;
    char* m_pImageData = nullptr;
    // Set once the colour channels are multiplied by alpha.
    bool m_bPremultiplyAlpha = false;
};

}  // namespace omsa
