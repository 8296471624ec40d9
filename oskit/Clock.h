#pragma once
// Stands in for the time base under NSRunLoop and NSTimer. On Linux the steady clock
// (CLOCK_MONOTONIC) drives every run loop; tests inject a clock of their own so that
// timers fire on virtual time instead of after real sleeps. It cannot follow wall-clock
// changes, which run loops never need.
#include <atomic>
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

    // The process's steady clock, shared by every run loop that is given no clock.
    static std::shared_ptr<Clock> steady();
};

// The steady clock plus an offset that jumpTo grows: the main loop's clock, so that the
// harness can move time forward ("advance") while the rest keeps running in real time.
class ShiftedClock final : public Clock {
public:
    time_point now() const override { return steady()->now() + duration(m_nShift.load()); }
    void waitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, time_point deadline) override {
        if (deadline == never()) {
            steady()->waitUntil(cv, lock, deadline);
        } else {
            steady()->waitUntil(cv, lock, deadline - duration(m_nShift.load()));
        }
    }
    bool jumpTo(time_point t) override {
        const duration gap = t - now();
        if (gap > duration::zero()) m_nShift.fetch_add(gap.count());
        return true;
    }

private:
    std::atomic<duration::rep> m_nShift{0};
};

}  // namespace oskit
