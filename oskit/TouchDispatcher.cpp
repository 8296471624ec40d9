/*
 * Routes touches to views by remembering, for each touch object, the target chosen when it went
 * down. dispatch asks targetAt for that target on Began, groups the changed touches by target and
 * passes each group to deliver, which calls the root handler or feeds the gesture recognisers and
 * then the view. The entries in m_kTargets carry the state from one event to the next, so a touch
 * must come through Began before its later phases have any effect, and Ended or Cancelled drops
 * its entry.
 */
#include "oskit/TouchDispatcher.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "oskit/GestureRecognizer.h"
#include "oskit/Window.h"

namespace oskit {

namespace {

// The reference a view's parent holds: keeps a view that leaves the tree in the middle
// of a touch alive until its touch ends, as UIKit's touches hold their views.
std::shared_ptr<View> heldByParent(View* view) {
    if (view == nullptr || view->superview() == nullptr) return nullptr;
    // hitTest gives a plain pointer, so the owning reference is found by comparing addresses in
    // the parent's list.
    for (const auto& sub : view->superview()->subviews()) {
        if (sub.get() == view) return sub;
    }
    return nullptr;
}

void feed(GestureRecognizer& g, TouchPhase phase, const TouchSet& touches) {
    switch (phase) {
        case TouchPhase::Began: g.touchesBegan(touches); break;
        case TouchPhase::Moved: g.touchesMoved(touches); break;
        case TouchPhase::Ended: g.touchesEnded(touches); break;
        case TouchPhase::Cancelled: g.touchesCancelled(touches); break;
        case TouchPhase::Stationary: break;
    }
}

}  // namespace

void TouchDispatcher::dispatch(TouchPhase phase, const TouchSet& touches, const TouchEvent& event) {
    if (phase == TouchPhase::Stationary) return;
    if (phase == TouchPhase::Began) {
        for (const auto& touch : touches) {
            // A touch already in the map keeps its view and its taken flag, even if Began is
            // reported for it again.
            if (m_kTargets.count(touch.get()) != 0) continue;
            m_kTargets.emplace(touch.get(), targetAt({touch->x(), touch->y()}));
        }
    }
    // The touches of each view, in the order they first appear.
    std::vector<std::pair<Target*, TouchSet>> groups;
    for (const auto& touch : touches) {
        auto it = m_kTargets.find(touch.get());
        if (it == m_kTargets.end()) continue;  // down before this dispatcher saw it
        Target& target = it->second;
        // Two touches share a group when both the root flag and the view agree. With fingers A and
        // C on one button and B on the root, the groups are {A, C} and {B}, and the button gets
        // one call with two touches.
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) {
            return g.first->root == target.root && g.first->view == target.view;
        });
        if (group == groups.end()) {
            groups.emplace_back(&target, TouchSet{touch});
        } else {
            group->second.push_back(touch);
        }
    }
    for (auto& [target, group] : groups) deliver(phase, *target, group, event);
    // The entries go only after delivery: deliver looks the event's touches up in m_kTargets, so a
    // lifted finger must still be there to appear in the root's event.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        for (const auto& touch : touches) m_kTargets.erase(touch.get());
    }
}

TouchDispatcher::Target TouchDispatcher::targetAt(Point p) {
    Target target;
    const std::vector<std::shared_ptr<Window>> windows = Window::windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        Window& window = **it;
        if (window.isHidden()) continue;
        // isDescendantOf counts the view itself, so this also holds when the root is the window.
        if (m_kRoot.isDescendantOf(window)) {
            // The game's window: a view put over the root (an SDK overlay) takes the
            // touch; anywhere else the root decides.
            const Rect f = window.frame();
            View* hit = &window == &m_kRoot ? nullptr : window.hitTest({p.x - f.x, p.y - f.y});
            // A hit on the bare window, or on the root or something inside it, is no overlay and
            // is left to the root's own hitTest below.
            if (hit != nullptr && hit != &window && !hit->isDescendantOf(m_kRoot)) {
                target.view = heldByParent(hit);
                return target;
            }
            break;
        }
        const Rect f = window.frame();
        View* hit = window.hitTest({p.x - f.x, p.y - f.y});
        if (hit == nullptr) continue;
        // A window's reference comes from the list, as heldByParent can find one only through a
        // superview.
        target.view = hit == &window ? *it : heldByParent(hit);
        return target;
    }
    View* hit = m_kRoot.hitTest(m_kRoot.convertFromWindow(p));
    target.root = hit == &m_kRoot || hit == nullptr;
    if (!target.root) target.view = heldByParent(hit);
    return target;
}

// Runs the same choice as a real touch but records nothing in m_kTargets. The pointer is borrowed:
// the reference that targetAt took is released on return.
View* TouchDispatcher::viewAt(Point p) {
    const Target target = targetAt(p);
    return target.root ? &m_kRoot : target.view.get();
}

void TouchDispatcher::deliver(TouchPhase phase, Target& target, const TouchSet& touches, const TouchEvent& event) {
    if (target.root) {
        if (!m_fnRoot) return;
        // The root handler's event is cut down to the root's touches: with three fingers down and
        // one of them on a button, it lists two.
        TouchEvent own;
        for (const auto& touch : event.allTouches) {
            auto it = m_kTargets.find(touch.get());
            if (it != m_kTargets.end() && it->second.root) own.allTouches.push_back(touch);
        }
        m_fnRoot(phase, touches, own);
        return;
    }
    const std::shared_ptr<View> view = target.view;  // an action may drop the target's entry
    if (!view) return;
    // The recognisers are collected first, the view's own before its ancestors', so a callback
    // that changes the tree or a recogniser list does not disturb the loops below.
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers;
    for (View* v = view.get(); v != nullptr && v != &m_kRoot; v = v->superview()) {
        recognizers.insert(recognizers.end(), v->gestureRecognizers().begin(), v->gestureRecognizers().end());
    }
    bool recognized = false;
    for (const auto& g : recognizers) {
        feed(*g, phase, touches);
        recognized = recognized || g->isRecognized();
    }
    // A gesture that excludes the others (a screen-edge pan) ends them once it is under way.
    auto winner = std::find_if(recognizers.begin(), recognizers.end(),
                               [](const auto& g) { return g->isRecognized() && g->excludesOthers(); });
    if (winner != recognizers.end()) {
        for (const auto& g : recognizers) {
            if (g != *winner) g->touchesCancelled(touches);
        }
    }
    // The recognisers above still follow a touch that was taken over; only the view's own
    // callbacks stop.
    if (target.taken) return;
    if (recognized) {
        target.taken = true;
        // The cancel replaces this event's own phase, so a button whose touch is recognised as a
        // gesture on lifting gets no touchesEnded.
        view->touchesCancelled(touches, event);
        return;
    }
    switch (phase) {
        case TouchPhase::Began: view->touchesBegan(touches, event); break;
        case TouchPhase::Moved: view->touchesMoved(touches, event); break;
        case TouchPhase::Ended: view->touchesEnded(touches, event); break;
        case TouchPhase::Cancelled: view->touchesCancelled(touches, event); break;
        case TouchPhase::Stationary: break;
    }
}

void TouchDispatcher::tap(Point p) {
    // One Touch object serves both calls, because its address is the key under which Began stores
    // the target that Ended looks up.
    auto touch = std::make_shared<Touch>(p.x, p.y);
    TouchEvent event{{touch}};
    dispatch(TouchPhase::Began, {touch}, event);
    touch->setPhase(TouchPhase::Ended);
    dispatch(TouchPhase::Ended, {touch}, event);
}

}  // namespace oskit
