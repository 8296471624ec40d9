#pragma once
// The SDK's toast: a black rounded box with a white bold text, two thirds down the view
// it is put on. It shows at once; after kHoldSeconds it fades out over kFadeSeconds and
// is removed (no frames of the fade are drawn: it shows whole until it goes). From the
// start of its fade it takes no touches: they reach the views under it. The event log
// gets "toast" {text, x, y, width, height} (the box's centre
// and size on the screen) when it shows and "toast-hide" {text} when it is removed. A
// toast whose view went before its time was up goes with it, silently. Main thread.
#include <optional>
#include <string>

#include "oskit/View.h"

class QDLMessage {
public:
    static constexpr double kHoldSeconds = 0.3;
    static constexpr double kFadeSeconds = 2.0;
    static constexpr double kFontSize = 16;

    // The toast on the overlays' window (QDLWindowManager::topWindow); nothing for a nil
    // or empty text or without a window.
    static void showMessage(const std::optional<std::string>& text);
    // The toast on view; nothing for a nil or empty text or a null view. Of a longer text
    // the first omsa::kMaxToastTextBytes bytes show (cut at a character, with a log line).
    static void showMessage(const std::optional<std::string>& text, oskit::View* superView);
    // The width of the text on one line in the system font of that size (13 when it is
    // not positive); a nil or empty text is measured as "无". The height does not limit
    // a single line, so it is not used.
    static double getWidthWithText(const std::optional<std::string>& text, double height, double fontSize);
};
