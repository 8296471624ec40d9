/*
 * Keeps a packed colour and its four byte channels in step: setARGB packs, setColor unpacks, and
 * text goes through JCColor into setColor.
 */
#include "render/geometry/JCColorInt.h"

#include "render/geometry/JCColor.h"

namespace omsa {

void JCColorInt::setARGB(uint8_t nr, uint8_t ng, uint8_t nb, uint8_t na) {
    r = nr;
    g = ng;
    b = nb;
    a = na;
    // Widened before shifting: a byte promotes to int, where an alpha of 128 or more would reach
    // the sign bit.
    argb = static_cast<uint32_t>(na) << 24 | static_cast<uint32_t>(nr) << 16 | static_cast<uint32_t>(ng) << 8 | nb;
}

void JCColorInt::setColor(uint32_t value) {
    argb = value;
    a = static_cast<uint8_t>(value >> 24);
    r = static_cast<uint8_t>(value >> 16);
    g = static_cast<uint8_t>(value >> 8);
    b = static_cast<uint8_t>(value);
}

void JCColorInt::setColorFromString(const char* s) { setColor(JCColor::getColorUintFromString(s)); }

}  // namespace omsa
