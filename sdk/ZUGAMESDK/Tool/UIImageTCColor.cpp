// The SDK's images; see UIImageTCColor.h.
#include "sdk/ZUGAMESDK/Tool/UIImageTCColor.h"

#include <algorithm>
#include <cmath>

#include "sdk/ZUGAMESDK/Tool/URLEncode.h"

namespace {

// Makes images from colours and looks up named ones. Both generated kinds go through byte, which
// clamps a channel to 0..1 before scaling, so out-of-range colours saturate instead of wrapping.
// The gradient projects each pixel onto an axis, blends the two nearest colours there and writes
// opaque RGBA rows from the top.
uint8_t byte(double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

}  // namespace

std::shared_ptr<const oskit::Image> UIImageTCColor::imageWithColor(const oskit::Color& color) {
    return std::make_shared<oskit::Image>(
        1, 1, std::vector<uint8_t>{byte(color.red), byte(color.green), byte(color.blue), byte(color.alpha)});
}

std::shared_ptr<const oskit::Image> UIImageTCColor::sdkImageNamed(const std::string& name) {
    return oskit::Image::named(URLEncode::getImagePath(name));
}

std::shared_ptr<const oskit::Image> UIImageTCColor::gradientColorImageFromColors(const std::vector<oskit::Color>& colors,
                                                                                int gradientType, oskit::Size size) {
    const auto pixels = [](double points) {
        // Rounds up, so 10.2 points take 11 pixels; negative, NaN and infinite sizes become 0, and
        // 16384 caps a side before the cast to int.
        return std::isfinite(points) && points > 0 ? static_cast<int>(std::min(std::ceil(points), 16384.0)) : 0;
    };
    const int width = pixels(size.width), height = pixels(size.height);
    const double w = width, h = height;
    // The gradient's axis, from start to end.
    double x0 = 0, y0 = 0, x1 = 0, y1 = h;
    switch (gradientType) {
        case 1: x1 = w, y1 = 0; break;
        case 2: x1 = w, y1 = h; break;
        case 3: x0 = w, x1 = 0, y1 = h; break;
        default: break;
    }
    const double dx = x1 - x0, dy = y1 - y0, length2 = dx * dx + dy * dy;
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* out = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
            // Set before the empty check, so a gradient without colours comes out opaque black.
            out[3] = 255;
            if (colors.empty()) continue;
            // Projects the pixel's centre onto the axis: for type 1 and width 4, the first column
            // gives 0.5 * 4 / 16 = 0.125.
            double t = length2 > 0 ? ((x + 0.5 - x0) * dx + (y + 0.5 - y0) * dy) / length2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            oskit::Color c = colors.front();
            if (colors.size() > 1) {
                const double at = t * static_cast<double>(colors.size() - 1);
                // The cap keeps i + 1 inside the list even at t = 1. With three colours, t = 0.75
                // gives at = 1.5, i = 1 and f = 0.5, halfway between the second and third.
                const size_t i = std::min(static_cast<size_t>(at), colors.size() - 2);
                const double f = at - static_cast<double>(i);
                const oskit::Color& a = colors[i];
                const oskit::Color& b = colors[i + 1];
                c = {a.red + (b.red - a.red) * f, a.green + (b.green - a.green) * f, a.blue + (b.blue - a.blue) * f,
                     a.alpha + (b.alpha - a.alpha) * f};
            }
            // Over the opaque image's black.
            const double alpha = std::clamp(c.alpha, 0.0, 1.0);
            out[0] = byte(c.red * alpha);
            out[1] = byte(c.green * alpha);
            out[2] = byte(c.blue * alpha);
        }
    }
    return std::make_shared<oskit::Image>(width, height, std::move(rgba));
}
