#pragma once
// Stands in for UIApplication's shared application, for what the engine asks of it: the
// idle-timer flag and opening URLs. On Linux there is no screen dimming to hold off and
// no other application to hand a URL to: the flag is kept and the URLs are recorded, so
// that the harness and tests can read what the program asked for. Any thread may call.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace oskit {

class Application {
public:
    static Application& shared();

    // While set, the system would not dim or lock the screen for want of touches.
    bool isIdleTimerDisabled() const { return m_bIdleTimerDisabled.load(); }
    void setIdleTimerDisabled(bool disabled) { m_bIdleTimerDisabled.store(disabled); }

    // Hands the URL to the system, which would open it in the application for its
    // scheme; here it is recorded. False for an empty URL.
    bool openURL(const std::string& url);
    // Every URL opened so far, oldest first.
    std::vector<std::string> openedURLs() const;

private:
    Application() = default;
    std::atomic<bool> m_bIdleTimerDisabled{false};
    mutable std::mutex m_kLock;
    std::vector<std::string> m_vOpenedURLs;  // guarded by m_kLock
};

}  // namespace oskit
