/*
 * Runs posted closures on a thread of its own, in one of two modes fixed before the start. Without
 * a loop function, post() feeds m_ThreadTasks and the thread sleeps there until a closure comes.
 * With one, post() fills m_FuncQueue, which the loop empties before each call of the function.
 * m_bStop ends both loops and makes post() drop what it gets.
 */
#include "common/JCWorkerThread.h"

#include <cstdio>

#include "common/JCLogicError.h"
#include "common/util/Log.h"

namespace omsa {

thread_local JCWorkerThread* JCWorkerThread::s_tls_curThread = nullptr;

JCWorkerThread::JCWorkerThread(bool startNow) {
    setEventNum(2);
    if (startNow) start();
}

JCWorkerThread::~JCWorkerThread() {
    if (m_bStopOnDestroy) {
        m_bStop = true;
        if (!m_ThreadTasks.Stop()) {
            LOGE("JCWorkerThread::~JCWorkerThread %s destroyed on its own thread", m_sName.c_str());
        }
        m_bStarted = false;
    }
}

void JCWorkerThread::start() {
    m_bStop = false;
    m_ThreadTasks.setName(m_sName);
    m_ThreadTasks.Start([this] { _threadProc(); });
    m_bStarted = true;
}

void JCWorkerThread::stop() {
    if (s_tls_curThread == this) {
        LOGE("JCWorkerThread::stop %s: a thread cannot stop itself, call stop from another thread",
             m_sName.c_str());
        return;
    }
    // The exchange lets one caller through to the join; a second caller returns at once, perhaps
    // before the thread has ended.
    if (m_bStop.exchange(true)) return;
    m_ThreadTasks.Stop();
    m_bStarted = false;
}

bool JCWorkerThread::tryStop(int, bool (*)(int, void*), void*) {
    if (m_bStop.exchange(true)) return true;
    m_bStarted = false;
    return false;
}

void JCWorkerThread::post(const std::function<void()>& fn) {
    if (m_bStop) return;
    if (m_bHasLoopFunc) {
        std::lock_guard<std::mutex> lock(m_kFuncQueueLock);
        m_FuncQueue.push_back(fn);
    } else {
        m_ThreadTasks.SendData(fn);
    }
}

void JCWorkerThread::setLoopFunc(const std::function<bool()>& fn) {
    if (m_bStarted) {
        std::printf(
            "After the start of the thread,you can't set loopFunc again,Mainly afraid to call the first 'post',than "
            "call 'setLoopFunc' Cause tasks to spread between m_ThreadTasks and m_FuncQueue\n");
        std::fflush(stdout);
        throw JCLogicError("JCWorkerThread::setLoopFunc " + m_sName + ": the thread has already started");
    }
    m_LoopFunc = fn;
    // An empty function clears the flag, so post() goes to m_ThreadTasks.
    m_bHasLoopFunc = static_cast<bool>(fn);
}

void JCWorkerThread::runQueue() {
    std::vector<std::function<void()>> taken;
    {
        std::lock_guard<std::mutex> lock(m_kFuncQueueLock);
        // The closures run outside the lock, so they may call post() themselves; what they add
        // waits for the next turn.
        taken.swap(m_FuncQueue);
    }
    for (auto& fn : taken) fn();
}

void JCWorkerThread::setThreadName(const char* name) { m_sName = name ? name : ""; }

void JCWorkerThread::_threadProc() {
    s_tls_curThread = this;
    _runLoop();
    s_tls_curThread = nullptr;
}

void JCWorkerThread::_runLoop() { _defRunLoop(); }

void JCWorkerThread::_defRunLoop() {
    emit(std::make_shared<JCEventBase>(EVENT_THREAD_START));
    while (!m_bStop) {
        if (m_bHasLoopFunc) {
            runQueue();
            // A false result ends the thread with its exit event although m_bStop is still unset.
            if (!callLoopFunc()) break;
        } else {
            std::function<void()> fn;
            // When WaitData brings no closure, the loop goes round to test m_bStop again.
            if (m_ThreadTasks.WaitData(&fn)) fn();
        }
    }
    emit(std::make_shared<JCEventBase>(EVENT_THREAD_EXIT));
}

}  // namespace omsa
