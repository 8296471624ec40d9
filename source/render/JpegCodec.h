#pragma once
// JPEG through libjpeg(-turbo). Pixels are rows top to bottom without gaps. The encoders
// take 8 bits a pixel (greyscale) or 24 (RGB); the 32-bit RGBA forms drop the alpha into
// a temporary RGB copy first. Quality 80, baseline. A libjpeg error never ends the
// process: it fails the call, and so does a side that is not positive or is beyond
// kMaxImageSide (ImageFormat.h).
#include <vector>

#include "render/ImageFormat.h"

namespace omsa {

// Writes the pixels described by info as a JPEG file of quality 80.
bool saveAsJpeg(const char* pixels, const ImageBaseInfo& info, const char* path);
// The same JPEG in memory; empty on failure.
std::vector<char> convertBitmapToJpeg(const char* pixels, int width, int height, int bitsPerPixel);

// The encoders behind them: bitsPerPixel / 8 must be 1 (greyscale) or 3 (RGB), else they
// fail without writing.
bool saveJpeg(int width, int height, int bitsPerPixel, const char* pixels, int quality, const char* path);
std::vector<char> convertBitmapToJpeg(int width, int height, int bitsPerPixel, const unsigned char* pixels,
                                      int quality);

}  // namespace omsa
