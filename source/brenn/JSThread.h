#pragma once
// The script thread "JavaScript Main". It owns the script context of one generation:
// the thread creates a JavaScriptCore global context, makes it the thread's current
// context, emits its start event, turns itself into the platform's script run loop (a
// 0.016 s frame timer, posted closures as one-shot timers) until the host's stop flag
// ends it, emits its exit event and releases the context. Closures posted to it go to
// that run loop.
#include <atomic>
#include <functional>

#include "common/JCWorkerThread.h"

namespace omsa {

class JSThread : public JCWorkerThread {
public:
    // Not started, named "JavaScript Main".
    JSThread();
    ~JSThread() override = default;

    // Stops and joins the thread. Call it from another thread, and only after the
    // host's stop flag was raised: the thread leaves its run loop only then.
    void stop() override;
    // Schedules fn on the script run loop; dropped while the thread is stopped, before
    // its run loop exists and once that loop has ended.
    void post(const std::function<void()>& fn) override;

    // The frame update, called by the host's frame tick; an empty loop function throws
    // std::bad_function_call.
    using JCWorkerThread::callLoopFunc;

    void initialize(int) {}
    void uninitialize() {}

    // How often, in seconds of script time, a running script is checked for an end.
    static constexpr double kEndCheckSeconds = 0.25;
    // With end set, the script running on the thread, and any it runs after, is ended
    // within kEndCheckSeconds of its time as if by an exception no script can catch: a
    // script that never returns cannot hold a stop. The first one ended is named in a
    // log line. Any thread may set it; set it before the stop, clear it before a start.
    void setEndScripts(bool end) { m_bEndScripts.store(end); }
    bool endsScripts() const { return m_bEndScripts.load(); }

protected:
    void _defRunLoop() override;
    void _runLoop() override;

private:
    std::atomic<bool> m_bEndScripts{false};
};

}  // namespace omsa
