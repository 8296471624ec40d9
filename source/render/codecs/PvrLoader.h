#pragma once
// Compressed textures in PowerVR texture containers of version 3. The loader checks the
// 52-byte header, maps the pixel format to a GL compressed format (PVRTC 2 and 4 bits,
// ETC1, ETC2 RGB, RGBA and punch-through alpha), reads the engine's "ASMO" metadata (key
// 0: where the image lies in the texture and its size; key 1: the profile record) and
// keeps the texture data as it is, to be uploaded in one piece. Only single-level
// textures are taken.
namespace omsa {

class BitmapData;

// On success out holds the compressed data (array new) and its size, the GL format,
// the image size and offsets of metadata key 0 (the whole texture without one), the
// texture size of the header and, from key 1, the extra bytes. Refused with a logged
// error, out left as it was: a header that is not one of version 3, a format outside the
// table, more than one mipmap level, a texture beyond kMaxImageSide (ImageFormat.h) a
// side, metadata or an entry running past its bounds, a key-0 rectangle outside the
// texture, or no texture data. Data not premultiplied, a PVRTC texture that is not
// square and sides that are not powers of two are only warned about.
bool LoadPVRV3NewFromMem(BitmapData* out, const unsigned char* data, int length);

}  // namespace omsa
