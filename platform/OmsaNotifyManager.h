#pragma once
// The game's local notifications, over the application's notification store
// (oskit/LocalNotification.h), where they live across runs. A notification is scheduled
// for now plus the whole seconds of its delay (the remainder dropped), in the default
// time zone, with the default sound, its description as the alert body, a badge of 1
// and the user info {"key": the id as decimal text, "ticker", "title"}; an absent text
// is left out. Scheduling an id cancels the notification of that id first. Each effect
// is written to the event log: "notification" {action "schedule", id, fireAfter,
// repeat, body, badge, userInfo}, {action "cancel", id} when one was cancelled,
// {action "cancel-all"}, "badge" {value}, and "alert" / "alert-dismiss" for a shown
// notification.
//
// The engine reaches it through the notification calls of the C bridge, which do
// nothing while config.ini's "notification" is off; the manager itself does not look.
// Main thread.
#include <list>
#include <memory>
#include <vector>

#include "oskit/AlertView.h"
#include "platform/OmsaNotifyInterface.h"

class OmsaNotifyManager : public OmsaNotifyInterface, public oskit::AlertViewDelegate {
public:
    // The shared manager, made on the first call.
    static OmsaNotifyManager* GetInstance();

    OmsaNotifyManager() = default;
    OmsaNotifyManager(const OmsaNotifyManager&) = delete;
    OmsaNotifyManager& operator=(const OmsaNotifyManager&) = delete;

    void setRepeatNotify(int32_t id, int64_t startTime, int32_t repeatType, const Text& tickerText,
                         const Text& titleText, const Text& desc) override;
    void setOnceNotify(int32_t id, int64_t startTime, const Text& tickerText, const Text& titleText,
                       const Text& desc) override;
    // Cancels the first scheduled notification whose user info "key" is the id.
    void deleteOnceNotify(int32_t id) override;
    // Allows the badge only, cancels every notification and sets the badge to 0.
    void deleteAllNotify() override;
    // An alert titled with the user info's "title", saying the alert body, with the
    // user info's "ticker" as its one button (an absent text shows empty), stays on
    // screen until its button is pressed; the application's badge goes down by one, to
    // no less than 0.
    void showNotification(const oskit::LocalNotification& notification,
                          oskit::LocalNotificationStore& application) override;

    // The notification alerts on screen, oldest first; a user presses their button.
    std::vector<oskit::AlertView*> shownAlerts() const;
    void didDismissWithButtonIndex(oskit::AlertView& alert, int) override;

private:
    std::list<std::unique_ptr<oskit::AlertView>> m_vAlerts;
};
