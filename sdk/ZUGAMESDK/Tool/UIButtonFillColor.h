#pragma once
// A button's background of one colour per state. Main thread.
#include "oskit/Button.h"

class UIButtonFillColor {
public:
    // The state's background image becomes a 1 by 1 image of the colour.
    static void setBackgroundColor(oskit::Button& button, const oskit::Color& color, oskit::ControlState state);
};
