// Local notifications kept in a JSON file (stand in for UILocalNotification and the
// application's schedule); see LocalNotification.h.
#include "oskit/LocalNotification.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

#include "oskit/Home.h"
#include "oskit/JsonText.h"

namespace oskit {

namespace {

using nlohmann::json;

constexpr const char* kUnitNames[] = {nullptr, "year", "month", "day", "hour", "minute", "second"};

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
    if (j.is_number_unsigned()) {
        const auto v = j.get<uint64_t>();
        if (v <= static_cast<uint64_t>(std::numeric_limits<T>::max())) return static_cast<T>(v);
    } else if (j.is_number_integer()) {
        const auto v = j.get<int64_t>();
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
    j["repeatInterval"] = unit ? json(unit) : json(nullptr);
    j["soundName"] = n.soundName;
    j["alertBody"] = n.alertBody;
    j["applicationIconBadgeNumber"] = n.applicationIconBadgeNumber;
    j["userInfo"] = n.userInfo;
    return j;
}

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

const char* calendarUnitName(CalendarUnit unit) {
    const int i = static_cast<int>(unit);
    return i > 0 && i < 7 ? kUnitNames[i] : nullptr;
}

std::string defaultTimeZoneName() {
    if (const char* tz = std::getenv("TZ"); tz != nullptr && *tz != '\0') return *tz == ':' ? tz + 1 : tz;
    std::ifstream in("/etc/timezone");
    std::string name;
    if (in && std::getline(in, name) && !name.empty()) return name;
    return "UTC";
}

LocalNotificationStore& LocalNotificationStore::shared() {
    static LocalNotificationStore s_store;
    return s_store;
}

LocalNotificationStore::LocalNotificationStore(std::string path) : m_sPath(std::move(path)) {}

std::string LocalNotificationStore::path() const {
    return m_sPath.empty() ? homeDirectory() + "/Library/LocalNotifications.json" : m_sPath;
}

LocalNotificationStore::State LocalNotificationStore::loadLocked() const {
    State state;
    const std::string file = path();
    std::ifstream in(file, std::ios::binary);
    if (!in) return state;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    try {
        const json j = json::parse(text);
        for (const json& n : j.at("scheduled")) state.scheduled.push_back(fromJson(n));
        state.badge = wholeNumber<int>(j.at("badge"));
        state.types = wholeNumber<unsigned>(j.at("types"));
    } catch (const json::exception& e) {
        // Kept for whoever wants to look: the schedule starts over.
        std::error_code error;
        std::filesystem::rename(file, file + ".corrupt", error);
        writeStderrLine("LocalNotificationStore: " + file + " is not a notification store (" + e.what() +
                    "); moved to " + file + ".corrupt");
        return State{};
    }
    return state;
}

void LocalNotificationStore::saveLocked(const State& state) const {
    json j;
    j["scheduled"] = json::array();
    for (const LocalNotification& n : state.scheduled) j["scheduled"].push_back(toJson(n));
    j["badge"] = state.badge;
    j["types"] = state.types;
    const std::string file = path();
    const std::string temporary = file + ".tmp";
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), error);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        // Texts that are not UTF-8 are stored with replacement characters.
        out << j.dump(2, ' ', false, json::error_handler_t::replace) << '\n';
        if (!out) {
            writeStderrLine("LocalNotificationStore: cannot write " + temporary);
            return;
        }
    }
    std::filesystem::rename(temporary, file, error);
    if (error) writeStderrLine("LocalNotificationStore: cannot replace " + file + ": " + error.message());
}

void LocalNotificationStore::scheduleLocalNotification(const LocalNotification& notification) {
    std::lock_guard<std::mutex> lock(m_kLock);
    State state = loadLocked();
    state.scheduled.push_back(notification);
    saveLocked(state);
    m_vRecords.push_back({Record::Action::Schedule, notification});
}

std::vector<LocalNotification> LocalNotificationStore::scheduledLocalNotifications() const {
    std::lock_guard<std::mutex> lock(m_kLock);
    return loadLocked().scheduled;
}

bool LocalNotificationStore::cancelLocalNotification(const LocalNotification& notification) {
    std::lock_guard<std::mutex> lock(m_kLock);
    State state = loadLocked();
    for (auto it = state.scheduled.begin(); it != state.scheduled.end(); ++it) {
        if (*it == notification) {
            state.scheduled.erase(it);
            saveLocked(state);
            m_vRecords.push_back({Record::Action::Cancel, notification});
            return true;
        }
    }
    return false;
}

void LocalNotificationStore::cancelAllLocalNotifications() {
    std::lock_guard<std::mutex> lock(m_kLock);
    State state = loadLocked();
    state.scheduled.clear();
    saveLocked(state);
    m_vRecords.push_back({Record::Action::CancelAll, LocalNotification{}});
}

int LocalNotificationStore::applicationIconBadgeNumber() const {
    std::lock_guard<std::mutex> lock(m_kLock);
    return loadLocked().badge;
}

void LocalNotificationStore::setApplicationIconBadgeNumber(int number) {
    std::lock_guard<std::mutex> lock(m_kLock);
    State state = loadLocked();
    state.badge = number;
    saveLocked(state);
}

void LocalNotificationStore::registerUserNotificationSettings(unsigned types) {
    std::lock_guard<std::mutex> lock(m_kLock);
    State state = loadLocked();
    state.types = types;
    saveLocked(state);
}

unsigned LocalNotificationStore::registeredNotificationTypes() const {
    std::lock_guard<std::mutex> lock(m_kLock);
    return loadLocked().types;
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
