#pragma once
// The reachability monitor of the SDK's probe host: it tells its observer, on the main
// thread, each time the host is found reachable or unreachable. The host is the one the
// bundle names; the monitor probes it (it resolves and takes a TCP connection) when it
// starts and again after each change of the network, and reports each result that
// differs from the one before. The harness reports as well (tarkoBT --sim "probe
// up|down"), each line one notification. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "oskit/Reachability.h"

class ProbeReachability {
public:
    using Callback = std::function<void(bool reachable)>;

    ProbeReachability() = default;
    ~ProbeReachability() { stopNotifier(); }
    ProbeReachability(const ProbeReachability&) = delete;
    ProbeReachability& operator=(const ProbeReachability&) = delete;

    // Notifications go to onChange until stopNotifier(). With a host, it is probed on
    // port; without one only the harness reports.
    void startNotifier(const std::string& host, int port, Callback onChange) {
        m_fnOnChange = std::move(onChange);
        if (host.empty()) return;
        m_pMonitor = oskit::Reachability::forHostName(host, port);
        m_pMonitor->startNotifier([this] {
            report(m_pMonitor->currentReachabilityStatus() != oskit::NetworkStatus::NotReachable);
        });
    }
    void stopNotifier() {
        if (m_pMonitor) m_pMonitor->stopNotifier();
        m_pMonitor.reset();
        m_fnOnChange = nullptr;
    }
    bool isReachable() const { return m_bReachable; }
    // done runs once the host's probe under way, if any, has been answered and reported.
    void whenProbed(std::function<void()> done) {
        if (m_pMonitor) {
            m_pMonitor->whenProbed(std::move(done));
        } else {
            done();
        }
    }

    // The host was found reachable or not: the observer is told.
    void report(bool reachable) {
        m_bReachable = reachable;
        if (m_fnOnChange) m_fnOnChange(reachable);
    }

private:
    bool m_bReachable = false;
    Callback m_fnOnChange;
    std::shared_ptr<oskit::Reachability> m_pMonitor;
};
