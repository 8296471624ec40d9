#pragma once
// Whole numbers from floats that a script wrote: a plain cast of NaN, an infinity or a
// value beyond int's range is undefined, so those are mapped first (NaN to 0, the rest to
// the nearest int) and everything else is truncated toward zero as a cast does.
#include <climits>
#include <cmath>

namespace omsa {

inline int floatToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

}  // namespace omsa
