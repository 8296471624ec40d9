#pragma once
// Stands in for NSRunLoop, NSTimer and performSelectorOnMainThread. On Linux each
// thread may own one RunLoop: a list of timers ordered by fire time, run by the owning
// thread in run() until stop(). Repeating timers keep a fixed grid and skip the ticks
// they missed instead of firing them in a burst; posted closures are zero-delay one-shot
// timers, so they run between ticks in posting order. Any thread may post, add or
// invalidate timers and stop the loop. It has no input sources, modes or nested runs:
// timers and posts are all a run loop of this system ever carries.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "oskit/Clock.h"

namespace oskit {

class RunLoop;

// One timer of a run loop. The loop holds a scheduled timer; whoever keeps the handle
// may invalidate it from any thread, after which it never fires again.
class Timer {
public:
    using Callback = std::function<void(Timer&)>;

    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Stops the timer and takes it off its run loop. Safe from any thread, also from
    // inside its own callback; a fire that is running finishes.
    void invalidate();
    bool isValid() const { return m_bValid.load(); }
    bool repeats() const { return m_bRepeats; }
    // A timer that RunLoop::advance passes over (the display refresh): it goes on from
    // its next tick after the jump, as after a busy spell. While the loop's clock is
    // held it ticks on real time, one interval after the other.
    void setSkippedByAdvance(bool skipped) { m_bSkippedByAdvance.store(skipped); }
    Clock::duration interval() const { return m_nInterval; }

private:
    friend class RunLoop;
    Timer(std::weak_ptr<RunLoop> loop, Clock::duration interval, bool repeats, Callback fn)
        : m_pLoop(std::move(loop)), m_nInterval(interval), m_bRepeats(repeats), m_fn(std::move(fn)) {}

    const std::weak_ptr<RunLoop> m_pLoop;
    const Clock::duration m_nInterval;
    const bool m_bRepeats;
    const Callback m_fn;  // called only by the loop's thread
    std::atomic<bool> m_bValid{true};
    std::atomic<bool> m_bSkippedByAdvance{false};
    // Position in the loop's schedule; written under the loop's lock.
    Clock::time_point m_tmFire{};
    uint64_t m_nSeq = 0;
    bool m_bScheduled = false;
};

class RunLoop : public std::enable_shared_from_this<RunLoop> {
public:
    static std::shared_ptr<RunLoop> create(std::shared_ptr<Clock> clock = Clock::steady());
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // The calling thread's loop, created on the first call. It is stopped when the
    // thread exits, so closures posted to a finished thread are dropped.
    static std::shared_ptr<RunLoop> current();
    // The same; a loop made by this call runs on the given clock.
    static std::shared_ptr<RunLoop> current(std::shared_ptr<Clock> clock);
    // The main thread's loop, once the program has named it (null before).
    static std::shared_ptr<RunLoop> main();
    static void setMain(std::shared_ptr<RunLoop> loop);

    // Schedules a timer that first fires one interval from now. Null once the loop is
    // stopped (the callback is destroyed at once).
    std::shared_ptr<Timer> addTimer(Clock::duration interval, bool repeats, Timer::Callback fn);
    // Queues a closure to run on the loop's thread after the closures posted before it.
    // Once the loop is stopped the closure is destroyed at once and false is returned.
    bool post(std::function<void()> fn);

    // Runs due timers on the calling thread until stop(). Timers left at the end are
    // destroyed on this thread. Returns at once when the loop is already stopped.
    void run();
    // On the loop's thread (from a timer or a posted closure): moves the clock forward by
    // d, firing every timer due by then (but those skipped by advance) at its own time,
    // in order, a repeating one at each of its ticks. False, with nothing done, when the
    // loop's clock cannot jump.
    bool advance(Clock::duration d);
    // Ends run() after the timer that is firing, if any. Final: a stopped loop takes
    // no more timers or closures. Safe from any thread.
    void stop();
    bool isStopped() const { return m_bStop.load(); }
    // Whether the calling thread is the one in run() now.
    bool isRunningOnThisThread() const { return m_kRunner.load() == std::this_thread::get_id(); }

    Clock& clock() { return *m_pClock; }
    // Number of scheduled timers, posted closures included.
    size_t pendingCount();
    // Number of those due now (posted closures among them), not counting the timers that
    // advance passes over (the display refresh): the work the loop has yet to do before
    // its clock moves.
    size_t dueCount();

private:
    explicit RunLoop(std::shared_ptr<Clock> clock) : m_pClock(std::move(clock)) {}
    using Key = std::pair<Clock::time_point, uint64_t>;

    void scheduleLocked(const std::shared_ptr<Timer>& t, Clock::time_point when);
    void remove(Timer& t);
    // Takes the first timer off the schedule, runs it (outside the lock) and puts a
    // repeating one back on its grid; called with the lock held, returns with it held.
    // keepPlace: a repeating timer goes back to the time it was due (the clock is held).
    void fireFirstLocked(std::unique_lock<std::mutex>& lock, std::map<Key, std::shared_ptr<Timer>>::iterator first,
                         bool keepPlace = false);
    // With the clock held and nothing due: waits one interval of real time for the
    // first timer that advance passes over and fires it. False when there is none.
    bool fireOnRealTimeLocked(std::unique_lock<std::mutex>& lock);

    const std::shared_ptr<Clock> m_pClock;
    std::mutex m_kLock;
    std::condition_variable m_kWake;
    std::map<Key, std::shared_ptr<Timer>> m_vSchedule;  // guarded by m_kLock
    uint64_t m_nNextSeq = 0;                             // guarded by m_kLock
    // When the timer that fireOnRealTimeLocked waits for is due, on the steady clock;
    // none while it waits for none. Loop thread only.
    Clock::time_point m_tmRealDue = Clock::never();
    std::atomic<bool> m_bStop{false};
    std::atomic<std::thread::id> m_kRunner{};  // the thread in run(); none outside it

    friend class Timer;
};

}  // namespace oskit
