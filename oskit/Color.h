#pragma once
// Stands in for UIColor: red, green, blue and alpha from 0 to 1; opaque black unless
// given.
namespace oskit {

struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
    bool operator==(const Color&) const = default;
};

}  // namespace oskit
