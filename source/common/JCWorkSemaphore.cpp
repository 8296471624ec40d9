/*
 * Blocks threads until a shared count turns positive or falls to zero, or until a released flag
 * ends the waiting. The waits sleep through two templates that keep m_nWaiters up to date, and
 * setDataNum reads that counter to decide whether it has anybody to notify. notifyAllWait raises
 * the flag, which stays up: later waits return true at once until reset clears it.
 */
#include "common/JCWorkSemaphore.h"

namespace omsa {

JCWorkSemaphore::JCWorkSemaphore() = default;

template <class Ready>
void JCWorkSemaphore::waitLocked(std::unique_lock<std::mutex>& lock, Ready ready) {
    ++m_nWaiters;
    m_kCond.wait(lock, ready);
    --m_nWaiters;
}

template <class Ready>
void JCWorkSemaphore::waitLockedUntil(std::unique_lock<std::mutex>& lock,
                                      std::chrono::steady_clock::time_point deadline, Ready ready) {
    ++m_nWaiters;
    // The result of wait_until is dropped, so after a timeout the callers return the flag, which
    // is false unless a release came.
    m_kCond.wait_until(lock, deadline, ready);
    --m_nWaiters;
}

void JCWorkSemaphore::setDataNum(int n) {
    m_nDataNum = n;
    // A waiter counts itself before it tests the count: one not seen here sees the new
    // count. One seen may be between its test and its sleep; taking the mutex waits for
    // it to sleep, so the notification reaches it.
    if (m_nWaiters.load() == 0) return;
    { std::lock_guard<std::mutex> lock(m_kMutex); }
    m_kCond.notify_all();
}

int JCWorkSemaphore::getDataNum() { return m_nDataNum.load(); }

bool JCWorkSemaphore::waitUntilHasData() {
    auto ready = [this] { return m_bReleased.load() || m_nDataNum.load() >= 1; };
    if (ready()) return m_bReleased.load();
    std::unique_lock<std::mutex> lock(m_kMutex);
    waitLocked(lock, ready);
    return m_bReleased.load();
}

bool JCWorkSemaphore::waitUntilHasDataUntil(std::chrono::steady_clock::time_point deadline) {
    auto ready = [this] { return m_bReleased.load() || m_nDataNum.load() >= 1; };
    if (ready()) return m_bReleased.load();
    std::unique_lock<std::mutex> lock(m_kMutex);
    waitLockedUntil(lock, deadline, ready);
    return m_bReleased.load();
}

bool JCWorkSemaphore::waitUntilHasDataWithin(std::chrono::milliseconds timeout,
                                             std::optional<std::chrono::steady_clock::time_point>& deadline,
                                             int& count) {
    auto ready = [this] { return m_bReleased.load() || m_nDataNum.load() >= 1; };
    if (!ready()) {
        std::unique_lock<std::mutex> lock(m_kMutex);
        // A deadline that is already set is kept: with a timeout of 100 ms and a first wait that
        // ended after 30, the next call has 70 ms left.
        if (!deadline) deadline = std::chrono::steady_clock::now() + timeout;
        waitLockedUntil(lock, *deadline, ready);
    }
    // This load is separate from the one in the predicate, so another thread may have changed the
    // count in between.
    count = m_nDataNum.load();
    return m_bReleased.load();
}

bool JCWorkSemaphore::waitUntilNoData() {
    auto ready = [this] { return m_bReleased.load() || m_nDataNum.load() <= 0; };
    if (ready()) return m_bReleased.load();
    std::unique_lock<std::mutex> lock(m_kMutex);
    waitLocked(lock, ready);
    return m_bReleased.load();
}

bool JCWorkSemaphore::waitUntilHasDataOr(const std::function<bool()>& stopWaiting) {
    std::unique_lock<std::mutex> lock(m_kMutex);
    // There is no test ahead of the lock here, because stopWaiting has to run under it. It must
    // not call wakeAll or another method that locks m_kMutex.
    waitLocked(lock, [&] { return m_bReleased.load() || m_nDataNum.load() >= 1 || stopWaiting(); });
    return m_bReleased.load();
}

void JCWorkSemaphore::wakeAll() {
    // Taking the lock orders the waker's change before a waiter's next test of it.
    { std::lock_guard<std::mutex> lock(m_kMutex); }
    m_kCond.notify_all();
}

void JCWorkSemaphore::notifyAllWait() {
    m_bReleased = true;
    { std::lock_guard<std::mutex> lock(m_kMutex); }
    m_kCond.notify_all();
}

void JCWorkSemaphore::reset() {
    m_bReleased = false;
    m_nDataNum = 0;
}

}  // namespace omsa
