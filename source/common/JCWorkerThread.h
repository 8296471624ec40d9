#pragma once
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "common/JCDataThread.h"
#include "common/JCEventEmitter.h"

namespace omsa {

// A named thread that runs the closures posted to it in posting order, or, once given
// a loop function, calls that function in a loop and runs the posted closures between
// turns (runQueue). It emits event 0 when its thread starts and 1 when it ends.
class JCWorkerThread : public JCEventEmitter {
public:
    enum { EVENT_THREAD_START = 0, EVENT_THREAD_EXIT = 1 };

    explicit JCWorkerThread(bool startNow = false);
    ~JCWorkerThread() override;
    JCWorkerThread(const JCWorkerThread&) = delete;
    JCWorkerThread& operator=(const JCWorkerThread&) = delete;

    virtual void start();
    // Stops and joins the thread. Called from the worker's own thread it refuses with a
    // log line, since a thread cannot join itself.
    virtual void stop();
    // Queues a closure; dropped once the stop flag is set.
    virtual void post(const std::function<void()>& fn);

    // Marks the thread stopped without waking or joining it; true when already stopped.
    bool tryStop(int ms, bool (*pred)(int, void*), void* data);
    // Switches post() to the loop-function queue. After start() it prints a message and throws
    // JCLogicError, keeping the loop function it had.
    void setLoopFunc(const std::function<bool()>& fn);
    void runQueue();

    void setThreadName(const char* name);
    const std::string& getThreadName() const { return m_sName; }
    bool isStop() const { return m_bStop.load(); }
    bool isStarted() const { return m_bStarted.load(); }
    static JCWorkerThread* getCurThread() { return s_tls_curThread; }

protected:
    virtual void _defRunLoop();
    virtual void _runLoop();
    void _threadProc();
    bool hasLoopFunc() const { return m_bHasLoopFunc.load(); }
    // Calls the loop function once; an empty one throws std::bad_function_call.
    bool callLoopFunc() { return m_LoopFunc(); }

    static thread_local JCWorkerThread* s_tls_curThread;

private:
    std::function<bool()> m_LoopFunc;
    std::atomic<bool> m_bHasLoopFunc{false};
    std::vector<std::function<void()>> m_FuncQueue;
    std::mutex m_kFuncQueueLock;
    JCDataThread<std::function<void()>> m_ThreadTasks;
    std::atomic<bool> m_bStarted{false};
    std::string m_sName;
    const bool m_bStopOnDestroy = true;
    std::atomic<bool> m_bStop{false};
};

}  // namespace omsa
