#pragma once
// Stands in for SystemConfiguration's reachability monitors (and CoreTelephony's radio
// type). On Linux there is no probing: the network is a process-wide setting, Wi-Fi by
// default, that tests and the harness change (net none|wifi|wwan). A monitor for the
// internet connection answers that setting; a monitor for local Wi-Fi answers Wi-Fi or
// nothing. A monitor whose notifier is started is told of every change on the main run
// loop, as the system delivers reachability notifications on the main thread.
#include <functional>
#include <memory>
#include <mutex>

namespace oskit {

enum class NetworkStatus { NotReachable = 0, ReachableViaWiFi = 1, ReachableViaWWAN = 2 };

class Reachability : public std::enable_shared_from_this<Reachability> {
public:
    static std::shared_ptr<Reachability> forInternetConnection();
    static std::shared_ptr<Reachability> forLocalWiFi();
    ~Reachability();

    NetworkStatus currentReachabilityStatus() const;
    // The callback runs on the main run loop after each change of the network setting,
    // until stopNotifier() or the monitor's end.
    bool startNotifier(std::function<void()> onChange);
    void stopNotifier();

    // The simulated network; setting it notifies every started monitor.
    static NetworkStatus network();
    static void setNetwork(NetworkStatus status);

private:
    explicit Reachability(bool localWiFi) : m_bLocalWiFi(localWiFi) {}
    void notifyChange();

    const bool m_bLocalWiFi;
    mutable std::mutex m_kLock;
    std::function<void()> m_fnOnChange;  // guarded by m_kLock
};

}  // namespace oskit
