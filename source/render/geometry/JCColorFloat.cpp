#include "render/geometry/JCColorFloat.h"

#include <cmath>

#include "render/geometry/JCColor.h"

namespace omsa {

namespace {

// channel x 255 truncated toward zero, taken modulo 2^32 as the packing adds it up; a
// value outside every int (or NaN) packs as 0 rather than being undefined.
uint32_t packChannel(float channel) {
    const double scaled = std::trunc(static_cast<double>(channel * 255.f));
    if (!(scaled >= -2147483648.0 && scaled <= 2147483647.0)) return 0;
    return static_cast<uint32_t>(static_cast<int32_t>(scaled));
}

}  // namespace

void JCColorFloat::setARGB(float nr, float ng, float nb, float na) {
    r = nr;
    g = ng;
    b = nb;
    a = na;
    argb = packChannel(na) * 0x1000000u + packChannel(nr) * 0x10000u + packChannel(ng) * 0x100u + packChannel(nb);
}

void JCColorFloat::setColor(uint32_t value) {
    argb = value;
    r = static_cast<float>((value >> 16) & 255) / 255.f;
    g = static_cast<float>((value >> 8) & 255) / 255.f;
    b = static_cast<float>(value & 255) / 255.f;
    a = static_cast<float>(value >> 24) / 255.f;
}

void JCColorFloat::setColorFromString(const char* s) { setColor(JCColor::getColorUintFromString(s)); }

}  // namespace omsa
