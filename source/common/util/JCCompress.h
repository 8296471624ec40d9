#pragma once

namespace omsa {

// The engine's compressed-data format: the 20-byte tag "KelvradCompress=true" (no
// terminator), the uncompressed size as a signed 32-bit little-endian number, then a zlib
// stream.
constexpr char kKelvradCompressTag[] = "KelvradCompress=true";
constexpr int kKelvradCompressTagLength = sizeof kKelvradCompressTag - 1;
constexpr int kKelvradCompressHeaderLength = kKelvradCompressTagLength + 4;

// The uncompressed size of a block in the compressed-data format, and headerLength set to
// 24; 0 (headerLength untouched) for a null block, one shorter than 24 bytes or one
// without the tag.
int getKelvradUncompressSize(const unsigned char* data, int n, int& headerLength);

// Compresses n bytes at level 9 into a zlib stream (no header of the engine's own). The
// result is a new[] array the caller deletes, its length in outLength; null on failure.
unsigned char* zlibByteArrayCompress(const unsigned char* data, int n, int& outLength);

// Inflates a zlib stream of n bytes. The result is a new[] array the caller deletes, its
// length in outLength; null on failure.
unsigned char* zlibByteArrayUnCompress(const unsigned char* data, int n, int& outLength);

}  // namespace omsa
