#pragma once
// Stands in for UIApplication's shared application, for what the engine asks of it: the
// idle-timer flag. On Linux there is no screen dimming to hold off; the flag is kept so
// that the harness and tests can read what the program asked for. Any thread may read
// or set it.
#include <atomic>

namespace oskit {

class Application {
public:
    static Application& shared();

    // While set, the system would not dim or lock the screen for want of touches.
    bool isIdleTimerDisabled() const { return m_bIdleTimerDisabled.load(); }
    void setIdleTimerDisabled(bool disabled) { m_bIdleTimerDisabled.store(disabled); }

private:
    Application() = default;
    std::atomic<bool> m_bIdleTimerDisabled{false};
};

}  // namespace oskit
