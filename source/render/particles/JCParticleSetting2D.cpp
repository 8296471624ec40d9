/*
 * Turns raw command bytes into a settings record with one memcpy, which works whatever the
 * alignment of data.
 */
#include "render/particles/JCParticleSetting2D.h"

#include <cstring>
#include <type_traits>

namespace omsa {

static_assert(std::is_trivially_copyable_v<JCParticleSetting2D>);

JCParticleSetting2D JCParticleSetting2D::fromBytes(const char* data) {
    JCParticleSetting2D s;
    std::memcpy(&s, data, kByteSize);
    return s;
}

}  // namespace omsa
