#pragma once
// The record an image travels in: RGBA pixels, 8 bits a channel in the order R, G, B, A,
// rows top to bottom of exactly width x 4 bytes. Copying the record copies the pixel
// pointer, not the pixels: one holder at a time is responsible for them.

namespace omsa {

class BitmapData {
public:
    int m_nWidth = 0;
    int m_nHeight = 0;
    char* m_pImageData = nullptr;
    // Set once the colour channels are multiplied by alpha.
    bool m_bPremultiplyAlpha = false;
};

}  // namespace omsa
