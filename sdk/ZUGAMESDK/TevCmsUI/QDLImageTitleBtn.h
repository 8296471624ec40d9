#pragma once
// A button with its picture above its title, 10 points apart (set once its picture and
// title are given, as a layout would). Main thread.
#include "oskit/Button.h"

class QDLImageTitleBtn : public oskit::Button {
public:
    using oskit::Button::Button;
    const char* className() const override { return "QDLImageTitleBtn"; }
    // Places the picture above the title through the edge insets.
    void awakeFromNib();
};
