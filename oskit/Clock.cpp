// The steady clock behind every run loop (stands in for the time base of NSRunLoop).
#include "oskit/Clock.h"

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

}  // namespace oskit
