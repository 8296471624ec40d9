#pragma once
// Image file signatures, for code that must tell an image from other bytes without
// decoding it (the file loader, which never deciphers images).

namespace omsa {

// True when the bytes hold a PowerVR texture container of version 3: at least 52 bytes
// (its header) whose first little-endian word is 0x03525650.
bool isPvrV3(const char* data, int length);

}  // namespace omsa
