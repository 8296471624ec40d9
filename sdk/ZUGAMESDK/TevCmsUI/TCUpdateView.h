#pragma once
// The forced-update notice: a white panel with a line of text and one button, "goToUrl",
// which opens the update page (VURizInitUtil's updateUrl) with the system. Nothing
// closes it. Shown, it writes the "screen" event of a screen. Main thread.
#include <memory>

#include "oskit/Button.h"
#include "oskit/Label.h"
#include "oskit/View.h"

class TCUpdateView : public oskit::View {
public:
    static constexpr double kWidth = 280;
    static constexpr double kHeight = 160;

    // The notice as its layout makes it, not yet on screen.
    static std::shared_ptr<TCUpdateView> ViewFromXib();
    // A new notice centred on the screen, added to the key window when there is one;
    // the notice, or null without a key window.
    static std::shared_ptr<TCUpdateView> showOnKeyWindow();
    // Puts the notice at the middle of the screen in window and records it as shown.
    static void showIn(oskit::View& window, const std::shared_ptr<TCUpdateView>& view);

    // The button's action.
    void goToUrl();

    oskit::Label& messageLabel() { return *m_pMessage; }
    oskit::Button& updateButton() { return *m_pButton; }
    const char* className() const override { return "TCUpdateView"; }

private:
    TCUpdateView();
    std::shared_ptr<oskit::Label> m_pMessage;
    std::shared_ptr<oskit::Button> m_pButton;
};
