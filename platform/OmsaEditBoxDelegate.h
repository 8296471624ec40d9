#pragma once
// The native edit box's delegate. It filters what the user types (forbid-edit, a maximum
// length with the keyboard's language, number-only, the pattern), tells the script's
// current edit box of every change, and moves the GL view up while the keyboard would
// cover the box, back down when editing ends. The host creates one, gives it the screen
// ratio and registers it for the keyboard's will-show and did-show notifications; it
// reaches the host through brennRuntime::GetIOSBrennRuntime(). Main thread only.
#include <cstddef>
#include <string>

#include "oskit/NotificationCenter.h"
#include "oskit/TextView.h"

class OmsaEditBoxDelegate : public oskit::TextViewDelegate {
public:
    // The gap in points kept between the box and the keyboard.
    static constexpr int kKeyboardGap = 5;

    OmsaEditBoxDelegate() = default;

    // The input filter; the text view is a UIEditBox (any other view is let through).
    bool shouldChangeTextInRange(oskit::TextView& view, oskit::TextRange range,
                                 const std::u16string& replacement) override;
    void textViewDidBeginEditing(oskit::TextView&) override {}
    // Puts the GL view back where it was before the keyboard moved it.
    void textViewDidEndEditing(oskit::TextView& view) override;
    // Tells the script (postToC).
    void textViewDidChange(oskit::TextView& view) override;

    // The keyboard is about to come up: touches are dropped until it is up.
    void keyboardWasShown(const oskit::Notification& notification);
    // The keyboard is up: touches pass again, and when the keyboard covers the box the
    // GL view moves up so that the box sits kKeyboardGap points above it.
    void keyboardWasShownEnd(const oskit::Notification& notification);

    void setRetinaValue(float ratio) { m_fRetinaValue = ratio; }
    // Posts an input event to the script runtime's current edit box; nothing without one.
    static void postToC();

    float m_fRetinaValue = 1.0f;
};
