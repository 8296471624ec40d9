#pragma once

namespace omsa {

// True when the bytes hold a PowerVR texture container of version 3: at least 52 bytes
// (its header) whose first little-endian word is 0x03525650.
bool isPvrV3(const char* data, int length);

}  // namespace omsa
