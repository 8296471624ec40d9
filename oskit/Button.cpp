#include "oskit/Button.h"

#include <algorithm>

namespace oskit {

namespace {
size_t index(ControlState state) { return state == ControlState::Selected ? 1 : 0; }
}  // namespace

void Button::setBackgroundImage(std::shared_ptr<const Image> image, ControlState state) {
    m_pBackground[index(state)] = std::move(image);
}

std::shared_ptr<const Image> Button::backgroundImage(ControlState state) const { return m_pBackground[index(state)]; }

void Button::setImage(std::shared_ptr<const Image> image, ControlState state) { m_pImage[index(state)] = std::move(image); }

std::shared_ptr<const Image> Button::image(ControlState state) const { return m_pImage[index(state)]; }

std::shared_ptr<const Image> Button::currentBackgroundImage() const {
    if (m_bSelected && m_pBackground[1]) return m_pBackground[1];
    return m_pBackground[0];
}

std::shared_ptr<const Image> Button::currentImage() const {
    if (m_bSelected && m_pImage[1]) return m_pImage[1];
    return m_pImage[0];
}

void Button::sendTouchUpInside() {
    // An action may add further actions: run the ones there are now.
    const std::vector<Action> actions = m_vActions;
    for (const Action& action : actions) action(*this);
}

void Button::touchesBegan(const TouchSet& touches, const TouchEvent&) {
    if (m_pTracked || touches.empty()) return;
    m_pTracked = touches.front();
    const std::vector<Action> actions = m_vDownActions;
    for (const Action& action : actions) action(*this);
}

void Button::touchesEnded(const TouchSet& touches, const TouchEvent&) {
    if (!m_pTracked || std::find(touches.begin(), touches.end(), m_pTracked) == touches.end()) return;
    const bool inside = pointInside(locationOfTouch(*m_pTracked));
    m_pTracked.reset();
    if (inside) sendTouchUpInside();
}

void Button::touchesCancelled(const TouchSet& touches, const TouchEvent&) {
    if (m_pTracked && std::find(touches.begin(), touches.end(), m_pTracked) != touches.end()) m_pTracked.reset();
}

}  // namespace oskit
