/*
 * Recognises a texture container by building its first word from single bytes, so neither host
 * byte order nor data alignment matters.
 */
#include "common/util/ImageSignature.h"

#include <cstdint>

namespace omsa {

bool isPvrV3(const char* data, int length) {
    if (data == nullptr || length < 52) return false;
    const auto* b = reinterpret_cast<const unsigned char*>(data);
    const uint32_t version = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return version == 0x03525650u;
}

}  // namespace omsa
