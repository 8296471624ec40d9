#pragma once
// The SDK's images: one pixel of a colour, pictures of the platform resource bundle by
// name, and linear gradients. Any thread.
#include <memory>
#include <string>
#include <vector>

#include "oskit/Color.h"
#include "oskit/Image.h"

class UIImageTCColor {
public:
    // A 1 by 1 image of the colour.
    static std::shared_ptr<const oskit::Image> imageWithColor(const oskit::Color& color);
    // The picture "VURIZ.bundle/NAME" when the application has the resource bundle, else
    // the picture NAME of the application; an image that carries the name but is empty
    // when the file is missing (views built in code show what they want).
    static std::shared_ptr<const oskit::Image> sdkImageNamed(const std::string& name);
    // An opaque image of the size (points, scale 1) with a linear gradient through the
    // colours, evenly spaced and extended beyond both ends: type 1 left to right, 2 top
    // left to bottom right, 3 top right to bottom left, any other top to bottom. What the
    // colours leave transparent shows black.
    static std::shared_ptr<const oskit::Image> gradientColorImageFromColors(const std::vector<oskit::Color>& colors,
                                                                           int gradientType, oskit::Size size);
};
