#include "common/JCWorkSemaphore.h"

namespace omsa {

JCWorkSemaphore::JCWorkSemaphore() { setDataNum(0); }

void JCWorkSemaphore::setDataNum(int n) {
    {
        std::lock_guard<std::mutex> lock(m_kMutex);
        m_nDataNum = n;
    }
    m_kCond.notify_all();
}

int JCWorkSemaphore::getDataNum() {
    std::lock_guard<std::mutex> lock(m_kMutex);
    return m_nDataNum;
}

bool JCWorkSemaphore::waitUntilHasData() {
    std::unique_lock<std::mutex> lock(m_kMutex);
    m_kCond.wait(lock, [this] { return m_bReleased || m_nDataNum >= 1; });
    return m_bReleased;
}

bool JCWorkSemaphore::waitUntilHasDataUntil(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock<std::mutex> lock(m_kMutex);
    m_kCond.wait_until(lock, deadline, [this] { return m_bReleased || m_nDataNum >= 1; });
    return m_bReleased;
}

bool JCWorkSemaphore::waitUntilHasDataWithin(std::chrono::milliseconds timeout,
                                             std::optional<std::chrono::steady_clock::time_point>& deadline,
                                             int& count) {
    std::unique_lock<std::mutex> lock(m_kMutex);
    auto ready = [this] { return m_bReleased || m_nDataNum >= 1; };
    if (!ready()) {
        if (!deadline) deadline = std::chrono::steady_clock::now() + timeout;
        m_kCond.wait_until(lock, *deadline, ready);
    }
    count = m_nDataNum;
    return m_bReleased;
}

bool JCWorkSemaphore::waitUntilNoData() {
    std::unique_lock<std::mutex> lock(m_kMutex);
    m_kCond.wait(lock, [this] { return m_bReleased || m_nDataNum <= 0; });
    return m_bReleased;
}

bool JCWorkSemaphore::waitUntilHasDataOr(const std::function<bool()>& stopWaiting) {
    std::unique_lock<std::mutex> lock(m_kMutex);
    m_kCond.wait(lock, [&] { return m_bReleased || m_nDataNum >= 1 || stopWaiting(); });
    return m_bReleased;
}

void JCWorkSemaphore::wakeAll() {
    // Taking the lock orders the waker's change before a waiter's next test of it.
    { std::lock_guard<std::mutex> lock(m_kMutex); }
    m_kCond.notify_all();
}

void JCWorkSemaphore::notifyAllWait() {
    {
        std::lock_guard<std::mutex> lock(m_kMutex);
        m_bReleased = true;
    }
    m_kCond.notify_all();
}

void JCWorkSemaphore::reset() {
    std::lock_guard<std::mutex> lock(m_kMutex);
    m_bReleased = false;
    m_nDataNum = 0;
}

}  // namespace omsa
