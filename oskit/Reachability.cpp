// The simulated network and its monitors (stand in for SystemConfiguration
// reachability); see Reachability.h.
#include "oskit/Reachability.h"

#include <algorithm>
#include <vector>

#include "oskit/RunLoop.h"

namespace oskit {

namespace {
std::mutex g_lock;
NetworkStatus g_network = NetworkStatus::ReachableViaWiFi;  // guarded by g_lock
std::vector<std::weak_ptr<Reachability>> g_started;         // guarded by g_lock
}  // namespace

std::shared_ptr<Reachability> Reachability::forInternetConnection() {
    return std::shared_ptr<Reachability>(new Reachability(false));
}

std::shared_ptr<Reachability> Reachability::forLocalWiFi() {
    return std::shared_ptr<Reachability>(new Reachability(true));
}

Reachability::~Reachability() {
    std::lock_guard<std::mutex> lock(g_lock);
    std::erase_if(g_started, [](const std::weak_ptr<Reachability>& w) { return w.expired(); });
}

NetworkStatus Reachability::network() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_network;
}

NetworkStatus Reachability::currentReachabilityStatus() const {
    const NetworkStatus n = network();
    if (m_bLocalWiFi) return n == NetworkStatus::ReachableViaWiFi ? n : NetworkStatus::NotReachable;
    return n;
}

bool Reachability::startNotifier(std::function<void()> onChange) {
    {
        std::lock_guard<std::mutex> lock(m_kLock);
        m_fnOnChange = std::move(onChange);
    }
    std::lock_guard<std::mutex> lock(g_lock);
    g_started.push_back(weak_from_this());
    return true;
}

void Reachability::stopNotifier() {
    {
        std::lock_guard<std::mutex> lock(g_lock);
        std::erase_if(g_started, [this](const std::weak_ptr<Reachability>& w) {
            auto p = w.lock();
            return !p || p.get() == this;
        });
    }
    std::function<void()> old;
    std::lock_guard<std::mutex> lock(m_kLock);
    old.swap(m_fnOnChange);
}

void Reachability::notifyChange() {
    std::function<void()> fn;
    {
        std::lock_guard<std::mutex> lock(m_kLock);
        fn = m_fnOnChange;
    }
    if (fn) fn();
}

void Reachability::setNetwork(NetworkStatus status) {
    std::vector<std::weak_ptr<Reachability>> started;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        g_network = status;
        started = g_started;
    }
    auto main = RunLoop::main();
    if (!main) return;
    for (auto& w : started) {
        main->post([w] {
            if (auto r = w.lock()) r->notifyChange();
        });
    }
}

}  // namespace oskit
