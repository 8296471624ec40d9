// The login screens' look and chores; see TCFormKit.h.
#include "sdk/ZUGAMESDK/TCLogin/TCFormKit.h"

#include "oskit/Keyboard.h"

// Builds the labels, fields and buttons of the login forms in one common look, and handles the end
// of editing and a form's removal. The builders return views that have no parent and no action
// yet; the caller adds and wires them.
std::shared_ptr<oskit::Label> TCFormKit::title(const std::string& text) {
    auto label = std::make_shared<oskit::Label>(oskit::Rect{0, 10, 300, 30});
    label->setText(text);
    label->setFont({17, true});
    label->setTextColor({0.2, 0.2, 0.2, 1});
    label->setTextAlignment(oskit::TextAlignment::Center);
    return label;
}

std::shared_ptr<oskit::TextField> TCFormKit::field(const char* name, const char* placeholder, const oskit::Rect& frame) {
    auto field = std::make_shared<oskit::TextField>(frame);
    field->setAccessibilityIdentifier(name);
    field->setPlaceholder(placeholder);
    field->setFont("", 15);
    field->setTextColor({0.2, 0.2, 0.2, 1});
    field->setBorderWidth(1);
    field->setBorderColor({0.85, 0.85, 0.85, 1});
    field->setCornerRadius(4);
    field->setClearButtonMode(oskit::ClearButtonMode::WhileEditing);
    return field;
}

std::shared_ptr<oskit::Button> TCFormKit::button(const char* name, const char* title, const oskit::Rect& frame,
                                                 bool filled) {
    auto button = std::make_shared<oskit::Button>(frame);
    button->setAccessibilityIdentifier(name);
    button->setTitle(title, oskit::ControlState::Normal);
    // A filled button keeps the default title font and colour; a plain one gets small grey text
    // and no background.
    if (filled) {
        button->setBackgroundColor(kAccent);
        button->setCornerRadius(6);
    } else {
        button->setTitleFont({13, false}, oskit::ControlState::Normal);
        button->setTitleColor({0.4, 0.4, 0.4, 1}, oskit::ControlState::Normal);
    }
    return button;
}

// Returns the count-down type so that the caller can pass it to TCCountDownBtn::requestSmsCode,
// which puts this same title back after a refusal.
std::shared_ptr<TCCountDownBtn> TCFormKit::codeButton(const char* name, const oskit::Rect& frame) {
    auto button = std::make_shared<TCCountDownBtn>(frame);
    button->setAccessibilityIdentifier(name);
    button->setTitle("获取验证码", oskit::ControlState::Normal);
    button->setTitleFont({13, false}, oskit::ControlState::Normal);
    button->setBackgroundColor(kAccent);
    button->setCornerRadius(4);
    return button;
}

// The keyboard has a single first responder, which may belong to another view; the descendant test
// leaves such a field its focus.
void TCFormKit::endEditing(oskit::View& view) {
    oskit::TextView* editing = oskit::Keyboard::shared().firstResponder();
    if (editing != nullptr && editing->isDescendantOf(view)) editing->resignFirstResponder();
}

void TCFormKit::removeForm(oskit::View& form, bool cover) {
    // The superview may hold the last reference to the form, so this one keeps it alive until the
    // function returns. The form must already be owned by a shared pointer.
    std::shared_ptr<oskit::View> keep = form.shared_from_this();
    // Read before the removal, after which the form no longer has a superview to ask for. A form
    // without one leaves this null, and the cover step is skipped.
    std::shared_ptr<oskit::View> parent = form.superview() ? form.superview()->shared_from_this() : nullptr;
    form.removeFromSuperview();
    if (cover && parent) parent->removeFromSuperview();
}
