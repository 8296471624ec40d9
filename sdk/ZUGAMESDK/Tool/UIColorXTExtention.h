#pragma once
// The SDK's colours from text and from packed numbers. Any thread.
#include <cstdint>
#include <string>

#include "oskit/Color.h"

class UIColorXTExtention {
public:
    // "#RRGGBB", "0XRRGGBB" or "RRGGBB" (blanks around, any case); anything else is clear.
    static oskit::Color colorWithHexString(const std::string& text) { return oskit::colorWithHexString(text); }
    // Red from bits 16-23, green 8-15, blue 0-7.
    static oskit::Color fromHexValue(uint32_t value, double alpha);
    // As above, the alpha from bits 24-31 unless they are all 0, which gives opaque.
    static oskit::Color fromHexValue(uint32_t value);
    // Four bits a channel: red 8-11, green 4-7, blue 0-3.
    static oskit::Color fromShortHexValue(uint32_t value, double alpha);
    static oskit::Color fromShortHexValue(uint32_t value) { return fromShortHexValue(value, 1); }
};
