#pragma once
// The height a wrapping label needs. Any thread.
#include <string>

#include "oskit/Label.h"

class UIViewLabelHeight {
public:
    // The height of a label of that width showing the text in the font on as many lines
    // as it needs, once it has sized itself to fit.
    static double getLabelHeightByWidth(double width, const std::string& title, const oskit::SystemFont& font) {
        return oskit::Label::boundingSize(title, font, width).height;
    }
};
