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
    if (state == State::Ended || state == State::Cancelled) {
        m_eState = State::Possible;
        m_pTouch.reset();
    }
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
    if (isRecognized()) {
        report(State::Changed);
    } else if (std::hypot(m_pTouch->x() - m_kStart.x, m_pTouch->y() - m_kStart.y) >= kMinimumDistance) {
        report(State::Began);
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

bool TapGestureRecognizer::wandered() const {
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
