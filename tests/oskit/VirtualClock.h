#pragma once
// A clock for run-loop tests: time moves only when the test advances it or when the
// loop waits for its next timer, which jumps straight to that timer's fire time. So
// ticks, skipped ticks and posting order are checked without sleeping.
#include <atomic>

#include "oskit/Clock.h"

namespace oskit::test {

class VirtualClock final : public Clock {
public:
    time_point now() const override { return time_point(duration(m_nNow.load())); }
    void advance(duration d) { m_nNow.fetch_add(d.count()); }
    bool jumpTo(time_point t) override {
        auto cur = m_nNow.load();
        while (cur < t.time_since_epoch().count() && !m_nNow.compare_exchange_weak(cur, t.time_since_epoch().count())) {
        }
        return true;
    }
    void waitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                   time_point deadline) override {
        if (deadline == never()) {
            cv.wait(lock);  // nothing scheduled: wait for a post or a stop
            return;
        }
        auto target = deadline.time_since_epoch().count();
        auto cur = m_nNow.load();
        while (cur < target && !m_nNow.compare_exchange_weak(cur, target)) {
        }
    }

private:
    std::atomic<duration::rep> m_nNow{0};
};

}  // namespace oskit::test
