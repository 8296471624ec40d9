#pragma once
// Stands in for UIActivityIndicatorView: a spinner that shows while animating. On Linux
// nothing turns: the view keeps whether it animates, and hides itself when stopped
// (hidesWhenStopped, on unless turned off). Main thread only.
#include "oskit/View.h"

namespace oskit {

class ActivityIndicator : public View {
public:
    explicit ActivityIndicator(const Rect& frame = {}) : View(frame) {
        setUserInteractionEnabled(false);
        setHidden(true);
    }
    const char* className() const override { return "ActivityIndicator"; }

    bool isAnimating() const { return m_bAnimating; }
    void startAnimating() {
        m_bAnimating = true;
        setHidden(false);
    }
    void stopAnimating() {
        m_bAnimating = false;
        if (m_bHidesWhenStopped) setHidden(true);
    }
    bool hidesWhenStopped() const { return m_bHidesWhenStopped; }
    void setHidesWhenStopped(bool hides) {
        m_bHidesWhenStopped = hides;
        if (hides && !m_bAnimating) setHidden(true);
    }
    const Color& color() const { return m_kColor; }
    void setColor(const Color& color) { m_kColor = color; }

private:
    bool m_bAnimating = false;
    bool m_bHidesWhenStopped = true;
    Color m_kColor{1, 1, 1, 1};
};

}  // namespace oskit
