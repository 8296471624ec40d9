#pragma once
// The labels the user centre's voucher rows are made of: a frame, a regular system font
// of a size, a colour as "#RRGGBB" and a name for the screen driver. Main thread.
#include <memory>

#include "oskit/Label.h"
#include "sdk/ZUGAMESDK/Tool/UIColorXTExtention.h"

namespace TCSuCellLabel {

inline std::shared_ptr<oskit::Label> make(const oskit::Rect& frame, double size, const char* color, const char* id) {
    auto l = std::make_shared<oskit::Label>(frame);
    l->setFont({size, false});
    l->setTextColor(UIColorXTExtention::colorWithHexString(color));
    l->setAccessibilityIdentifier(id);
    return l;
}

}  // namespace TCSuCellLabel
