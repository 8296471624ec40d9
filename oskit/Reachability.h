#pragma once
// Stands in for SystemConfiguration's reachability monitors (and CoreTelephony's radio
// type). On Linux there is no probing: the network is a process-wide setting, Wi-Fi by
// default, that tests and the harness change (net none|wifi|wwan). A monitor for the
// internet connection answers that setting; a monitor for local Wi-Fi answers Wi-Fi or
// nothing. A monitor whose notifier is started is told of every change on the main run
// loop, as the system delivers reachability notifications on the main thread.
//
// A monitor for a host probes it for real: while the simulated network is up, the host
// is reachable when its name resolves and it accepts a TCP connection on the port. The
// probe runs off the main thread when the notifier starts and again after every change
// of the simulated network; the monitor answers the last result (not reachable before
// the first), and its notifier hears of each result that differs from the one before.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace oskit {

enum class NetworkStatus { NotReachable = 0, ReachableViaWiFi = 1, ReachableViaWWAN = 2 };

class Reachability : public std::enable_shared_from_this<Reachability> {
public:
    static std::shared_ptr<Reachability> forInternetConnection();
    static std::shared_ptr<Reachability> forLocalWiFi();
    // A monitor for one host: it is reachable through the simulated network's kind
    // while the host accepts connections on port.
    static std::shared_ptr<Reachability> forHostName(std::string host, int port);
    ~Reachability();

    NetworkStatus currentReachabilityStatus() const;
    // The callback runs on the main run loop after each change of the network setting
    // (for a host monitor: after each probe whose result differs from the last), until
    // stopNotifier() or the monitor's end. Main thread for a host monitor, which
    // starts its first probe here.
    bool startNotifier(std::function<void()> onChange);
    void stopNotifier();
    // Main thread: done runs once the host's latest probe has been answered and its
    // change told, at once when no probe is under way (and for the other monitors);
    // at the latest when the notifier stops.
    void whenProbed(std::function<void()> done);

    // The simulated network; setting it notifies every started monitor.
    static NetworkStatus network();
    static void setNetwork(NetworkStatus status);

    // Whether host accepts a TCP connection on port within timeoutMs (name resolution
    // not counted). Blocks the calling thread.
    static bool canConnect(const std::string& host, int port, int timeoutMs);

private:
    explicit Reachability(bool localWiFi) : m_bLocalWiFi(localWiFi) {}
    Reachability(std::string host, int port) : m_bLocalWiFi(false), m_sHost(std::move(host)), m_nPort(port) {}
    bool isHostMonitor() const { return !m_sHost.empty(); }
    // The network setting changed: a host monitor probes again, the others notify.
    void networkChanged();
    // Main thread: starts a probe of the host; its result arrives in probed().
    void probe();
    void probed(uint64_t probeId, NetworkStatus status);
    void notifyChange();

    const bool m_bLocalWiFi;
    const std::string m_sHost;  // empty for the network's own monitors
    const int m_nPort = 0;
    mutable std::mutex m_kLock;
    std::function<void()> m_fnOnChange;                      // guarded by m_kLock
    NetworkStatus m_eHostStatus = NetworkStatus::NotReachable;  // guarded by m_kLock
    bool m_bHostKnown = false;                               // guarded by m_kLock
    uint64_t m_nLastProbe = 0;  // main thread: only the latest probe's result counts
    uint64_t m_nAnswered = 0;   // main thread: the last probe whose result came
    std::vector<std::function<void()>> m_vWhenProbed;  // main thread
};

}  // namespace oskit
