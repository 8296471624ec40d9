#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

namespace omsa {

// A condition variable with a data count and a released flag. Data threads keep the
// count equal to their queue length; the frame hand-over uses it as a 0/1/2 counter.
// Count and flag are atomics that any thread may read or set: a wait whose condition
// already holds takes no lock, nor does a count change that no thread waits for (the
// frame hand-over does both twice a frame).
class JCWorkSemaphore {
public:
    JCWorkSemaphore();
    ~JCWorkSemaphore() = default;
    JCWorkSemaphore(const JCWorkSemaphore&) = delete;
    JCWorkSemaphore& operator=(const JCWorkSemaphore&) = delete;

    void setDataNum(int n);
    int getDataNum();
    // Both waits return the released flag, so a caller can tell a shutdown from a count change.
    bool waitUntilHasData();
    bool waitUntilNoData();
    // waitUntilHasData bounded by a deadline; the caller reads the count to tell a
    // frame from a timeout. The render side waits this way so that it never blocks
    // its thread for good when the script stops handing over frames.
    bool waitUntilHasDataUntil(std::chrono::steady_clock::time_point deadline);
    // The same with the deadline fixed, timeout from then, only once a wait is needed,
    // so that a count already there costs no clock read; deadline keeps it for the
    // caller's next wait of the same span. count receives the count the wait ended on.
    bool waitUntilHasDataWithin(std::chrono::milliseconds timeout,
                                std::optional<std::chrono::steady_clock::time_point>& deadline, int& count);
    // waitUntilHasData that also ends once stopWaiting() holds. The condition is tested
    // under the semaphore's lock, so whoever makes it true calls wakeAll() afterwards and
    // no wake-up is lost.
    bool waitUntilHasDataOr(const std::function<bool()>& stopWaiting);
    // Wakes every waiter to test its condition again; the count and the flag stay.
    void wakeAll();
    void notifyAllWait();
    // Clears the released flag and sets the count to 0 without waking anybody.
    void reset();

private:
    // cond.wait(lock, ready) or cond.wait_until, counted in m_nWaiters meanwhile.
    template <class Ready>
    void waitLocked(std::unique_lock<std::mutex>& lock, Ready ready);
    template <class Ready>
    void waitLockedUntil(std::unique_lock<std::mutex>& lock, std::chrono::steady_clock::time_point deadline,
                         Ready ready);

    std::condition_variable m_kCond;
    std::atomic<int> m_nDataNum{0};
    std::atomic<bool> m_bReleased{false};
    // Threads inside a wait, counted before they test their condition under the mutex: a
    // change made without the mutex is seen by them, or they are seen by it.
    std::atomic<int> m_nWaiters{0};
    std::mutex m_kMutex;
};

}  // namespace omsa
