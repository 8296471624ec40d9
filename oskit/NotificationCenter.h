#pragma once
// Stands in for NSNotificationCenter. Observers are added for a notification name and
// are called on the posting thread, in the order they were added, with the notification
// (its name and a text object). The default centre also keeps the latest posts, so tests
// and the harness can read what was posted whether anyone observed it or not. Any thread.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace oskit {

struct Notification {
    std::string name;
    std::string object;
    std::map<std::string, double> userInfo = {};
    bool operator==(const Notification&) const = default;
};

class NotificationCenter {
public:
    using Observer = std::function<void(const Notification&)>;

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    static NotificationCenter& defaultCenter();

    // Calls fn for every later post of the name; the token removes it again.
    uint64_t addObserver(const std::string& name, Observer fn);
    void removeObserver(uint64_t token);
    // Records the notification, then calls the name's observers on this thread.
    void postNotification(const std::string& name, const std::string& object = std::string(),
                          std::map<std::string, double> userInfo = {});

    // The latest posts, oldest first (at most kRecorded of them).
    std::vector<Notification> postedNotifications() const;
    void clearPostedNotifications();

    static constexpr size_t kRecorded = 1000;

private:
    struct Entry {
        std::string name;
        std::shared_ptr<const Observer> fn;
    };
    mutable std::mutex m_kLock;
    uint64_t m_nNextToken = 1;               // guarded by m_kLock
    std::map<uint64_t, Entry> m_vObservers;  // guarded by m_kLock, by token: in order of adding
    std::deque<Notification> m_vPosted;      // guarded by m_kLock
};

}  // namespace oskit
