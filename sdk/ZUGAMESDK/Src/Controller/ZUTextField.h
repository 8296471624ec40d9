#pragma once
// A text field with a line 1 point high across its bottom edge in RGB (238, 111, 45).
// Main thread.
#include <memory>

#include "oskit/TextField.h"

class ZUTextField : public oskit::TextField {
public:
    explicit ZUTextField(const oskit::Rect& frame);
    const char* className() const override { return "ZUTextField"; }

    // The line keeps to the bottom edge when the frame changes.
    void layoutLine();

private:
    std::shared_ptr<oskit::View> m_pLine;
};
