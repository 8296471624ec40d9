#pragma once
// Places a button's picture and title against each other with a gap, through their edge
// insets. Main thread.
#include "oskit/Button.h"

class UIButtonTCImageTitleSpacing {
public:
    enum Style {
        ImageTop = 0,     // the picture above the title
        ImageLeft = 1,    // the picture left of the title
        ImageBottom = 2,  // the picture below the title
        ImageRight = 3,   // the picture right of the title
    };
    // The title's size is the size its text needs on one line in the title's font, the
    // picture's its image's size; any other style clears both insets.
    static void layoutButtonWithEdgeInsetsStyle(oskit::Button& button, int style, double space);
};
