#pragma once
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "common/JCDataThread.h"

namespace omsa {

// A fixed set of data threads with one queue each. The pool's recursive mutex guards the
// thread array; each queue has its own lock, always taken after the pool's.
template <typename T>
class JCThreadPool {
public:
    JCThreadPool() = default;
    ~JCThreadPool() { stop(); }
    JCThreadPool(const JCThreadPool&) = delete;
    JCThreadPool& operator=(const JCThreadPool&) = delete;

    void setName(const std::string& name) {
        std::lock_guard<std::mutex> lock(m_kLock);
        m_sName = name;
    }

    // Stops the threads there were, then starts n threads running body.
    void init(int n, const std::function<void()>& body) {
        stop();
        std::lock_guard<std::mutex> lock(m_kLock);
        for (int i = 0; i < n; ++i) {
            auto thread = std::make_unique<JCDataThread<T>>();
            thread->setName(m_sName);
            thread->Start(body);
            m_vThreads.push_back(std::move(thread));
        }
    }

    // Queues item on thread index; false (and the item is destroyed) when there is no
    // such thread.
    bool sendToThread(T item, int index) {
        std::lock_guard<std::mutex> lock(m_kLock);
        if (index < 0 || index >= static_cast<int>(m_vThreads.size())) return false;
        m_vThreads[index]->SendData(std::move(item));
        return true;
    }

    // Destroys the items queued on thread index without running them. They are moved
    // out under the locks and destroyed after, so that what an item does as it goes may
    // queue new items.
    void ClearDataOfThread(int index) {
        std::list<T> dropped;
        {
            std::lock_guard<std::mutex> lock(m_kLock);
            if (index < 0 || index >= static_cast<int>(m_vThreads.size())) return;
            m_vThreads[index]->withLockedQueue([&dropped](std::list<T>& queue) { dropped.swap(queue); });
        }
    }

    // Wakes every thread and joins it. The threads leave the array under the lock but are
    // joined outside it, so that a thread finishing its last item may still call
    // sendToThread (which then finds no thread) instead of waiting on the lock forever.
    void stop() {
        std::vector<std::unique_ptr<JCDataThread<T>>> threads;
        {
            std::lock_guard<std::mutex> lock(m_kLock);
            threads.swap(m_vThreads);
        }
        for (auto& thread : threads) {
            thread->Stop();
            thread.reset();
        }
    }

    int getThreadNum() {
        std::lock_guard<std::mutex> lock(m_kLock);
        return static_cast<int>(m_vThreads.size());
    }

private:
    std::mutex m_kLock;
    std::vector<std::unique_ptr<JCDataThread<T>>> m_vThreads;
    std::string m_sName;
};

}  // namespace omsa
