#pragma once
// Stands in for UIColor: red, green, blue and alpha from 0 to 1; opaque black unless
// given. colorWithHexString reads the colour texts of bundles, scripts and servers.
#include <string>

namespace oskit {

struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
    bool operator==(const Color&) const = default;
};

// Blanks and line breaks trimmed, upper case, a leading "0X" then "#" dropped: exactly
// six hexadecimal digits are red, green and blue, opaque; anything else is clear.
Color colorWithHexString(const std::string& text);
// "#RRGGBB" of the colour's channels, rounded.
std::string hexString(const Color& color);

}  // namespace oskit
