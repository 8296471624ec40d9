#pragma once
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "common/JCWorkSemaphore.h"

namespace omsa {

// Hooks that name the OS thread when a data thread starts and mark its end.
void ___datathread_onthreadstart(const char* name);
void ___datathread_onthreadstop(const char* name);

// The data thread running on the calling thread, or null.
class JCDataThreadBase {
public:
    virtual ~JCDataThreadBase() = default;
    static JCDataThreadBase* getCurThread() { return s_tls_curDataThread; }

protected:
    static thread_local JCDataThreadBase* s_tls_curDataThread;
};

// A thread with a first-in-first-out queue of items of type T and a body function.
// The semaphore's data count equals the queue length after every queue operation, so
// the body sleeps in WaitData while nothing is queued. The count is set under the queue
// lock: set after it, a taker's "empty" could land after a sender's "one", and the body
// would sleep with that item queued until the next one came.
template <typename T>
class JCDataThread : public JCDataThreadBase {
public:
    JCDataThread() = default;
    ~JCDataThread() override { Stop(); }
    JCDataThread(const JCDataThread&) = delete;
    JCDataThread& operator=(const JCDataThread&) = delete;

    void setName(const std::string& name) { m_sName = name; }
    const std::string& getName() const { return m_sName; }

    bool Start(std::function<void()> body) {
        Stop();
        m_Body = std::move(body);
        m_pThread = std::make_unique<std::thread>(&JCDataThread::__ThreadEntry, this);
        return true;
    }

    // Releases the waiters, joins the thread and resets the semaphore. Items still
    // queued stay queued, and the count says so: the next start takes them at once.
    // Refused from the data thread itself, which cannot join itself.
    bool Stop() {
        if (!m_pThread) return true;
        if (s_tls_curDataThread == this) return false;
        m_kSemaphore.notifyAllWait();
        m_pThread->join();
        {
            std::lock_guard<std::mutex> lock(m_kQueueLock);
            m_kSemaphore.reset();
            m_kSemaphore.setDataNum(static_cast<int>(m_Queue.size()));
        }
        m_pThread.reset();
        return true;
    }

    bool isRunning() const { return m_pThread != nullptr; }
    bool isCurrentThread() const { return s_tls_curDataThread == this; }

    void SendData(T item) {
        std::lock_guard<std::mutex> lock(m_kQueueLock);
        m_Queue.push_back(std::move(item));
        m_kSemaphore.setDataNum(static_cast<int>(m_Queue.size()));
    }

    // Waits for data or a release; moves the front item out when there is one.
    bool WaitData(T* out) {
        m_kSemaphore.waitUntilHasData();
        std::lock_guard<std::mutex> lock(m_kQueueLock);
        if (m_Queue.empty()) return false;
        *out = std::move(m_Queue.front());
        m_Queue.pop_front();
        m_kSemaphore.setDataNum(static_cast<int>(m_Queue.size()));
        return true;
    }

    size_t queueSize() {
        std::lock_guard<std::mutex> lock(m_kQueueLock);
        return m_Queue.size();
    }

    // Hands the queued items to fn under the queue lock (used to drain or inspect); fn
    // must not call back into this thread's queue.
    template <typename Fn>
    void withLockedQueue(Fn&& fn) {
        std::lock_guard<std::mutex> lock(m_kQueueLock);
        fn(m_Queue);
        m_kSemaphore.setDataNum(static_cast<int>(m_Queue.size()));
    }

    JCWorkSemaphore& semaphore() { return m_kSemaphore; }

private:
    void __ThreadEntry() {
        s_tls_curDataThread = this;
        ___datathread_onthreadstart(m_sName.c_str());
        m_Body();
        ___datathread_onthreadstop(m_sName.c_str());
        s_tls_curDataThread = nullptr;
    }

    JCWorkSemaphore m_kSemaphore;
    std::mutex m_kQueueLock;
    std::list<T> m_Queue;
    std::function<void()> m_Body;
    std::unique_ptr<std::thread> m_pThread;
    std::string m_sName;
};

}  // namespace omsa
