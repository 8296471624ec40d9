#pragma once
// Stands in for UITouch and UIEvent's touch set. On Linux there is no touch screen: the
// harness (tarkoBT --sim) and tests make the touches, move them and end them as a
// finger would, and hand each platform event to the view tree (TouchDispatcher.h). A
// touch keeps its identity (the object) from going down to going up; its location is in
// points on the screen (the window), which are the root view's (the GL view's) own
// while that view sits at the screen's origin; View::locationOfTouch gives it in any
// view's coordinates, also once the root has moved. There are no timestamps, tap counts
// or forces.
#include <memory>
#include <vector>

namespace oskit {

// The values of UITouchPhase.
enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Cancelled = 4 };

class Touch {
public:
    Touch(double x, double y) : m_fX(x), m_fY(y) {}
    Touch(const Touch&) = delete;
    Touch& operator=(const Touch&) = delete;

    TouchPhase phase() const { return m_ePhase; }
    // The location on the screen; locationInView: is View::locationOfTouch.
    double x() const { return m_fX; }
    double y() const { return m_fY; }

    void moveTo(double x, double y, TouchPhase phase) {
        m_fX = x;
        m_fY = y;
        m_ePhase = phase;
    }
    void setPhase(TouchPhase phase) { m_ePhase = phase; }

private:
    TouchPhase m_ePhase = TouchPhase::Began;
    double m_fX;
    double m_fY;
};

using TouchSet = std::vector<std::shared_ptr<Touch>>;

// The touch part of a UIEvent: every touch on the screen during the event, those that
// changed and those that stayed.
struct TouchEvent {
    TouchSet allTouches;
};

}  // namespace oskit
