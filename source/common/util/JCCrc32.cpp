/*
 * Hands the bytes to zlib's global crc32, qualified with :: to avoid calling itself.
 */
#include "common/util/JCCrc32.h"

#include <zlib.h>

namespace omsa {

unsigned int crc32(const unsigned char* p, unsigned int n) {
    if (p == nullptr || n == 0) return 0;
    return static_cast<unsigned int>(::crc32(0L, p, n));
}

}  // namespace omsa
