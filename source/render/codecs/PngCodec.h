#pragma once
// PNG through libpng. The reader turns any PNG into 8-bit RGBA. The writers take RGBA
// pixels, 4 bytes a pixel, rows top to bottom without gaps, and write 8-bit RGBA (colour
// type 6), no interlace, default compression and filtering. The caller guarantees that
// the pixels hold width x height x 4 bytes. A side that is not positive or is beyond
// kMaxImageSide (ImageFormat.h) fails the call.
#include <vector>

namespace omsa {

class BitmapData;

// Decodes a PNG file held in memory into 8-bit RGBA: palette, greyscale and 16-bit
// images are expanded, a tRNS chunk becomes alpha, images without alpha get 255. Returns
// the pixels (array new), which the caller stores as out's pixels, or null when libpng
// fails (corrupt data, data that ends early: "pngReaderCallback failed") or the image is
// larger than kMaxImageSide a side; out is then left as it was. On success out gets the
// size, offsets 0, the texture size of the image and, when the file holds an iTXt chunk
// with the keyword "OMSA", its text as the extra bytes (replacing none: out should hold
// no extra bytes).
char* ReadPNGFromMem(BitmapData* out, const unsigned char* data, int length);

// Writes the pixels as a PNG file; false when the file cannot be created or libpng fails.
bool saveAsPng(const char* rgba, int width, int height, const char* path);
// The file writer behind saveAsPng: one pointer per row of width x 4 bytes. Only a bit
// depth of 8 is written.
bool SavePng(const char* path, const char* const* rows, int width, int height, int bitDepth);
// The same PNG in memory; empty on failure. Only a bit depth of 8 is produced, whatever
// bitDepth says.
std::vector<char> convertBitmapToPng(const char* rgba, int width, int height, int bitDepth);

}  // namespace omsa
