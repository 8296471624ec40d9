#pragma once
// Stands in for UILocalNotification and the shared application's local-notification
// calls (scheduleLocalNotification:, scheduledLocalNotifications,
// cancelLocalNotification:, cancelAllLocalNotifications, applicationIconBadgeNumber,
// registerUserNotificationSettings:).
//
// On Linux nothing is shown and nothing fires: the schedule is a JSON file, by default
// <home>/Library/LocalNotifications.json, holding the scheduled notifications, the
// application's badge number and the notification types it registered. Like the
// system's schedule it outlives the process; every call reads and rewrites the file, so
// the file always shows the schedule. The calls of this process are also recorded in
// order (schedule, cancel, cancel all), for the harness and tests. A file that is not a
// store is moved aside to "<file>.corrupt" (so nothing is lost) and the schedule starts
// empty. Any thread.
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace oskit {

// NSCalendarUnit of a repeat interval.
enum class CalendarUnit { None, Year, Month, Day, Hour, Minute, Second };
// "year" ... "second"; null for None.
const char* calendarUnitName(CalendarUnit unit);

// The name of the default sound (UILocalNotificationDefaultSoundName).
inline constexpr const char* kDefaultSoundName = "UILocalNotificationDefaultSoundName";
// The default time zone's name: $TZ, else /etc/timezone, else "UTC".
std::string defaultTimeZoneName();

struct LocalNotification {
    double fireDate = 0;  // seconds since 1970-01-01 00:00 UTC
    std::string timeZone;
    CalendarUnit repeatInterval = CalendarUnit::None;
    std::string soundName;
    std::string alertBody;
    int applicationIconBadgeNumber = 0;
    std::map<std::string, std::string> userInfo;
    bool operator==(const LocalNotification&) const = default;
};

class LocalNotificationStore {
public:
    // The notification types of registerUserNotificationSettings.
    enum Type : unsigned { TypeBadge = 1, TypeSound = 2, TypeAlert = 4 };

    struct Record {
        enum class Action { Schedule, Cancel, CancelAll };
        Action action;
        LocalNotification notification;  // empty for CancelAll
    };

    // The application's store, in the Library directory of the current home directory.
    static LocalNotificationStore& shared();
    // A store in the given file.
    explicit LocalNotificationStore(std::string path);
    LocalNotificationStore(const LocalNotificationStore&) = delete;
    LocalNotificationStore& operator=(const LocalNotificationStore&) = delete;

    std::string path() const;

    void scheduleLocalNotification(const LocalNotification& notification);
    std::vector<LocalNotification> scheduledLocalNotifications() const;
    // Removes the first scheduled notification equal to the given one; false when there
    // is none.
    bool cancelLocalNotification(const LocalNotification& notification);
    void cancelAllLocalNotifications();
    int applicationIconBadgeNumber() const;
    void setApplicationIconBadgeNumber(int number);
    void registerUserNotificationSettings(unsigned types);
    unsigned registeredNotificationTypes() const;

    // The calls of this process, oldest first.
    std::vector<Record> records() const;
    void clearRecords();

private:
    struct State {
        std::vector<LocalNotification> scheduled;
        int badge = 0;
        unsigned types = 0;
    };
    LocalNotificationStore() = default;
    State loadLocked() const;
    void saveLocked(const State& state) const;

    std::string m_sPath;  // empty: the shared store's file under the home directory
    mutable std::mutex m_kLock;
    std::vector<Record> m_vRecords;  // guarded by m_kLock
};

}  // namespace oskit
