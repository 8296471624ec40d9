#pragma once
// The reachability monitor of the SDK's probe host: it tells its observer, on the main
// thread, each time the host is reported reachable or unreachable. On Linux the reports
// come from the harness (tarkoBT --sim "probe up|down"), each line one notification.
// Main thread only.
#include <functional>

class ProbeReachability {
public:
    using Callback = std::function<void(bool reachable)>;

    // Notifications go to onChange until stopNotifier().
    void startNotifier(Callback onChange) { m_fnOnChange = std::move(onChange); }
    void stopNotifier() { m_fnOnChange = nullptr; }
    bool isReachable() const { return m_bReachable; }

    // The host was found reachable or not: the observer is told.
    void report(bool reachable) {
        m_bReachable = reachable;
        if (m_fnOnChange) m_fnOnChange(reachable);
    }

private:
    bool m_bReachable = false;
    Callback m_fnOnChange;
};
