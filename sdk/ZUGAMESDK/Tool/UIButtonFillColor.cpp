// A button's background of one colour per state; see UIButtonFillColor.h.
#include "sdk/ZUGAMESDK/Tool/UIButtonFillColor.h"

#include "sdk/ZUGAMESDK/Tool/UIImageTCColor.h"

void UIButtonFillColor::setBackgroundColor(oskit::Button& button, const oskit::Color& color, oskit::ControlState state) {
    button.setBackgroundImage(UIImageTCColor::imageWithColor(color), state);
}
