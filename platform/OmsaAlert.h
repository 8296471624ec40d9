#pragma once
// The alert queue: engine and script messages shown one alert at a time, in arrival
// order. The event log gets "alert" as one shows and "alert-dismiss" as it goes. Main
// thread only.
#include <deque>
#include <memory>
#include <string>

#include "common/util/ShownText.h"
#include "oskit/AlertView.h"

class OmsaAlert : public oskit::AlertViewDelegate {
public:
    OmsaAlert() = default;
    OmsaAlert(const OmsaAlert&) = delete;
    OmsaAlert& operator=(const OmsaAlert&) = delete;

    // Queues the text and shows it at once when no alert is on screen. A text longer than
    // kMaxTextBytes is cut to that many (at a character's start), with a log line.
    void alert(const std::string& text);
    // Forgets the waiting messages and the showing mark; an alert on screen stays.
    void reset();
    void showAlert();

    void willPresentAlertView(oskit::AlertView&) override { m_bShow = true; }
    void didDismissWithButtonIndex(oskit::AlertView&, int) override;

    // The alert view, once the first message was shown; a user presses "OK" on it.
    oskit::AlertView* alertView() { return m_pAlert.get(); }
    size_t waitingCount() const { return m_vSaveInfo.size(); }
    bool isShowing() const { return m_bShow; }

    // From this many waiting messages on, each new one logs a warning line.
    static constexpr size_t kTooMany = 50;
    // The longest text an alert shows, in bytes.
    static constexpr size_t kMaxTextBytes = omsa::kMaxShownTextBytes;

private:
    std::unique_ptr<oskit::AlertView> m_pAlert;
    std::deque<std::string> m_vSaveInfo;
    bool m_bShow = false;
};
