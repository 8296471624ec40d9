// Local notifications kept in a JSON file (stand in for UILocalNotification and the
// application's schedule); see LocalNotification.h.
#include "oskit/LocalNotification.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

#include "oskit/Home.h"
#include "oskit/JsonFile.h"
#include "oskit/JsonText.h"
#include "oskit/RunLoop.h"

namespace oskit {

namespace {

using nlohmann::json;

// Keeps scheduled notifications, a badge number and notification type bits in memory and mirrors
// them to a JSON file. Public calls take m_kLock and reach the state through stateLocked(), which
// loads the file when needed; a call that changes the state then runs changedLocked(), which
// writes at once or arranges a write on the main loop. An arranged write finds its way back
// through the Anchor, which the destructor empties before its last flush. Methods ending in Locked
// expect m_kLock to be held, and since that mutex is not recursive they must not call a method
// that takes it.
constexpr const char* kUnitNames[] = {nullptr, "year", "month", "day", "hour", "minute", "second"};

// Starts at 1 because slot 0 is a null pointer, which must not be compared with a std::string. An
// unknown name such as "week" gives None, so the notification loads as one that does not repeat
// instead of failing the whole file.
CalendarUnit unitNamed(const std::string& name) {
    for (int i = 1; i < 7; ++i) {
        if (name == kUnitNames[i]) return static_cast<CalendarUnit>(i);
    }
    return CalendarUnit::None;
}

// A whole number that fits T; anything else (a fraction, 1e300, a negative count) makes
// the file no store. A plain get<T>() would convert a float past T's range, which is
// undefined.
template <class T>
T wholeNumber(const json& j) {
    // The unsigned case comes first because is_number_integer() is true for unsigned values too.
    // With T = int, 3000000000 exceeds 2147483647 here, skips the else branch and reaches the
    // throw.
    if (j.is_number_unsigned()) {
        const auto v = j.get<uint64_t>();
        if (v <= static_cast<uint64_t>(std::numeric_limits<T>::max())) return static_cast<T>(v);
    } else if (j.is_number_integer()) {
        const auto v = j.get<int64_t>();
        // The v < 0 test keeps a negative value from being cast to uint64_t, where it would look
        // huge. With T = int, -5 passes; with T = unsigned, -1 is already below the minimum of 0.
        if (v >= static_cast<int64_t>(std::numeric_limits<T>::min()) &&
            (v < 0 || static_cast<uint64_t>(v) <= static_cast<uint64_t>(std::numeric_limits<T>::max()))) {
            return static_cast<T>(v);
        }
    }
    throw json::type_error::create(302, "not a whole number in range", &j);
}

json toJson(const LocalNotification& n) {
    json j;
    j["fireDate"] = n.fireDate;
    j["timeZone"] = n.timeZone;
    const char* unit = calendarUnitName(n.repeatInterval);
    // None is written as null, which fromJson() turns back into None. The keys set here must match
    // those read there, since a key that at() cannot find makes the whole file count as
    // unreadable.
    j["repeatInterval"] = unit ? json(unit) : json(nullptr);
    j["soundName"] = n.soundName;
    j["alertBody"] = n.alertBody;
    j["applicationIconBadgeNumber"] = n.applicationIconBadgeNumber;
    j["userInfo"] = n.userInfo;
    return j;
}

// Throws a json exception on a missing key or a wrong type; loadLocked() catches it.
LocalNotification fromJson(const json& j) {
    LocalNotification n;
    n.fireDate = j.at("fireDate").get<double>();
    n.timeZone = j.at("timeZone").get<std::string>();
    const json& unit = j.at("repeatInterval");
    n.repeatInterval = unit.is_null() ? CalendarUnit::None : unitNamed(unit.get<std::string>());
    n.soundName = j.at("soundName").get<std::string>();
    n.alertBody = j.at("alertBody").get<std::string>();
    n.applicationIconBadgeNumber = wholeNumber<int>(j.at("applicationIconBadgeNumber"));
    n.userInfo = j.at("userInfo").get<std::map<std::string, std::string>>();
    return n;
}

}  // namespace

// The enum value is the index into kUnitNames, so the order of the two must stay the same. Values
// outside 1 to 6 give null, which also covers a number cast to the enum.
const char* calendarUnitName(CalendarUnit unit) {
    const int i = static_cast<int>(unit);
    return i > 0 && i < 7 ? kUnitNames[i] : nullptr;
}

std::string defaultTimeZoneName() {
    // A leading colon is allowed in TZ and is not part of the name: ":Europe/Berlin" gives
    // "Europe/Berlin". An empty TZ counts as unset.
    if (const char* tz = std::getenv("TZ"); tz != nullptr && *tz != '\0') return *tz == ':' ? tz + 1 : tz;
    std::ifstream in("/etc/timezone");
    std::string name;
    if (in && std::getline(in, name) && !name.empty()) return name;
    return "UTC";
}

LocalNotificationStore& LocalNotificationStore::shared() {
    // Built on the first call and destroyed at normal process exit, when the destructor writes
    // pending changes.
    static LocalNotificationStore s_store;
    return s_store;
}

// Leaves m_sPath empty, so path() follows the home directory. The other constructor delegates
// here, so both kinds of store get an anchor.
LocalNotificationStore::LocalNotificationStore() : m_pAnchor(std::make_shared<Anchor>()) { m_pAnchor->store = this; }

LocalNotificationStore::LocalNotificationStore(std::string path) : LocalNotificationStore() {
    m_sPath = std::move(path);
}

LocalNotificationStore::~LocalNotificationStore() {
    {
        // An arranged write holds this lock for its whole run, so the destructor waits for a write
        // in progress, and a later one finds a null store.
        std::lock_guard<std::mutex> lock(m_pAnchor->lock);
        m_pAnchor->store = nullptr;
    }
    // Runs after the anchor's lock is released and needs m_kLock alone.
    flush();
}

std::string LocalNotificationStore::path() const {
    return m_sPath.empty() ? homeDirectory() + "/Library/LocalNotifications.json" : m_sPath;
}

void LocalNotificationStore::flush() {
    std::lock_guard<std::mutex> lock(m_kLock);
    if (m_bDirty && m_kState) saveLocked(*m_kState, m_sStateFile);
    m_bDirty = false;
}

LocalNotificationStore::State& LocalNotificationStore::stateLocked() const {
    // Worked out on each access, because the home directory may have changed since the last one.
    const std::string file = path();
    if (!m_kState || file != m_sStateFile) {
        // Pending changes belong to the old file and must be saved under its name before m_kState
        // and m_sStateFile are replaced.
        if (m_bDirty && m_kState) saveLocked(*m_kState, m_sStateFile);
        m_bDirty = false;
        m_kState = loadLocked(file);
        m_sStateFile = file;
    }
    // The reference is good only while m_kLock is held; a later call may replace the state behind
    // it.
    return *m_kState;
}

LocalNotificationStore::State LocalNotificationStore::loadLocked(const std::string& file) const {
    State state;
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened, as on a first run, gives an empty state and is not moved
    // aside.
    if (!in) return state;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::string why;
    const json j = parseJson(text, &why);
    if (!j.is_discarded()) {
        try {
            for (const json& n : j.at("scheduled")) state.scheduled.push_back(fromJson(n));
            state.badge = wholeNumber<int>(j.at("badge"));
            state.types = wholeNumber<unsigned>(j.at("types"));
            return state;
        } catch (const json::exception& e) {
            why = e.what();
        }
    }
    // Kept for whoever wants to look: the schedule starts over.
    const JsonFile::Aside aside = JsonFile::moveAside(file);
    writeStderrLine("LocalNotificationStore: " + file + " is not a notification store (" + why + "); " +
                    (aside.moved ? "moved to " + aside.name : "it cannot be moved aside"));
    // A fresh State rather than the local one, which may already hold the notifications read
    // before the failing entry.
    return State{};
}

void LocalNotificationStore::saveLocked(const State& state, const std::string& file) const {
    json j;
    // Set even when nothing is scheduled: without it the key would be missing and the next load
    // would reject the file.
    j["scheduled"] = json::array();
    for (const LocalNotification& n : state.scheduled) j["scheduled"].push_back(toJson(n));
    j["badge"] = state.badge;
    j["types"] = state.types;
    std::error_code error;
    // The error_code form does not throw. A failure here is not reported by itself; it shows when
    // the write below fails.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), error);
    // Texts that are not UTF-8 are stored with replacement characters.
    if (!JsonFile::write(file, j, 0644)) writeStderrLine("LocalNotificationStore: cannot replace " + file);
}

// Call with m_kLock held, after the state has been changed, since the write may happen before this
// returns.
void LocalNotificationStore::changedLocked() {
    m_bDirty = true;
    std::shared_ptr<RunLoop> main = RunLoop::main();
    if (main == nullptr || main->isStopped()) {
        writeIfDueLocked();
        return;
    }
    // One arranged write covers later changes too, because it saves the state as it is when it
    // runs. If the loop it was arranged on is gone, lock() gives null and a new write is arranged.
    if (m_pWriteArrangedOn.lock() == main) return;
    // The write waits for the end of this pass of the main loop, and for the rest of the
    // interval since the last write.
    Clock::duration wait{0};
    if (m_bWrittenOnce) {
        const Clock::time_point due = m_tLastWrite + kWriteInterval;
        const Clock::time_point now = main->clock().now();
        // With an interval of 1 s and a last write at 10.0, a change at 10.3 waits 0.7 s; one at
        // 12.0 does not wait and is posted.
        if (due > now) wait = due - now;
    }
    // Weak, so a write still queued on the loop does not keep the anchor alive after the store has
    // ended.
    std::weak_ptr<Anchor> anchor = m_pAnchor;
    auto write = [anchor] {
        std::shared_ptr<Anchor> held = anchor.lock();
        if (held == nullptr) return;
        std::lock_guard<std::mutex> hold(held->lock);
        if (held->store == nullptr) return;
        // The anchor's lock is taken before m_kLock. Code that holds m_kLock must not take the
        // anchor's lock, or the two could deadlock.
        std::lock_guard<std::mutex> lock(held->store->m_kLock);
        // Cleared before writing so that the next change arranges a write of its own.
        held->store->m_pWriteArrangedOn.reset();
        held->store->writeIfDueLocked();
    };
    const bool arranged = wait == Clock::duration{0} ? main->post(write)
                                                     : main->addTimer(wait, false, [write](Timer&) { write(); }) != nullptr;
    if (arranged) {
        m_pWriteArrangedOn = main;
    } else {
        writeIfDueLocked();  // the loop stopped meanwhile
    }
}

void LocalNotificationStore::writeIfDueLocked() {
    // A flush() or a change of file may have saved everything before an arranged write runs; then
    // there is nothing to do.
    if (!m_bDirty || !m_kState) return;
    saveLocked(*m_kState, m_sStateFile);
    m_bDirty = false;
    m_bWrittenOnce = true;
    if (std::shared_ptr<RunLoop> main = RunLoop::main()) m_tLastWrite = main->clock().now();
}

void LocalNotificationStore::scheduleLocalNotification(const LocalNotification& notification) {
    std::lock_guard<std::mutex> lock(m_kLock);
    stateLocked().scheduled.push_back(notification);
    changedLocked();
    m_vRecords.push_back({Record::Action::Schedule, notification});
}

std::vector<LocalNotification> LocalNotificationStore::scheduledLocalNotifications() const {
    std::lock_guard<std::mutex> lock(m_kLock);
    return stateLocked().scheduled;
}

bool LocalNotificationStore::cancelLocalNotification(const LocalNotification& notification) {
    return cancelFirst([&](const LocalNotification& n) { return n == notification; });
}

bool LocalNotificationStore::cancelLocalNotificationWithUserInfo(const std::string& key, const std::string& value) {
    return cancelFirst([&](const LocalNotification& n) {
        const auto it = n.userInfo.find(key);
        return it != n.userInfo.end() && it->second == value;
    });
}

// The predicate runs under m_kLock, so it must not call back into the store. Without a match
// nothing is recorded or written.
bool LocalNotificationStore::cancelFirst(const std::function<bool(const LocalNotification&)>& matches) {
    std::lock_guard<std::mutex> lock(m_kLock);
    std::vector<LocalNotification>& scheduled = stateLocked().scheduled;
    const auto it = std::find_if(scheduled.begin(), scheduled.end(), matches);
    if (it == scheduled.end()) return false;
    // The notification is moved into the record first; erase() then drops the emptied element and
    // ends the life of the iterator.
    m_vRecords.push_back({Record::Action::Cancel, std::move(*it)});
    scheduled.erase(it);
    changedLocked();
    return true;
}

// Badge and types stay as they are. The call is recorded and a write is due even when the schedule
// was already empty.
void LocalNotificationStore::cancelAllLocalNotifications() {
    std::lock_guard<std::mutex> lock(m_kLock);
    stateLocked().scheduled.clear();
    changedLocked();
    m_vRecords.push_back({Record::Action::CancelAll, LocalNotification{}});
}

int LocalNotificationStore::applicationIconBadgeNumber() const {
    std::lock_guard<std::mutex> lock(m_kLock);
    return stateLocked().badge;
}

// Marks the state for writing but adds no record, as does registerUserNotificationSettings().
void LocalNotificationStore::setApplicationIconBadgeNumber(int number) {
    std::lock_guard<std::mutex> lock(m_kLock);
    stateLocked().badge = number;
    changedLocked();
}

void LocalNotificationStore::registerUserNotificationSettings(unsigned types) {
    std::lock_guard<std::mutex> lock(m_kLock);
    stateLocked().types = types;
    changedLocked();
}

unsigned LocalNotificationStore::registeredNotificationTypes() const {
    std::lock_guard<std::mutex> lock(m_kLock);
    return stateLocked().types;
}

std::vector<LocalNotificationStore::Record> LocalNotificationStore::records() const {
    std::lock_guard<std::mutex> lock(m_kLock);
    return m_vRecords;
}

void LocalNotificationStore::clearRecords() {
    std::lock_guard<std::mutex> lock(m_kLock);
    m_vRecords.clear();
}

}  // namespace oskit
