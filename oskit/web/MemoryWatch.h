#pragma once
// Bounds the memory of the web engine's WebKit processes (its network process, its web
// processes) from outside them: a thread of the program's own ("WebMemoryWatch") looks
// at each of them every kPollSeconds and kills (SIGKILL) the one whose memory is past
// the limit. WebKit's own bound is checked inside the process, on its main loop, which
// a process busy taking in a stream never frees (a page grew to gigabytes past it); the
// engine's thread is no place for it either: its loop may wait on WebKit's calls and
// copies pages' pixels, and a check behind them would come late. This thread does
// nothing else, takes no lock the engine holds, and reads only /proc.
//
// The processes are found as the engine's reaper finds them, by the mark in their
// environment (ProcessReaper.h); their memory is what they hold of their own (resident
// anonymous and shared memory, and what is swapped out). A web process ended so is
// reported by WebKit as one that crashed: its page asks takeEnded() and says that it
// took too much memory instead. The network process's end is said by a line of its own
// ("web view: the engine's network process took too much memory"); WebKit starts
// another, and the loads it carried fail as at any end of it.
#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace oskit::web {

class MemoryWatch {
public:
    static constexpr double kPollSeconds = 0.1;

    // Starts the thread: the processes that carry mark ("NAME=VALUE") may each take
    // limitMB megabytes.
    MemoryWatch(std::string mark, unsigned limitMB);
    // Stops the thread and waits for it.
    ~MemoryWatch();
    MemoryWatch(const MemoryWatch&) = delete;
    MemoryWatch& operator=(const MemoryWatch&) = delete;

    // Whether a web process was ended for its memory whose end was not yet taken; takes
    // it. Any thread.
    bool takeEnded();

private:
    void run();

    const std::string m_sMark;
    const unsigned long m_nLimitKB;
    // Web processes ended for their memory whose end no page has taken.
    std::atomic<unsigned> m_nEnded{0};
    std::mutex m_kLock;
    std::condition_variable m_kWake;
    bool m_bStop = false;  // guarded by m_kLock
    std::thread m_kThread;
};

}  // namespace oskit::web
