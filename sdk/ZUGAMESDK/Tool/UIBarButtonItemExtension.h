#pragma once
// A bar button item around a custom button with pictures. Main thread.
#include <functional>
#include <string>

#include "oskit/Button.h"
#include "oskit/ViewController.h"

class UIBarButtonItemExtension {
public:
    // The button runs action on touch-up inside and is found by the name identifier; its
    // background is the picture image (by Image::named), highImage while it is touched;
    // its size is size, or the picture's size when size's width is 0.
    static oskit::BarButtonItem itemWithAction(const std::string& identifier, std::function<void()> action,
                                               const std::string& image, const std::string& highImage,
                                               oskit::Size size);
};
