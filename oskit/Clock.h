#pragma once
// Stands in for the time base under NSRunLoop and NSTimer. On Linux the steady clock
// (CLOCK_MONOTONIC) drives every run loop; tests inject a clock of their own so that
// timers fire on virtual time instead of after real sleeps. It cannot follow wall-clock
// changes, which run loops never need.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace oskit {

class Clock {
public:
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<std::chrono::steady_clock, duration>;
    // A deadline that never comes: wait until woken.
    static constexpr time_point never() { return time_point::max(); }

    virtual ~Clock() = default;
    virtual time_point now() const = 0;
    // Called with `lock` held on `cv`'s mutex: returns when the clock has reached
    // `deadline` or `cv` was notified (spurious returns are allowed; callers re-check).
    virtual void waitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                           time_point deadline) = 0;

    // Moves the clock forward to t (never back); false for a clock that cannot jump
    // (the steady clock).
    virtual bool jumpTo(time_point) { return false; }
    // Held, the clock stands still (but for jumpTo) and the real time that passes is
    // never counted; let go, it runs on from where it stood. Called on the thread that
    // runs the loop on this clock, so that no wait of that loop has to be woken. False
    // for a clock that cannot stand still (the steady clock).
    virtual bool setHeld(bool) { return false; }
    virtual bool isHeld() const { return false; }

    // The process's steady clock, shared by every run loop that is given no clock.
    static std::shared_ptr<Clock> steady();
};

// The steady clock plus an offset that jumpTo grows: the main loop's clock, so that the
// harness can move time forward ("advance") while the rest keeps running in real time,
// and can hold it still while it runs a script, so that the timers it starts count only
// the time it lets pass.
class ShiftedClock final : public Clock {
public:
    time_point now() const override;
    void waitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, time_point deadline) override;
    bool jumpTo(time_point t) override;
    bool setHeld(bool held) override;
    bool isHeld() const override;

private:
    time_point nowLocked() const { return steady()->now() + m_nShift; }

    // One lock for the three, so that no reader sees the time go back as it is held.
    mutable std::mutex m_kLock;
    duration m_nShift{0};   // guarded by m_kLock
    bool m_bHeld = false;   // guarded by m_kLock
    time_point m_tmHeld{};  // guarded by m_kLock: the time while held
};

}  // namespace oskit
