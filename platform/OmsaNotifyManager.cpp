/*
 * Keeps local notifications in the system store under the caller's id and shows them as alerts
 * when they arrive. The id travels as text in userInfo under "key", which is how a later call
 * finds the notification again; both setters go through schedule(), which replaces the id's
 * earlier one. On arrival showNotification() builds an alert from the stored title, body and
 * ticker and lowers the badge by one. The alerts are owned by m_vAlerts until a later
 * showNotification() drops those no longer visible.
 */
#include "platform/OmsaNotifyManager.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <string>

#include "oskit/EventLog.h"

namespace {

std::string keyOf(int32_t id) { return std::to_string(id); }

oskit::CalendarUnit repeatUnitOf(int32_t repeatType) {
    switch (repeatType) {
        case 0: return oskit::CalendarUnit::Year;
        case 1: return oskit::CalendarUnit::Month;
        case 2: return oskit::CalendarUnit::Day;
        case 3: return oskit::CalendarUnit::Hour;
        case 4: return oskit::CalendarUnit::Minute;
        case 5: return oskit::CalendarUnit::Second;
        default: return oskit::CalendarUnit::None;
    }
}

// Cancels the first scheduled notification of the id; false when there is none.
bool cancelNotification(int32_t id) {
    oskit::LocalNotificationStore& store = oskit::LocalNotificationStore::shared();
    const std::string key = keyOf(id);
    // Entries without a "key" are passed over. The first match is enough, as schedule() cancels an
    // id's old entry before adding a new one, and returning at once means the list is not walked
    // further after the cancel changed it.
    for (const oskit::LocalNotification& n : store.scheduledLocalNotifications()) {
        auto it = n.userInfo.find("key");
        if (it != n.userInfo.end() && it->second == key) return store.cancelLocalNotification(n);
    }
    return false;
}

void schedule(int32_t id, int64_t startTime, oskit::CalendarUnit repeat, const OmsaNotifyInterface::Text& tickerText,
              const OmsaNotifyInterface::Text& titleText, const OmsaNotifyInterface::Text& desc) {
    // Replaces an earlier notification of the same id; this cancel gets no event-log record of its
    // own, unlike deleteOnceNotify().
    cancelNotification(id);
    // The delay counts in whole seconds.
    const int64_t fireAfter = startTime / 1000;
    // The fire date is absolute, in seconds since 1970, while the delay has lost its milliseconds:
    // 2500 ms asked for at 1000.75 fires at 1002.75, and 999 ms means now.
    const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    oskit::LocalNotification n;
    n.fireDate = now + static_cast<double>(fireAfter);
    n.timeZone = oskit::defaultTimeZoneName();
    n.repeatInterval = repeat;
    n.soundName = oskit::kDefaultSoundName;
    n.alertBody = desc.value_or("");
    n.applicationIconBadgeNumber = 1;
    // Only the texts that are absent are left out: a notification without a ticker keeps
    // its title.
    n.userInfo["key"] = keyOf(id);
    if (tickerText) n.userInfo["ticker"] = *tickerText;
    if (titleText) n.userInfo["title"] = *titleText;
    oskit::LocalNotificationStore::shared().scheduleLocalNotification(n);

    // The name can be null, and is then logged as a JSON null instead of being read as a string.
    const char* unit = oskit::calendarUnitName(n.repeatInterval);
    oskit::EventLog::shared().record(
        "notification", {{"action", "schedule"},
                         {"id", keyOf(id)},
                         {"fireAfter", fireAfter},
                         {"repeat", unit != nullptr ? nlohmann::ordered_json(unit) : nlohmann::ordered_json()},
                         {"body", n.alertBody},
                         {"badge", n.applicationIconBadgeNumber},
                         {"userInfo", n.userInfo}});
}

std::string userInfoText(const oskit::LocalNotification& n, const char* key) {
    auto it = n.userInfo.find(key);
    return it != n.userInfo.end() ? it->second : std::string();
}

}  // namespace

OmsaNotifyManager* OmsaNotifyManager::GetInstance() {
    // Never deleted, so the alerts, which are given this object as their delegate, cannot outlive
    // it.
    static OmsaNotifyManager* const s_pManager = new OmsaNotifyManager();
    return s_pManager;
}

void OmsaNotifyManager::setRepeatNotify(int32_t id, int64_t startTime, int32_t repeatType, const Text& tickerText,
                                        const Text& titleText, const Text& desc) {
    schedule(id, startTime, repeatUnitOf(repeatType), tickerText, titleText, desc);
}

void OmsaNotifyManager::setOnceNotify(int32_t id, int64_t startTime, const Text& tickerText, const Text& titleText,
                                      const Text& desc) {
    schedule(id, startTime, oskit::CalendarUnit::None, tickerText, titleText, desc);
}

void OmsaNotifyManager::deleteOnceNotify(int32_t id) {
    // An id with nothing scheduled leaves no record, whereas deleteAllNotify() records its cancel
    // even when the store was empty.
    if (!cancelNotification(id)) return;
    oskit::EventLog::shared().record("notification", {{"action", "cancel"}, {"id", keyOf(id)}});
}

void OmsaNotifyManager::deleteAllNotify() {
    oskit::LocalNotificationStore& store = oskit::LocalNotificationStore::shared();
    store.registerUserNotificationSettings(oskit::LocalNotificationStore::TypeBadge);
    store.cancelAllLocalNotifications();
    store.setApplicationIconBadgeNumber(0);
    oskit::EventLog::shared().record("notification", {{"action", "cancel-all"}});
    oskit::EventLog::shared().record("badge", {{"value", 0}});
}

void OmsaNotifyManager::showNotification(const oskit::LocalNotification& notification,
                                         oskit::LocalNotificationStore& application) {
    // Alerts pressed since the last one leave; one being pressed now is left to its press.
    m_vAlerts.remove_if([](const std::unique_ptr<oskit::AlertView>& a) { return !a->isVisible(); });
    auto alert = std::make_unique<oskit::AlertView>(userInfoText(notification, "title"), notification.alertBody, this,
                                                    userInfoText(notification, "ticker"));
    // Taken before the move below empties the pointer; the alert itself stays where it is on the
    // heap, so the reference remains good.
    oskit::AlertView& shown = *alert;
    m_vAlerts.push_back(std::move(alert));
    shown.show();
    oskit::EventLog::shared().record(
        "alert", {{"title", shown.title()}, {"message", shown.message()}, {"button", shown.buttonTitle()}});
    // A badge counts what is unread: it goes no lower than none.
    const int badge = std::max(0, application.applicationIconBadgeNumber() - 1);
    // From 3 the badge goes to 2, and from 0 it stays at 0. It is set on the application passed
    // in, not on the shared store.
    application.setApplicationIconBadgeNumber(badge);
    oskit::EventLog::shared().record("badge", {{"value", badge}});
}

std::vector<oskit::AlertView*> OmsaNotifyManager::shownAlerts() const {
    std::vector<oskit::AlertView*> out;
    // The pointers are borrowed: once an alert is dismissed, the next showNotification() destroys
    // it.
    for (const auto& a : m_vAlerts) {
        if (a->isVisible()) out.push_back(a.get());
    }
    return out;
}

void OmsaNotifyManager::didDismissWithButtonIndex(oskit::AlertView& alert, int) {
    // The alert stays in m_vAlerts for now: erasing it here would destroy it while it is still
    // calling its delegate.
    oskit::EventLog::shared().record("alert-dismiss", {{"message", alert.message()}});
}
