#pragma once
// Stands in for a custom UIButton: a view with an image and a background image per
// state (normal, selected), a selected flag, touch-down and touch-up-inside actions. A
// touch that goes down on the button and is lifted inside its bounds taps it; one lifted
// outside, or cancelled (for instance by a gesture recogniser taking the touch over),
// does not.
// Main thread only.
#include <functional>
#include <memory>
#include <vector>

#include "oskit/Image.h"
#include "oskit/View.h"

namespace oskit {

enum class ControlState { Normal, Selected };

class Button : public View {
public:
    using Action = std::function<void(Button& sender)>;

    explicit Button(const Rect& frame = {}) : View(frame) {}

    // setBackgroundImage:forState: and setImage:forState:.
    void setBackgroundImage(std::shared_ptr<const Image> image, ControlState state);
    std::shared_ptr<const Image> backgroundImage(ControlState state) const;
    void setImage(std::shared_ptr<const Image> image, ControlState state);
    std::shared_ptr<const Image> image(ControlState state) const;
    // What the button shows now: the selected state's picture while selected, when it has
    // one, else the normal state's.
    std::shared_ptr<const Image> currentBackgroundImage() const;
    std::shared_ptr<const Image> currentImage() const;

    bool isSelected() const { return m_bSelected; }
    void setSelected(bool selected) { m_bSelected = selected; }
    // While a touch that went down on the button is down.
    bool isHighlighted() const { return m_pTracked != nullptr; }

    // addTarget:action:forControlEvents: with UIControlEventTouchUpInside; actions run in
    // the order they were added.
    void addTouchUpInsideAction(Action action) { m_vActions.push_back(std::move(action)); }
    // Runs the touch-up-inside actions, as a tap does.
    void sendTouchUpInside();
    // addTarget:action:forControlEvents: with UIControlEventTouchDown: run as a touch
    // goes down on the button, in the order they were added.
    void addTouchDownAction(Action action) { m_vDownActions.push_back(std::move(action)); }

    void touchesBegan(const TouchSet& touches, const TouchEvent& event) override;
    void touchesEnded(const TouchSet& touches, const TouchEvent& event) override;
    void touchesCancelled(const TouchSet& touches, const TouchEvent& event) override;

private:
    std::shared_ptr<const Image> m_pBackground[2];
    std::shared_ptr<const Image> m_pImage[2];
    bool m_bSelected = false;
    std::shared_ptr<Touch> m_pTracked;  // the touch that went down on the button
    std::vector<Action> m_vActions;
    std::vector<Action> m_vDownActions;
};

}  // namespace oskit
