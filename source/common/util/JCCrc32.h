#pragma once

namespace omsa {

// The standard CRC-32 (reflected polynomial 0xEDB88320, initial value 0xFFFFFFFF, final
// complement) of n bytes; 0 for n = 0.
unsigned int crc32(const unsigned char* p, unsigned int n);

}  // namespace omsa
