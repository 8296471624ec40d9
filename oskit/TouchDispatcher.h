#pragma once
// Delivers platform touch events to the view tree, as UIKit's windows do. When a touch
// goes down, the shown windows are asked front to back (Window::windows(), read from the
// end): the first whose hitTest at the touch takes it picks the touch's view. The
// window that holds the root (the game's) is asked last: there a view laid over the root
// (beside it in the window, in front) takes the touch; elsewhere, or when no window takes
// the touch, the root's hitTest picks the view. The touch belongs to that view until it
// is lifted or cancelled. Each event's touches then go, grouped by their view:
//   - to the root view itself: to the root handler (the GL view's view controller,
//     which forwards them to the runtime host), with an event that holds only the
//     touches on the root view, so fingers on overlays never reach the game;
//   - to any other view: first to the gesture recognisers of that view and its
//     ancestors below the root; once one of them recognises its gesture, the view gets
//     touchesCancelled for those touches and no more of them; otherwise to the view's
//     own touch callbacks (a button's tap, for one). A recogniser that excludes the
//     others (the navigation's edge swipe) cancels theirs once it has begun.
// The root stands for the whole screen: a touch that went down where the root's hitTest
// answers no view (off its edge, or while it takes no touches) is the root's too.
// Main thread only.
#include <functional>
#include <map>
#include <memory>

#include "oskit/Touch.h"
#include "oskit/View.h"

namespace oskit {

class TouchDispatcher {
public:
    using Handler = std::function<void(TouchPhase phase, const TouchSet& touches, const TouchEvent& event)>;

    // The root is borrowed and outlives the dispatcher.
    TouchDispatcher(View& root, Handler rootHandler) : m_kRoot(root), m_fnRoot(std::move(rootHandler)) {}
    TouchDispatcher(const TouchDispatcher&) = delete;
    TouchDispatcher& operator=(const TouchDispatcher&) = delete;

    // One platform event: the touches that changed, all in the given phase (Stationary
    // does nothing), and the event with every touch on the screen.
    void dispatch(TouchPhase phase, const TouchSet& touches, const TouchEvent& event);
    // A finger goes down at p (on the screen) and is lifted there, alone on the screen.
    void tap(Point p);
    // The view a touch going down at p (on the screen) would reach: the root when the
    // game would take it.
    View* viewAt(Point p);

private:
    struct Target {
        std::shared_ptr<View> view;  // null for the root
        bool root = false;
        bool taken = false;  // a gesture recogniser took the touch over
    };
    void deliver(TouchPhase phase, Target& target, const TouchSet& touches, const TouchEvent& event);
    // Where a touch going down at p (on the screen) goes.
    Target targetAt(Point p);

    View& m_kRoot;
    Handler m_fnRoot;
    std::map<const Touch*, Target> m_kTargets;  // the touches that are down
};

}  // namespace oskit
