#pragma once
// Stands in for UILocalNotification and the shared application's local-notification
// calls (scheduleLocalNotification:, scheduledLocalNotifications,
// cancelLocalNotification:, cancelAllLocalNotifications, applicationIconBadgeNumber,
// registerUserNotificationSettings:).
//
// On Linux nothing is shown and nothing fires: the schedule is a JSON file, by default
// <home>/Library/LocalNotifications.json, holding the scheduled notifications, the
// application's badge number and the notification types it registered. Like the
// system's schedule it outlives the process. The store reads its file once and keeps the
// schedule in memory; a change is written back soon after, batched: while the main run
// loop runs, the changes of one pass of it go out in one write, and writes come at most
// once a second (the rest wait on a timer of the loop). Without a running main loop every
// change is written at once. flush() writes what waits, and so does the store's end. The
// calls of this process are also recorded in order (schedule, cancel, cancel all), for
// the harness and tests. A file that is not a store is moved aside to "<file>.corrupt"
// (so nothing is lost) and the schedule starts empty. Any thread.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "oskit/Clock.h"

namespace oskit {

class RunLoop;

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
    // Writes what waits.
    ~LocalNotificationStore();
    LocalNotificationStore(const LocalNotificationStore&) = delete;
    LocalNotificationStore& operator=(const LocalNotificationStore&) = delete;

    // The least time between two writes of the file while the main run loop runs.
    static constexpr std::chrono::seconds kWriteInterval{1};

    std::string path() const;
    // Writes the changes that wait for their write, at once.
    void flush();

    void scheduleLocalNotification(const LocalNotification& notification);
    std::vector<LocalNotification> scheduledLocalNotifications() const;
    // Removes the first scheduled notification equal to the given one; false when there
    // is none.
    bool cancelLocalNotification(const LocalNotification& notification);
    // The same for the first one whose userInfo holds key with value, found without a
    // copy of the schedule.
    bool cancelLocalNotificationWithUserInfo(const std::string& key, const std::string& value);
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
    // What a write waiting on the main loop reaches the store through: the store's end
    // clears it under its lock, after which the write finds no store.
    struct Anchor {
        std::mutex lock;
        LocalNotificationStore* store = nullptr;  // guarded by lock
    };
    LocalNotificationStore();
    // The schedule of the store's file, read on first use and again when the file is
    // another (the shared store after the home changed; the old one is written first).
    State& stateLocked() const;
    State loadLocked(const std::string& file) const;
    void saveLocked(const State& state, const std::string& file) const;
    // A change of the state: written now without a running main loop, else arranged.
    void changedLocked();
    // Removes the first scheduled notification that matches, recording the cancel.
    bool cancelFirst(const std::function<bool(const LocalNotification&)>& matches);
    void writeIfDueLocked();

    std::string m_sPath;  // empty: the shared store's file under the home directory
    mutable std::mutex m_kLock;
    std::vector<Record> m_vRecords;  // guarded by m_kLock
    mutable std::optional<State> m_kState;  // guarded by m_kLock
    mutable std::string m_sStateFile;       // guarded by m_kLock: the file m_kState came from
    mutable bool m_bDirty = false;          // guarded by m_kLock
    // The main loop the next write is arranged on; a loop that stopped meanwhile drops it.
    std::weak_ptr<RunLoop> m_pWriteArrangedOn;  // guarded by m_kLock
    Clock::time_point m_tLastWrite{};       // guarded by m_kLock; on the main loop's clock
    bool m_bWrittenOnce = false;            // guarded by m_kLock
    std::shared_ptr<Anchor> m_pAnchor;
};

}  // namespace oskit
