/*
 * Turns the touches of one followed finger into state changes handed to an action. Each recogniser
 * takes the front touch of a began event while it holds none, and later events count only if they
 * contain that touch. Pans pass through begin, which may refuse, and then report; a tap goes
 * straight to Ended. Dropping the touch is how a gesture fails: later events are then ignored
 * until a new touch goes down.
 */
#include "oskit/GestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace oskit {

Point GestureRecognizer::locationInView(const View* view) const {
    if (!m_pTouch) return {};
    const Point screen{m_pTouch->x(), m_pTouch->y()};
    return view != nullptr ? view->locationOfTouch(*m_pTouch) : screen;
}

void GestureRecognizer::report(State state) {
    m_eState = state;
    if (m_fnAction) m_fnAction(*this);
    // The reset follows the action, so the action still sees the final state and can ask for the
    // touch's location.
    if (state == State::Ended || state == State::Cancelled) {
        m_eState = State::Possible;
        m_pTouch.reset();
    }
}

bool GestureRecognizer::begin() {
    if (m_fnShouldBegin && !m_fnShouldBegin(*this)) {
        m_pTouch.reset();
        return false;
    }
    report(State::Began);
    return true;
}

bool GestureRecognizer::follows(const TouchSet& touches) const {
    return m_pTouch && std::find(touches.begin(), touches.end(), m_pTouch) != touches.end();
}

void PanGestureRecognizer::touchesBegan(const TouchSet& touches) {
    if (m_pTouch || touches.empty()) return;
    m_pTouch = touches.front();
    m_kStart = {m_pTouch->x(), m_pTouch->y()};
}

void PanGestureRecognizer::touchesMoved(const TouchSet& touches) {
    if (!follows(touches)) return;
    // The move that crosses the distance reports Began alone; Changed starts with the next one.
    // From (100, 100), a move to (106, 108) is exactly 10 points and begins.
    if (isRecognized()) {
        report(State::Changed);
    } else if (std::hypot(m_pTouch->x() - m_kStart.x, m_pTouch->y() - m_kStart.y) >= kMinimumDistance) {
        begin();
    }
}

void PanGestureRecognizer::touchesEnded(const TouchSet& touches) {
    if (!follows(touches)) return;
    if (isRecognized()) {
        report(State::Ended);
    } else {
        m_pTouch.reset();  // a touch that never moved far enough: no gesture
    }
}

void PanGestureRecognizer::touchesCancelled(const TouchSet& touches) {
    if (!follows(touches)) return;
    if (isRecognized()) {
        report(State::Cancelled);
    } else {
        m_pTouch.reset();
    }
}

void ScreenEdgePanGestureRecognizer::touchesBegan(const TouchSet& touches) {
    if (m_pTouch || touches.empty() || touches.front()->x() >= kEdgeWidth) return;
    PanGestureRecognizer::touchesBegan(touches);
}

void ScreenEdgePanGestureRecognizer::touchesMoved(const TouchSet& touches) {
    if (!follows(touches)) return;
    if (!isRecognized()) {
        const Point moved = translation();
        if (std::hypot(moved.x, moved.y) < kMinimumDistance) return;
        // A move of (12, -5) goes on to the pan, which begins on this same event; (6, 8) is
        // dropped. An exact diagonal passes.
        if (moved.x <= 0 || moved.x < std::abs(moved.y)) {
            m_pTouch.reset();  // not away from the edge: no edge swipe
            return;
        }
    }
    PanGestureRecognizer::touchesMoved(touches);
}

Point ScreenEdgePanGestureRecognizer::translation() const {
    if (!m_pTouch) return {};
    return {m_pTouch->x() - m_kStart.x, m_pTouch->y() - m_kStart.y};
}

bool TapGestureRecognizer::wandered() const {
    // Needs a followed touch, so callers check follows first. Exactly 10 points still counts as a
    // tap.
    return std::hypot(m_pTouch->x() - m_kStart.x, m_pTouch->y() - m_kStart.y) > kMaximumDistance;
}

void TapGestureRecognizer::touchesBegan(const TouchSet& touches) {
    if (m_pTouch || touches.empty()) return;
    m_pTouch = touches.front();
    m_kStart = {m_pTouch->x(), m_pTouch->y()};
}

void TapGestureRecognizer::touchesMoved(const TouchSet& touches) {
    if (follows(touches) && wandered()) m_pTouch.reset();
}

void TapGestureRecognizer::touchesEnded(const TouchSet& touches) {
    if (!follows(touches)) return;
    // Measured again because the lift may be at a place no move reported.
    if (wandered()) {
        m_pTouch.reset();
        return;
    }
    report(State::Ended);
}

void TapGestureRecognizer::touchesCancelled(const TouchSet& touches) {
    if (follows(touches)) m_pTouch.reset();
}

}  // namespace oskit
