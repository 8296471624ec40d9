#include "oskit/NotificationCenter.h"

#include <memory>
#include <utility>

namespace oskit {

NotificationCenter& NotificationCenter::defaultCenter() {
    // Never destroyed: observers held by objects that end at the process's exit (views
    // kept by other singletons) take themselves off it whatever the order of the ends.
    static NotificationCenter* const center = new NotificationCenter;
    return *center;
}

uint64_t NotificationCenter::addObserver(const std::string& name, Observer fn) {
    std::lock_guard<std::mutex> lock(m_kLock);
    const uint64_t token = m_nNextToken++;
    m_vObservers.emplace(token, Entry{name, std::make_shared<const Observer>(std::move(fn))});
    return token;
}

void NotificationCenter::removeObserver(uint64_t token) {
    std::lock_guard<std::mutex> lock(m_kLock);
    m_vObservers.erase(token);
}

void NotificationCenter::postNotification(const std::string& name, const std::string& object,
                                          std::map<std::string, double> userInfo) {
    Notification note{name, object, std::move(userInfo)};
    std::vector<std::shared_ptr<const Observer>> observers;
    {
        std::lock_guard<std::mutex> lock(m_kLock);
        m_vPosted.push_back(note);
        if (m_vPosted.size() > kRecorded) m_vPosted.pop_front();
        for (const auto& [token, entry] : m_vObservers) {
            if (entry.name == name) observers.push_back(entry.fn);
        }
    }
    // Outside the lock: an observer may post, add or remove observers itself.
    for (const auto& fn : observers) {
        if (*fn) (*fn)(note);
    }
}

std::vector<Notification> NotificationCenter::postedNotifications() const {
    std::lock_guard<std::mutex> lock(m_kLock);
    return {m_vPosted.begin(), m_vPosted.end()};
}

void NotificationCenter::clearPostedNotifications() {
    std::lock_guard<std::mutex> lock(m_kLock);
    m_vPosted.clear();
}

}  // namespace oskit
