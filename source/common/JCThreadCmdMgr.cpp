/*
 * Routes closures to registered worker threads through a small table of borrowed pointers guarded
 * by one mutex.
 */
#include "common/JCThreadCmdMgr.h"

#include "common/JCWorkerThread.h"

namespace omsa {

JCThreadCmdMgr::~JCThreadCmdMgr() { stop(); }

void JCThreadCmdMgr::postTo(int slot, const std::function<void()>& fn) {
    std::lock_guard<std::mutex> lock(m_kLock);
    // After stop, or for a slot out of range or empty, the closure is dropped silently.
    if (m_bStopped || slot < 0 || slot >= SLOT_NUM) return;
    JCWorkerThread* thread = m_pThreads[slot];
    if (thread != nullptr) thread->post(fn);
}

void JCThreadCmdMgr::regThread(int slot, JCWorkerThread* thread) {
    if (slot < 0 || slot >= SLOT_NUM) return;
    std::lock_guard<std::mutex> lock(m_kLock);
    m_pThreads[slot] = thread;
}

void JCThreadCmdMgr::stop() {
    std::lock_guard<std::mutex> lock(m_kLock);
    m_bStopped = true;
    for (auto*& t : m_pThreads) t = nullptr;
}

void JCThreadCmdMgr::start() {
    std::lock_guard<std::mutex> lock(m_kLock);
    // Registrations from before are wiped, so regThread has to follow start, not precede it.
    for (auto*& t : m_pThreads) t = nullptr;
    m_bStopped = false;
}

}  // namespace omsa
