#pragma once
// A toast: a short text in a rounded, half-transparent box over the GL view, centred
// near the bottom of the screen (half the resolution's width, its height less 80
// points). It fades in over 0.3 s, and fades out after its duration (2.0 s), at once
// when it is tapped or when the device turns, and then leaves the view. Several toasts
// may be on screen at once, each on its own. The event log gets "toast" when one shows
// and "toast-hide" when it goes. Main thread only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/util/ShownText.h"
#include "oskit/Button.h"
#include "oskit/Label.h"
#include "oskit/RunLoop.h"

class OmsaToast : public std::enable_shared_from_this<OmsaToast> {
public:
    static constexpr double kDefaultDuration = 2.0;
    static constexpr double kAnimationSeconds = 0.3;
    static constexpr double kTextWidth = 320;
    static constexpr double kPadding = 12;
    static constexpr double kFontSize = 16;
    // The longest text a toast lays out, in bytes: a longer one is cut to that many (at
    // a character's start), with a log line.
    static constexpr size_t kMaxTextBytes = omsa::kMaxToastTextBytes;

    // A toast of the text with the default duration, shown at once.
    static std::shared_ptr<OmsaToast> showWithText(const std::string& text);
    // Builds the look: the text in bold 16 measured within 320 points, a label of that
    // size and 12 more points each way, on a button of the label's size; watches the
    // device's turns.
    static std::shared_ptr<OmsaToast> initWithText(const std::string& text);
    ~OmsaToast();
    OmsaToast(const OmsaToast&) = delete;
    OmsaToast& operator=(const OmsaToast&) = delete;

    void setDuration(double seconds) { m_nDuration = seconds; }
    // Puts the box on the host's GL view (on none without one), fades it in and
    // schedules the fading out after the duration on the main run loop.
    void show();
    void showAnimation();
    // Fades out and leaves the view; once only.
    void hideAnimation();
    void dismisToast();
    void toastTaped();
    void deviceOrientationDidChanged();

    // The toasts on screen now, oldest first.
    static std::vector<std::shared_ptr<OmsaToast>> shownToasts();
    // Registers the class "OmsaToast" with its class method "showWithText:" (one text),
    // so that a script reaches it by name as it could reach the class on iOS.
    static void registerClass();

    std::string m_sText;
    std::shared_ptr<oskit::Button> m_pContentView;
    std::shared_ptr<oskit::Label> m_pLabel;
    double m_nDuration = kDefaultDuration;

private:
    explicit OmsaToast(std::string text);

    bool m_bShown = false;
    bool m_bHiding = false;
    uint64_t m_nOrientationObserver = 0;
};
