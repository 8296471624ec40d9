#pragma once
// A button whose touch area reaches beyond its bounds by insets of its own (positive
// values enlarge it), for keys smaller than a finger. Main thread.
#include "oskit/Button.h"

class TCEnlargedButton : public oskit::Button {
public:
    using oskit::Button::Button;

    const oskit::EdgeInsets& enlargedEdges() const { return m_kEdges; }
    void setEnlargedEdges(const oskit::EdgeInsets& edges) { m_kEdges = edges; }
    bool pointInside(oskit::Point p) const override {
        return p.x >= -m_kEdges.left && p.y >= -m_kEdges.top && p.x < frame().width + m_kEdges.right &&
               p.y < frame().height + m_kEdges.bottom;
    }

private:
    oskit::EdgeInsets m_kEdges;
};
