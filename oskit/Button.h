#pragma once
// Stands in for a custom UIButton: a view with a title, a title colour, a title font, an
// image and a background image per state (normal, highlighted, disabled, selected), a
// selected flag, touch-down, touch-up-inside, touch-up-outside and touch-cancel actions. A state without its own value
// shows the normal state's. A touch that goes down on an enabled button and is lifted
// inside its bounds taps it; one lifted outside, or cancelled (for instance by a gesture
// recogniser taking the touch over), does not; a disabled button takes the touch and
// does nothing. Main thread only.
#include <functional>
#include <memory>
#include <vector>

#include <optional>
#include <string>

#include "oskit/Image.h"
#include "oskit/Label.h"
#include "oskit/View.h"

namespace oskit {

enum class ControlState { Normal, Highlighted, Disabled, Selected };

class Button : public View {
public:
    using Action = std::function<void(Button& sender)>;

    explicit Button(const Rect& frame = {}) : View(frame) {}
    const char* className() const override { return "Button"; }

    // setTitle:forState:, setTitleColor:forState: and the title label's font, which
    // may differ by state here. An unset title colour is white, as a custom button's.
    void setTitle(std::string title, ControlState state);
    void setTitleColor(const Color& color, ControlState state);
    void setTitleFont(const SystemFont& font, ControlState state);
    // What the button shows now, as for the pictures below.
    std::string currentTitle() const;
    Color currentTitleColor() const;
    SystemFont currentTitleFont() const;
    // The state whose values show now: disabled, else highlighted while a touch is down,
    // else selected, else normal.
    ControlState currentState() const;

    // setBackgroundImage:forState: and setImage:forState:.
    void setBackgroundImage(std::shared_ptr<const Image> image, ControlState state);
    std::shared_ptr<const Image> backgroundImage(ControlState state) const;
    void setImage(std::shared_ptr<const Image> image, ControlState state);
    std::shared_ptr<const Image> image(ControlState state) const;
    // What the button shows now: the current state's picture when it has one, else the
    // normal state's.
    std::shared_ptr<const Image> currentBackgroundImage() const;
    std::shared_ptr<const Image> currentImage() const;

    // imageEdgeInsets and titleEdgeInsets: the picture and the title are drawn centred in
    // the button's bounds with these insets applied.
    const EdgeInsets& imageEdgeInsets() const { return m_kImageInsets; }
    void setImageEdgeInsets(const EdgeInsets& insets) { m_kImageInsets = insets; }
    const EdgeInsets& titleEdgeInsets() const { return m_kTitleInsets; }
    void setTitleEdgeInsets(const EdgeInsets& insets) { m_kTitleInsets = insets; }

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
    // UIControlEventTouchUpOutside: run as a touch that went down on the button is lifted
    // outside its bounds.
    void addTouchUpOutsideAction(Action action) { m_vOutsideActions.push_back(std::move(action)); }
    // UIControlEventTouchCancel: run as a touch that went down on the button is
    // cancelled (a scroll view around it took the touch for a drag).
    void addTouchCancelAction(Action action) { m_vCancelActions.push_back(std::move(action)); }

    void touchesBegan(const TouchSet& touches, const TouchEvent& event) override;
    void touchesEnded(const TouchSet& touches, const TouchEvent& event) override;
    void touchesCancelled(const TouchSet& touches, const TouchEvent& event) override;

private:
    template <typename T>
    const T& current(const T (&values)[4], const T& unset) const;

    std::shared_ptr<const Image> m_pBackground[4];
    std::shared_ptr<const Image> m_pImage[4];
    std::optional<std::string> m_sTitle[4];
    std::optional<Color> m_kTitleColor[4];
    std::optional<SystemFont> m_kTitleFont[4];
    EdgeInsets m_kImageInsets;
    EdgeInsets m_kTitleInsets;
    bool m_bSelected = false;
    std::shared_ptr<Touch> m_pTracked;  // the touch that went down on the button
    std::vector<Action> m_vActions;
    std::vector<Action> m_vDownActions;
    std::vector<Action> m_vOutsideActions;
    std::vector<Action> m_vCancelActions;
};

}  // namespace oskit
