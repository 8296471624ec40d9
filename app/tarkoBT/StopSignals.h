#pragma once
// SIGINT and SIGTERM stop tarkoBT the clean way. Both are blocked in every thread (the
// mask is inherited by the threads started later) and a watcher thread takes them from
// a signalfd: the first one calls the stop handler there; after it the two signals
// have their default effect again, so a second one ends the process at once.
#include <atomic>
#include <functional>
#include <thread>

class StopSignals {
public:
    // Blocks SIGINT and SIGTERM in the calling thread. Called first thing in main,
    // before any other thread exists.
    static void blockInThisThread();

    // Starts the watcher; onStop runs on the watcher thread with the signal's number.
    explicit StopSignals(std::function<void(int signal)> onStop);
    // Ends the watcher.
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The signal that came, 0 while none has.
    int received() const { return m_nReceived.load(); }

private:
    void watch();

    std::function<void(int)> m_fnOnStop;
    std::atomic<int> m_nReceived{0};
    int m_nSignalFd = -1;
    int m_vEndPipe[2] = {-1, -1};  // closing the write end ends the watcher
    std::thread m_kThread;
};
