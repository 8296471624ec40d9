#pragma once
// The record an image travels in: RGBA pixels, 8 bits a channel in the order R, G, B, A,
// rows top to bottom of exactly width x 4 bytes; or, with the compressed flag, GPU
// texture data of a compressed GL format.
//
// Ownership: the record is copied by value, and copying it copies the two pointers, not
// the arrays behind them. At any time exactly one holder is responsible for the arrays
// and calls releaseData(); the others only look. Both arrays are allocated with array
// new.
#include <cstdint>

namespace omsa {

class BitmapData {
public:
    // Empty: no pixels, 32 bits a pixel, GL_RGBA, not compressed, sizes and offsets 0.
    BitmapData() = default;
    // Adopts pixels (array new, width x height x 4 bytes); the texture size is the
    // image's.
    BitmapData(char* pixels, int width, int height);
    // Allocates width x height pixels and sets each to the 32-bit value fill, read in
    // memory order (0 clears them). The bool has no effect. A side that is not positive
    // or beyond kMaxImageSide (ImageFormat.h) leaves the record empty.
    BitmapData(int width, int height, bool, int fill);

    // Multiplies the colour channels by alpha in place, once: a second call, compressed
    // data or a record without pixels changes nothing. Returns the pixels. Every GPU
    // upload sends these.
    char* premultiplyAlphaData();
    // Frees the pixels and the extra bytes (each when present), nulls both and clears the
    // premultiplied flag. Harmless on an empty record.
    void releaseData();

    int m_nWidth = 0;
    int m_nHeight = 0;
    // Bits per pixel: every decoder produces 32.
    int m_nBpp = 32;
    // The GL format of the data: GL_RGBA for pixels, the compressed format otherwise.
    int m_nGLFormat = 0x1908;
    // Set when m_pImageData holds m_nCompressedSize bytes of compressed texture data.
    bool m_bCompressed = false;
    int m_nCompressedSize = 0;
    // The size the GPU texture must have to hold the data: the image's own size for
    // pixels; for compressed data the stored texture, of which the image may use a part.
    float m_fTextureHeight = 0.f;
    float m_fTextureWidth = 0.f;
    // Where the image lies inside that texture.
    float m_fOffsetX = 0.f;
    float m_fOffsetY = 0.f;
    char* m_pImageData = nullptr;
    // Set once the colour channels are multiplied by alpha.
    bool m_bPremultiplyAlpha = false;
    // The engine profile bytes a decoder found in the file, or null. Always followed by a
    // zero byte that m_nExtraLength does not count, since its reader takes it as text.
    char* m_pExtra = nullptr;
    int m_nExtraLength = 0;
};

}  // namespace omsa
