/*
 * Keeps a button's looks per control state and turns touches into actions. The setters fill one
 * slot of a four-entry array, and the current... getters pick a slot through currentState() and
 * current(), falling back to the normal state's and then to a default. One tracked touch drives
 * the rest: touchesBegan stores it, which also makes the button highlighted, and touchesEnded or
 * touchesCancelled drops it before running the matching actions.
 */
#include "oskit/Button.h"

#include <algorithm>

namespace oskit {

namespace {
// Follows the enum's order: Normal 0, Highlighted 1, Disabled 2, Selected 3. current() relies on
// Normal being 0.
size_t index(ControlState state) { return static_cast<size_t>(state); }

template <typename T>
bool isSet(const std::shared_ptr<T>& v) {
    return v != nullptr;
}
template <typename T>
bool isSet(const std::optional<T>& v) {
    return v.has_value();
}
}  // namespace

ControlState Button::currentState() const {
    if (!isEnabled()) return ControlState::Disabled;
    if (isHighlighted()) return ControlState::Highlighted;
    if (m_bSelected) return ControlState::Selected;
    return ControlState::Normal;
}

// May return a reference to unset, which callers pass as a temporary, so they must copy the result
// within the same expression.
template <typename T>
const T& Button::current(const T (&values)[4], const T& unset) const {
    const T& now = values[index(currentState())];
    if (isSet(now)) return now;
    return isSet(values[0]) ? values[0] : unset;
}

void Button::setTitle(std::string title, ControlState state) { m_sTitle[index(state)] = std::move(title); }

void Button::setTitleColor(const Color& color, ControlState state) { m_kTitleColor[index(state)] = color; }

void Button::setTitleFont(const SystemFont& font, ControlState state) { m_kTitleFont[index(state)] = font; }

// A title set to "" still counts as set and hides the normal state's title.
std::string Button::currentTitle() const { return current(m_sTitle, std::optional<std::string>()).value_or(""); }

Color Button::currentTitleColor() const {
    return current(m_kTitleColor, std::optional<Color>()).value_or(Color{1, 1, 1, 1});
}

SystemFont Button::currentTitleFont() const {
    return current(m_kTitleFont, std::optional<SystemFont>()).value_or(SystemFont{18, false});
}

// A null image empties the slot, so that state shows the normal picture again.
void Button::setBackgroundImage(std::shared_ptr<const Image> image, ControlState state) {
    m_pBackground[index(state)] = std::move(image);
}

std::shared_ptr<const Image> Button::backgroundImage(ControlState state) const { return m_pBackground[index(state)]; }

void Button::setImage(std::shared_ptr<const Image> image, ControlState state) { m_pImage[index(state)] = std::move(image); }

std::shared_ptr<const Image> Button::image(ControlState state) const { return m_pImage[index(state)]; }

std::shared_ptr<const Image> Button::currentBackgroundImage() const {
    return current(m_pBackground, std::shared_ptr<const Image>());
}

std::shared_ptr<const Image> Button::currentImage() const { return current(m_pImage, std::shared_ptr<const Image>()); }

void Button::sendTouchUpInside() {
    // An action may add further actions: run the ones there are now.
    const std::vector<Action> actions = m_vActions;
    for (const Action& action : actions) action(*this);
}

void Button::touchesBegan(const TouchSet& touches, const TouchEvent&) {
    // While one touch is tracked, further ones are ignored.
    if (m_pTracked || touches.empty() || !isEnabled()) return;
    m_pTracked = touches.front();
    // Copied because an action that adds another would grow the vector during the loop and
    // invalidate its iterators.
    const std::vector<Action> actions = m_vDownActions;
    for (const Action& action : actions) action(*this);
}

void Button::touchesEnded(const TouchSet& touches, const TouchEvent&) {
    if (!m_pTracked || std::find(touches.begin(), touches.end(), m_pTracked) == touches.end()) return;
    // Needs the tracked touch, so it is worked out before the reset; the actions then run with the
    // button no longer highlighted.
    const bool inside = pointInside(locationOfTouch(*m_pTracked));
    m_pTracked.reset();
    if (inside) {
        sendTouchUpInside();
        return;
    }
    const std::vector<Action> actions = m_vOutsideActions;
    for (const Action& action : actions) action(*this);
}

void Button::touchesCancelled(const TouchSet& touches, const TouchEvent&) {
    if (!m_pTracked || std::find(touches.begin(), touches.end(), m_pTracked) == touches.end()) return;
    m_pTracked.reset();
    const std::vector<Action> actions = m_vCancelActions;
    for (const Action& action : actions) action(*this);
}

}  // namespace oskit
