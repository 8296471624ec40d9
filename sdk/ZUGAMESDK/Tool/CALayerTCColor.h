#pragma once
// The layer's border colour by the name layouts set it with. Main thread.
#include "oskit/View.h"

class CALayerTCColor {
public:
    static void setBorderUIColor(oskit::View& v, const oskit::Color& color) { v.setBorderColor(color); }
    static oskit::Color borderUIColor(const oskit::View& v) { return v.borderColor(); }
};
