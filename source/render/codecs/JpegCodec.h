#pragma once
// JPEG through libjpeg(-turbo). Pixels are rows top to bottom without gaps. The reader
// produces RGBA with alpha 255. The encoders take 8 bits a pixel (greyscale) or 24 (RGB);
// the 32-bit RGBA forms drop the alpha into a temporary RGB copy first. Quality 80,
// baseline. A libjpeg error never ends the process: it fails the call, and so does a side
// that is not positive or is beyond kMaxImageSide (ImageFormat.h).
#include <vector>

#include "render/codecs/ImageFormat.h"

namespace omsa {

class BitmapData;

// Decodes a JPEG file held in memory into RGBA with alpha 255 (greyscale as three equal
// channels); the pixels count as premultiplied. The engine's profile record, carried in
// APP2 segments "OMSA_PROFILE" (sequence from 1, segment count, big-endian total, then
// up to 65514 bytes at (sequence - 1) x 65514), becomes out's extra bytes; a total above
// 255 segments' worth, a sequence of 0 or bytes past the total are dropped. False when
// libjpeg fails (its message is logged) or the image is larger than kMaxImageSide a side;
// out is then left as it was. On success out should have held no arrays.
bool LoadJpegFromMem(BitmapData* out, const unsigned char* data, int length);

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
