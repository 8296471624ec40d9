#pragma once
// A colour as one packed 0xAARRGGBB value and four float channels of 0..1.
#include <cstdint>

namespace omsa {

class JCColorFloat {
public:
    JCColorFloat() = default;
    JCColorFloat(float r, float g, float b, float a) { setARGB(r, g, b, a); }

    // Channels in the order red, green, blue, alpha; each is packed as channel x 255
    // truncated toward zero, so 0.5 packs as 127.
    void setARGB(float r, float g, float b, float a);
    void setColor(uint32_t argb);
    void setColorFromString(const char* s);

    uint32_t argb = 0;
    float r = 0.f;
    float g = 0.f;
    float b = 0.f;
    float a = 0.f;
};

}  // namespace omsa
