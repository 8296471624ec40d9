// Run loops and timers (stand in for NSRunLoop, NSTimer, performSelectorOnMainThread);
// what they do and cannot do is said in RunLoop.h.
#include "oskit/RunLoop.h"

#include <algorithm>

namespace oskit {

namespace {

// Owns the calling thread's loop and stops it when the thread exits.
struct ThreadLoop {
    std::shared_ptr<RunLoop> loop;
    ~ThreadLoop() {
        if (loop) loop->stop();
    }
};
thread_local ThreadLoop t_threadLoop;

std::mutex g_mainLock;
std::shared_ptr<RunLoop> g_mainLoop;  // guarded by g_mainLock

}  // namespace

void Timer::invalidate() {
    m_bValid.store(false);
    if (auto loop = m_pLoop.lock()) loop->remove(*this);
}

std::shared_ptr<RunLoop> RunLoop::create(std::shared_ptr<Clock> clock) {
    return std::shared_ptr<RunLoop>(new RunLoop(clock ? std::move(clock) : Clock::steady()));
}

RunLoop::~RunLoop() {
    // Callbacks are destroyed outside the lock: they may hold anything, even this loop's
    // last post handle.
    std::map<Key, std::shared_ptr<Timer>> rest;
    {
        std::lock_guard<std::mutex> lock(m_kLock);
        rest.swap(m_vSchedule);
    }
}

std::shared_ptr<RunLoop> RunLoop::current() { return current(nullptr); }

std::shared_ptr<RunLoop> RunLoop::current(std::shared_ptr<Clock> clock) {
    if (!t_threadLoop.loop) t_threadLoop.loop = create(std::move(clock));
    return t_threadLoop.loop;
}

std::shared_ptr<RunLoop> RunLoop::main() {
    std::lock_guard<std::mutex> lock(g_mainLock);
    return g_mainLoop;
}

void RunLoop::setMain(std::shared_ptr<RunLoop> loop) {
    std::shared_ptr<RunLoop> old;
    {
        std::lock_guard<std::mutex> lock(g_mainLock);
        old = std::exchange(g_mainLoop, std::move(loop));
    }
}

void RunLoop::scheduleLocked(const std::shared_ptr<Timer>& t, Clock::time_point when) {
    t->m_tmFire = when;
    t->m_nSeq = m_nNextSeq++;
    t->m_bScheduled = true;
    m_vSchedule.emplace(Key{when, t->m_nSeq}, t);
    m_kWake.notify_all();
}

std::shared_ptr<Timer> RunLoop::addTimer(Clock::duration interval, bool repeats, Timer::Callback fn) {
    if (interval < Clock::duration::zero()) interval = Clock::duration::zero();
    // A repeating timer needs a positive step to move forward on its grid.
    if (repeats && interval == Clock::duration::zero()) interval = Clock::duration(1);
    std::shared_ptr<Timer> t(new Timer(weak_from_this(), interval, repeats, std::move(fn)));
    std::unique_lock<std::mutex> lock(m_kLock);
    if (m_bStop.load()) {
        lock.unlock();
        t->m_bValid.store(false);
        return nullptr;
    }
    scheduleLocked(t, m_pClock->now() + interval);
    return t;
}

bool RunLoop::post(std::function<void()> fn) {
    std::shared_ptr<Timer> t(new Timer(weak_from_this(), Clock::duration::zero(), false,
                                       [f = std::move(fn)](Timer&) {
                                           if (f) f();
                                       }));
    std::unique_lock<std::mutex> lock(m_kLock);
    if (m_bStop.load()) {
        lock.unlock();
        return false;  // `t` and the closure in it die here, on the posting thread
    }
    scheduleLocked(t, m_pClock->now());
    return true;
}

void RunLoop::remove(Timer& t) {
    std::shared_ptr<Timer> removed;  // may be the last owner: released after the lock
    {
        std::lock_guard<std::mutex> lock(m_kLock);
        if (!t.m_bScheduled) return;
        auto it = m_vSchedule.find(Key{t.m_tmFire, t.m_nSeq});
        if (it != m_vSchedule.end()) {
            removed = std::move(it->second);
            m_vSchedule.erase(it);
        }
        t.m_bScheduled = false;
    }
    m_kWake.notify_all();
}

size_t RunLoop::pendingCount() {
    std::lock_guard<std::mutex> lock(m_kLock);
    return m_vSchedule.size();
}

size_t RunLoop::dueCount() {
    std::lock_guard<std::mutex> lock(m_kLock);
    const Clock::time_point now = m_pClock->now();
    size_t n = 0;
    for (const auto& [key, timer] : m_vSchedule) {
        if (key.first > now) break;
        n += !timer->m_bSkippedByAdvance.load();
    }
    return n;
}

void RunLoop::stop() {
    {
        std::lock_guard<std::mutex> lock(m_kLock);
        m_bStop.store(true);
    }
    m_kWake.notify_all();
}

void RunLoop::fireFirstLocked(std::unique_lock<std::mutex>& lock,
                              std::map<Key, std::shared_ptr<Timer>>::iterator first, bool keepPlace) {
    const Clock::time_point due = first->first.first;
    std::shared_ptr<Timer> t = std::move(first->second);
    m_vSchedule.erase(first);
    t->m_bScheduled = false;
    lock.unlock();
    if (t->isValid()) t->m_fn(*t);
    lock.lock();
    if (keepPlace && t->m_bRepeats && t->isValid() && !m_bStop.load()) {
        scheduleLocked(t, due);
    } else if (t->m_bRepeats && t->isValid() && !m_bStop.load()) {
        // Next point on the timer's grid that is not in the past: ticks missed while
        // the callback or the thread was busy are skipped, not fired in a burst.
        const Clock::time_point now = m_pClock->now();
        Clock::time_point next = due + t->m_nInterval;
        if (next < now) next += ((now - next + t->m_nInterval - Clock::duration(1)) / t->m_nInterval) * t->m_nInterval;
        scheduleLocked(t, next);
    }
    if (!t->m_bRepeats || !t->isValid()) {
        // The loop's reference may be the last one; the callback dies on this thread,
        // outside the lock.
        lock.unlock();
        t.reset();
        lock.lock();
    }
}

bool RunLoop::advance(Clock::duration d) {
    const Clock::time_point target = m_pClock->now() + std::max(d, Clock::duration::zero());
    if (!m_pClock->jumpTo(m_pClock->now())) return false;
    std::unique_lock<std::mutex> lock(m_kLock);
    while (!m_bStop.load()) {
        auto first = std::find_if(m_vSchedule.begin(), m_vSchedule.end(),
                                  [](const auto& entry) { return !entry.second->m_bSkippedByAdvance.load(); });
        if (first == m_vSchedule.end() || first->first.first > target) break;
        // The clock stands at the timer's own time while it fires.
        m_pClock->jumpTo(first->first.first);
        fireFirstLocked(lock, first);
    }
    lock.unlock();
    m_pClock->jumpTo(target);
    return true;
}

bool RunLoop::fireOnRealTimeLocked(std::unique_lock<std::mutex>& lock) {
    const auto paced = [this] {
        return std::find_if(m_vSchedule.begin(), m_vSchedule.end(),
                            [](const auto& entry) { return entry.second->m_bSkippedByAdvance.load(); });
    };
    auto timer = paced();
    if (timer == m_vSchedule.end()) {
        m_tmRealDue = Clock::never();
        return false;
    }
    const std::shared_ptr<Clock> real = Clock::steady();
    if (m_tmRealDue == Clock::never()) m_tmRealDue = real->now() + timer->second->m_nInterval;
    if (real->now() < m_tmRealDue) {
        real->waitUntil(m_kWake, lock, m_tmRealDue);
        return true;  // the caller looks again: a post may have come meanwhile
    }
    m_tmRealDue = Clock::never();
    timer = paced();  // the schedule may have changed while the lock was let go
    // The held clock does not move, so a repeating timer keeps its place and is not
    // pushed into a future that the clock would take as long to reach once let go.
    if (timer != m_vSchedule.end()) fireFirstLocked(lock, timer, true);
    return true;
}

void RunLoop::run() {
    m_kRunner.store(std::this_thread::get_id());
    std::unique_lock<std::mutex> lock(m_kLock);
    while (!m_bStop.load()) {
        if (m_vSchedule.empty()) {
            m_pClock->waitUntil(m_kWake, lock, Clock::never());
            continue;
        }
        auto first = m_vSchedule.begin();
        const Clock::time_point due = first->first.first;
        if (due > m_pClock->now()) {
            if (m_pClock->isHeld() && fireOnRealTimeLocked(lock)) continue;
            m_pClock->waitUntil(m_kWake, lock, due);
            continue;
        }
        fireFirstLocked(lock, first);
    }
    std::map<Key, std::shared_ptr<Timer>> rest;
    rest.swap(m_vSchedule);
    for (auto& entry : rest) entry.second->m_bScheduled = false;
    lock.unlock();
    rest.clear();
    m_kRunner.store(std::thread::id());
}

}  // namespace oskit
