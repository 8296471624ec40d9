#pragma once
// A colour as one packed 0xAARRGGBB value and its four 8-bit channels.
#include <cstdint>

namespace omsa {

class JCColorInt {
public:
    JCColorInt() = default;
    JCColorInt(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { setARGB(r, g, b, a); }

    // Channels in the order red, green, blue, alpha; packs a<<24 | r<<16 | g<<8 | b.
    void setARGB(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    void setColor(uint32_t argb);
    void setColorFromString(const char* s);

    uint32_t argb = 0;
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;
};

}  // namespace omsa
