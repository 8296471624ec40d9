/*
 * Tracks the one text view that has the focus, keeps the matching keyboard on screen and turns
 * simulated keystrokes into edits of that view. Focus changes arrive through makeFirstResponder,
 * resignFirstResponder and forget, which choose between the view's own input view and the system
 * keyboard. Either kind comes up through show and goes through hide, which set the state before
 * they record and post it. Telling a view that its editing began or ended can move the focus
 * again, so the first responder is checked anew after such calls.
 */
#include "oskit/Keyboard.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>

#include "oskit/Device.h"
#include "oskit/EventLog.h"
#include "oskit/TextView.h"
#include "oskit/Window.h"

namespace oskit {

Keyboard& Keyboard::shared() {
    // Never destroyed: text views kept by other singletons end at the process's exit,
    // whatever the order of the ends, and each takes itself off the keyboard then.
    static Keyboard* const keyboard = new Keyboard;
    return *keyboard;
}

Rect Keyboard::frameEnd(const Notification& notification) {
    auto part = [&](const char* key) {
        auto it = notification.userInfo.find(key);
        return it == notification.userInfo.end() ? 0.0 : it->second;
    };
    return {part(kFrameEndX), part(kFrameEndY), part(kFrameEndWidth), part(kFrameEndHeight)};
}

void Keyboard::post(const char* name) {
    const Screen& screen = Screen::main();
    // Only the position depends on visibility; the height sent is the last one in both cases. On a
    // screen 568 high with a keyboard of 216, y is 352 while up and 568 once hidden.
    const double height = m_bVisible ? m_dHeight : 0;
    // Along the bottom of the screen while up; just below it once gone.
    std::map<std::string, double> info{{kFrameEndX, 0},
                                       {kFrameEndY, screen.height() - height},
                                       {kFrameEndWidth, screen.width()},
                                       {kFrameEndHeight, m_dHeight}};
    NotificationCenter::defaultCenter().postNotification(name, std::string(), std::move(info));
}

void Keyboard::show(double height) {
    // placeInputView stores the input view before it calls show, so an input view's height is
    // never remembered as the system keyboard's.
    if (!m_pShownInput) m_dSystemHeight = height;
    m_bVisible = true;
    m_dHeight = height;
    EventLog::shared().record("keyboard", {{"state", "shown"}, {"height", height}});
    post(kWillShowNotification);
    post(kDidShowNotification);
}

void Keyboard::hide() {
    if (!m_bVisible) return;
    m_bVisible = false;
    EventLog::shared().record("keyboard", {{"state", "hidden"}, {"height", 0}});
    post(kWillHideNotification);
    post(kDidHideNotification);
}

void Keyboard::makeFirstResponder(TextView* view) {
    if (view == nullptr || m_pFirstResponder == view) return;
    if (TextView* before = m_pFirstResponder) {
        // The focus moves on: the keyboard stays up.
        m_pFirstResponder = nullptr;
        // The focus is already cleared here, so if the old view resigns from within this call,
        // that does nothing.
        before->editingEnded();
    }
    m_pFirstResponder = view;
    view->editingBegan();
    // editingBegan may have given up the focus or passed it on; the keyboard then no longer is
    // this call's to arrange.
    if (m_pFirstResponder != view) return;
    // Read before placeInputView, which drops the old input view.
    const bool hadInput = m_pShownInput != nullptr;
    if (placeInputView()) return;
    if (hadInput) {
        standSystemKeyboard();
    } else if (m_dHeightOnFocus > 0 && !m_bVisible) {
        show(m_dHeightOnFocus);
    }
}

bool Keyboard::placeInputView() {
    std::shared_ptr<View> input = m_pFirstResponder ? m_pFirstResponder->inputView() : nullptr;
    // An input view that is already up stays as it is, with no new notifications, even when the
    // focus moves between two views sharing it.
    if (input == m_pShownInput) return input != nullptr;
    dropInputView();
    if (!input) return false;
    const Screen& screen = Screen::main();
    // The input view keeps its own height and is stretched to the screen's width: one 200 high on
    // a screen of 568 gets a window at y 368.
    const double height = input->frame().height;
    std::shared_ptr<Window> window = Window::create({0, screen.height() - height, screen.width(), height});
    window->setWindowLevel(kInputWindowLevel);
    input->setFrame({0, 0, screen.width(), height});
    window->addSubview(input);
    window->setHidden(false);
    m_pShownInput = std::move(input);
    m_pInputWindow = std::move(window);
    show(height);
    return true;
}

// Leaves the visible state alone and posts nothing; callers follow it with show or hide, or reset
// the state themselves.
void Keyboard::dropInputView() {
    if (m_pShownInput) m_pShownInput->removeFromSuperview();
    if (m_pInputWindow) m_pInputWindow->setHidden(true);
    m_pShownInput.reset();
    m_pInputWindow.reset();
}

void Keyboard::reloadInputViews() {
    const bool hadInput = m_pShownInput != nullptr;
    if (!placeInputView() && hadInput) standSystemKeyboard();
}

void Keyboard::standSystemKeyboard() {
    const double system = m_dHeightOnFocus > 0 ? m_dHeightOnFocus : m_dSystemHeight;
    if (system > 0) {
        show(system);
    } else {
        hide();
    }
}

void Keyboard::resignFirstResponder(TextView* view) {
    if (view == nullptr || m_pFirstResponder != view) return;
    // Cleared before the view is told, so a resign from within editingEnded returns at once.
    m_pFirstResponder = nullptr;
    const bool hadInput = m_pShownInput != nullptr;
    dropInputView();
    view->editingEnded();
    // If editingEnded gave another view the focus, the keyboard is left to that view. A keyboard
    // brought up by show alone, with no height on focus, stays up too.
    if ((hadInput || m_dHeightOnFocus > 0) && m_pFirstResponder == nullptr) hide();
}

void Keyboard::forget(TextView* view) {
    if (view == nullptr || m_pFirstResponder != view) return;
    // The view is going: nothing of it is asked or told any more. Its input view (held
    // here too) and that view's window go with it, and so does the keyboard.
    m_pFirstResponder = nullptr;
    const bool hadInput = m_pShownInput != nullptr;
    dropInputView();
    if (hadInput || m_dHeightOnFocus > 0) hide();
}

Keyboard::TypeResult Keyboard::type(size_t location, size_t length, const std::string& text) {
    TextView* view = m_pFirstResponder;
    if (view == nullptr) return TypeResult::NoFirstResponder;
    const size_t size = view->text16().size();
    // Subtracting avoids the overflow that location + length could have. With 5 units, location 3
    // takes a length up to 2, and location 5 with length 0 appends.
    if (location > size || length > size - location) return TypeResult::OutOfRange;
    return view->userReplace({location, length}, TextView::utf8ToUtf16(text)) ? TypeResult::Changed
                                                                              : TypeResult::Refused;
}

Keyboard::TypeResult Keyboard::insertText(const std::string& text) {
    if (m_pFirstResponder == nullptr) return TypeResult::NoFirstResponder;
    return type(m_pFirstResponder->text16().size(), 0, text);
}

Keyboard::TypeResult Keyboard::deleteBackward() {
    if (m_pFirstResponder == nullptr) return TypeResult::NoFirstResponder;
    const std::u16string& text = m_pFirstResponder->text16();
    if (text.empty()) return TypeResult::Refused;
    // A high surrogate followed by a low one goes as a unit: for D83D DE00 after one letter, n is
    // 2 and the range starts at 1. A lone surrogate counts as one unit.
    const size_t n = text.size() >= 2 && text.back() >= 0xDC00 && text.back() < 0xE000 &&
                             text[text.size() - 2] >= 0xD800 && text[text.size() - 2] < 0xDC00
                         ? 2
                         : 1;
    return type(text.size() - n, n, "");
}

// Silent: no notification is posted, no event recorded, and the first responder is not told.
void Keyboard::reset() {
    m_bVisible = false;
    m_dHeight = 0;
    m_sLanguage = "en";
    m_pFirstResponder = nullptr;
    m_dHeightOnFocus = 0;
    m_dSystemHeight = 0;
    dropInputView();
}

}  // namespace oskit
