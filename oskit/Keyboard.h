#pragma once
// Stands in for the system keyboard, its text input mode and the first responder. On
// Linux no keyboard appears: the harness (tarkoBT --sim "keyboard ...") and tests bring
// it up with a height, pick its language and type into the first responder as a user
// would. Showing posts UIKeyboardWillShowNotification, then UIKeyboardDidShowNotification,
// to the default notification centre, with the keyboard's end frame (along the bottom of
// the screen) in the user information; hiding posts the two hide notifications. Typing
// asks the first responder's delegate, applies an accepted change and tells the
// delegate of it. Headless, the keyboard never comes up or goes away by itself (focus
// does not show it); a window's keyboard follows the focus (setHeightOnFocus). A first
// responder with an input view of its own (TextView::inputView) gets that view instead,
// along the bottom of the screen on a window of its own in front of every other
// (kInputWindowLevel), announced by the same notifications with the input view's
// height; when it resigns, the view and its window go and the hide notifications
// follow. There is no input method composition, prediction or key repeat. Each state
// change is recorded in the event log as "keyboard" {"state", "height"}.
// Main thread only.
#include <cstddef>
#include <string>

#include "oskit/NotificationCenter.h"
#include "oskit/View.h"

namespace oskit {

class TextView;

class Keyboard {
public:
    static constexpr const char* kWillShowNotification = "UIKeyboardWillShowNotification";
    static constexpr const char* kDidShowNotification = "UIKeyboardDidShowNotification";
    static constexpr const char* kWillHideNotification = "UIKeyboardWillHideNotification";
    static constexpr const char* kDidHideNotification = "UIKeyboardDidHideNotification";
    // The end frame's parts in a keyboard notification's user information.
    static constexpr const char* kFrameEndX = "UIKeyboardFrameEndUserInfoKey.x";
    static constexpr const char* kFrameEndY = "UIKeyboardFrameEndUserInfoKey.y";
    static constexpr const char* kFrameEndWidth = "UIKeyboardFrameEndUserInfoKey.width";
    static constexpr const char* kFrameEndHeight = "UIKeyboardFrameEndUserInfoKey.height";

    // The level of the window that shows an input view: above alerts, as the system's
    // keyboard is.
    static constexpr double kInputWindowLevel = 10000000;

    static Keyboard& shared();

    // The keyboard's end frame carried by a keyboard notification (parts it lacks are 0).
    static Rect frameEnd(const Notification& notification);

    bool isVisible() const { return m_bVisible; }
    double height() const { return m_bVisible ? m_dHeight : 0; }
    // Comes up (or changes its height) with the given height in points: will-show, then
    // did-show.
    void show(double height);
    // Goes away: will-hide, then did-hide; nothing while it is not up.
    void hide();

    // The current input mode's primary language: "en" at first, then as set
    // ("zh-Hans", "emoji", ...).
    const std::string& primaryLanguage() const { return m_sLanguage; }
    void setPrimaryLanguage(const std::string& language) { m_sLanguage = language; }

    // The text view that is the first responder; null when none is.
    TextView* firstResponder() const { return m_pFirstResponder; }
    // Used by TextView: see becomeFirstResponder and resignFirstResponder there.
    void makeFirstResponder(TextView* view);
    void resignFirstResponder(TextView* view);
    // A text view that ends stops being the first responder without being asked or told
    // anything: its editing does not end (its delegate hears nothing), its input view
    // goes, and the keyboard goes as a resign would take it down.
    void forget(TextView* view);
    // The first responder's input view changed: the new one shows in place of the old,
    // or, when it has none now, the system keyboard takes its place (it comes up with
    // its height on focus, or the height it last had, else goes away).
    void reloadInputViews();
    // The input view on screen, or null.
    const std::shared_ptr<View>& shownInputView() const { return m_pShownInput; }

    enum class TypeResult { NoFirstResponder, OutOfRange, Refused, Changed };
    // The user replaces length UTF-16 units at location of the first responder's text by
    // text (UTF-8; empty deletes): the delegate is asked, and an accepted change is made
    // and told to the delegate. OutOfRange when the range does not lie within the text.
    TypeResult type(size_t location, size_t length, const std::string& text);
    // A key typed at the end of the first responder's text, where this keyboard's caret
    // stays: the text (a line break for Return) is inserted there, or Backspace deletes
    // the last character (both UTF-16 units of a surrogate pair). Both go through type.
    TypeResult insertText(const std::string& text);
    TypeResult deleteBackward();

    // With a height above 0 the keyboard comes up, that high, as a text view becomes the
    // first responder and goes away as it resigns; 0 (at first) leaves it to show and
    // hide.
    void setHeightOnFocus(double height) { m_dHeightOnFocus = height; }

    // Back to the state at start: hidden, "en", no first responder, not following the
    // focus (for tests).
    void reset();

private:
    Keyboard() = default;
    void post(const char* name);
    // Shows the first responder's input view, when it has one, in place of whatever
    // input view shows; false when it has none (none shows then).
    bool placeInputView();
    void dropInputView();
    // The system keyboard in place of an input view that went.
    void standSystemKeyboard();

    bool m_bVisible = false;
    double m_dHeight = 0;
    std::string m_sLanguage = "en";
    TextView* m_pFirstResponder = nullptr;
    double m_dHeightOnFocus = 0;
    double m_dSystemHeight = 0;  // the height the system keyboard was last shown with
    std::shared_ptr<View> m_pShownInput;
    std::shared_ptr<View> m_pInputWindow;  // a Window
};

}  // namespace oskit
