// The steady clock behind every run loop (stands in for the time base of NSRunLoop).
#include "oskit/Clock.h"

#include <algorithm>

namespace oskit {

namespace {

class SteadyClock final : public Clock {
public:
    time_point now() const override {
        return std::chrono::time_point_cast<duration>(std::chrono::steady_clock::now());
    }
    void waitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                   time_point deadline) override {
        if (deadline == never()) {
            cv.wait(lock);
        } else {
            cv.wait_until(lock, deadline);
        }
    }
};

}  // namespace

std::shared_ptr<Clock> Clock::steady() {
    static const std::shared_ptr<Clock> clock = std::make_shared<SteadyClock>();
    return clock;
}

Clock::time_point ShiftedClock::now() const {
    std::lock_guard<std::mutex> guard(m_kLock);
    return m_bHeld ? m_tmHeld : nowLocked();
}

void ShiftedClock::waitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, time_point deadline) {
    time_point steadyDeadline = never();
    {
        std::lock_guard<std::mutex> guard(m_kLock);
        // Held, no deadline comes by itself: only a notification ends the wait.
        if (deadline != never() && !m_bHeld) steadyDeadline = deadline - m_nShift;
    }
    steady()->waitUntil(cv, lock, steadyDeadline);
}

bool ShiftedClock::jumpTo(time_point t) {
    std::lock_guard<std::mutex> guard(m_kLock);
    if (m_bHeld) {
        m_tmHeld = std::max(m_tmHeld, t);
    } else {
        const duration gap = t - nowLocked();
        if (gap > duration::zero()) m_nShift += gap;
    }
    return true;
}

bool ShiftedClock::setHeld(bool held) {
    std::lock_guard<std::mutex> guard(m_kLock);
    if (held == m_bHeld) return true;
    if (held) {
        m_tmHeld = nowLocked();
    } else {
        // The time runs on from where it stood: what passed while held is not counted.
        m_nShift = m_tmHeld - steady()->now();
    }
    m_bHeld = held;
    return true;
}

bool ShiftedClock::isHeld() const {
    std::lock_guard<std::mutex> guard(m_kLock);
    return m_bHeld;
}

}  // namespace oskit
