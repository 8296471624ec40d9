/*
 * Hashes terminated text and counted bytes by one recurrence, so both agree on the same bytes:
 * "ab" gives 97 * 131 + 98 = 12805.
 */
#include "common/util/JCBKDRHash.h"

#include <cstdint>

namespace omsa {

unsigned int JCBKDRHash::hashStr(const unsigned char* s) {
    uint32_t h = 0;
    if (s != nullptr) {
        while (*s != 0) h = h * 131u + *s++;
    }
    return h & 0x7FFFFFFFu;
}

unsigned int JCBKDRHash::hashMem(const unsigned char* p, int n) {
    if (p == nullptr || n < 1) return 0;
    uint32_t h = 0;
    for (int i = 0; i < n; ++i) h = h * 131u + p[i];
    return h & 0x7FFFFFFFu;
}

}  // namespace omsa
