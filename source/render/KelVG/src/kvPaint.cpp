/*
 * Stores and returns paint parameters by id, without drawing anything. The overload of
 * setParameter decides which ids are known, and an unknown id or a short array changes nothing and
 * reports no error.
 */
#include "render/KelVG/src/kvPaint.h"

#include <algorithm>

namespace KelVG {

VGint IPaint::getParameteri(VGint) const { return -1; }

VGfloat IPaint::getParameterf(VGint) const { return -1.0f; }

void IPaint::getParameterfv(VGint id, VGint count, VGfloat* values) const {
    // All four channels or none: with a smaller count the caller's array stays untouched, so it
    // should be initialized beforehand.
    if (id == VG_PAINT_COLOR && values && count >= 4) std::copy_n(m_fColor, 4, values);
}

void IPaint::setParameter(VGint, VGfloat) {}

void IPaint::setParameter(VGint id, VGint value) {
    if (id == VG_PAINT_COLOR_RAMP_SPREAD_MODE)
        m_nSpreadMode = value;
    else if (id == VG_PAINT_TYPE)
        setPaintType(value);
}

void IPaint::setParameter(VGint id, const VGfloat* values, VGint count) {
    if (!values) return;
    // Copies exactly n floats when the caller gave at least that many.
    auto copy = [&](VGfloat* to, VGint n) {
        // Extra floats are ignored: 5 given for a colour store the first 4.
        if (count >= n) std::copy_n(values, n, to);
    };
    switch (id) {
    case VG_PAINT_COLOR: copy(m_fColor, 4); break;
    case VG_PAINT_LINEAR_GRADIENT: copy(m_fLinearGradient, 4); break;
    case VG_PAINT_RADIAL_GRADIENT: copy(m_fRadialGradient, 5); break;
    case VG_PAINT_2x3_GRADIENT_MNK: copy(m_f2x3Gradient, 6); break;
    case VG_PAINT_COLOR_RAMP_STOPS:
        // With a count of 12 this appends the stops at 0 and 5 and ignores the last two floats.
        for (VGint at = 0; at + 5 <= count; at += 5)
            m_vStops.push_back({values[at], values[at + 1], values[at + 2], values[at + 3], values[at + 4]});
        break;
    default: break;
    }
}

}  // namespace KelVG
