#pragma once

namespace omsa {

// The BKDR string hash: h = h * 131 + byte in 32-bit arithmetic, masked to 31 bits.
class JCBKDRHash {
public:
    static unsigned int hashStr(const unsigned char* s);
    // 0 when n is less than 1.
    static unsigned int hashMem(const unsigned char* p, int n);
};

}  // namespace omsa
