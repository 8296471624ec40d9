/*
 * Runs the run loop through its timers, posted closures, stopping, thread binding and time jumps.
 * The tests of order and timing mostly use a virtual clock, so a run over many milliseconds takes
 * no real waiting and gives exact times; the thread tests use a loop on the default clock and
 * latches to fix the order of events. A run is ended by a stop from a closure, a timer or another
 * thread, and since a stopped loop is finished for good, each test makes its own loop. The
 * closures write to locals of the test, which are checked once run() has returned or its thread
 * has been joined.
 */
#include "oskit/RunLoop.h"

#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "oskit/VirtualClock.h"

namespace OMSA_UNITY_ID {

using namespace std::chrono_literals;
using oskit::Clock;
using oskit::RunLoop;
using oskit::Timer;
using oskit::test::VirtualClock;

// Pairs a loop with the virtual clock it reads. The clock is declared first because members are
// initialised in declaration order and the loop's initialiser uses it. ms() gives the clock's time
// in whole milliseconds, which starts at 0 here: a 16 ms timer added at once first fires at 16.
struct VirtualLoop {
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    std::shared_ptr<RunLoop> loop = RunLoop::create(clock);
    long long ms() const { return std::chrono::duration_cast<std::chrono::milliseconds>(clock->now().time_since_epoch()).count(); }
};

TEST(RunLoop, RepeatingTimerTicksOnItsGridAndSkipsMissedTicks) {
    // Each row: how long the tick callback takes (per tick number), expected tick times.
    struct Case {
        std::string name;
        // Needs at least as many entries as ticksAt, since the callback reads entry at.size() - 1
        // on each tick, the last one included.
        std::vector<int> busyMs;
        // Ticks stay on multiples of 16. With one slow tick, the callback at 32 takes 50 and ends
        // at 82; 48, 64 and 80 have gone by, so the next tick comes at 96 and the missed ones are
        // not made up. A callback that ends exactly on a grid point does not lose it: 16 + 16 = 32
        // still ticks at 32.
        std::vector<long long> ticksAt;
    } cases[] = {
        {"idle", {0, 0, 0, 0, 0}, {16, 32, 48, 64, 80}},
        {"one slow tick", {0, 50, 0, 0}, {16, 32, 96, 112}},
        {"busy up to the next tick", {16, 0, 0}, {16, 32, 48}},
        {"every tick slow", {20, 20, 20}, {16, 48, 80}},
    };
    for (const auto& c : cases) {
        VirtualLoop v;
        std::vector<long long> at;
        v.loop->addTimer(16ms, true, [&](Timer&) {
            at.push_back(v.ms());
            // Moving the clock inside the callback plays the part of slow work. The time is
            // recorded before this, so the list holds when each tick began, not when it ended.
            v.clock->advance(std::chrono::milliseconds(c.busyMs[at.size() - 1]));
            if (at.size() == c.ticksAt.size()) v.loop->stop();
        });
        v.loop->run();
        EXPECT_EQ(at, c.ticksAt) << c.name;
    }
}

TEST(RunLoop, PostedClosuresRunBetweenTicksInPostingOrder) {
    VirtualLoop v;
    std::vector<std::string> log;
    v.loop->post([&] { log.push_back("before run"); });
    int ticks = 0;
    v.loop->addTimer(16ms, true, [&](Timer&) {
        log.push_back("tick" + std::to_string(++ticks));
        if (ticks == 1) {
            // The name is captured by value because the closures run after this callback has
            // returned and the loop variable has gone; log outlives the run, so a reference is
            // enough.
            for (const char* name : {"a", "b", "c"}) v.loop->post([&log, name] { log.push_back(name); });
        }
        if (ticks == 2) v.loop->stop();
    });
    v.loop->run();
    // The three closures are posted at 16 and the next tick is due at 32, so they must all run in
    // between. The closure posted before run() was kept until the loop started.
    EXPECT_EQ(log, (std::vector<std::string>{"before run", "tick1", "a", "b", "c", "tick2"}));
}

TEST(RunLoop, OneShotTimersFireOnceInTimeOrder) {
    VirtualLoop v;
    std::vector<std::string> log;
    // The timers are added as 30, 10, 50, so a loop that fired them in the order of adding would
    // fail the check on the log.
    v.loop->addTimer(30ms, false, [&](Timer&) { log.push_back("30:" + std::to_string(v.ms())); });
    v.loop->addTimer(10ms, false, [&](Timer&) { log.push_back("10:" + std::to_string(v.ms())); });
    v.loop->addTimer(50ms, false, [&](Timer&) { v.loop->stop(); });
    v.loop->run();
    EXPECT_EQ(log, (std::vector<std::string>{"10:10", "30:30"}));
    // The stopping timer is a one-shot too, so after it fires at 50 the schedule is empty.
    EXPECT_EQ(v.loop->pendingCount(), 0u);
}

TEST(RunLoop, ClosuresAfterStopAreDroppedAndDestroyed) {
    VirtualLoop v;
    // Each closure that captures the token holds one more reference, so use_count() shows whether
    // the loop still keeps a closure alive: 2 while it is queued, 1 once it is destroyed.
    auto token = std::make_shared<int>(0);
    bool ranQueued = false;
    // Queued behind the stopping closure: never runs, destroyed when run() ends.
    v.loop->post([&] { v.loop->stop(); });
    v.loop->post([&ranQueued, token] { ranQueued = true; });
    EXPECT_EQ(token.use_count(), 2);
    v.loop->run();
    EXPECT_FALSE(ranQueued);
    EXPECT_EQ(token.use_count(), 1);

    // Posted after the stop: refused and destroyed on the spot.
    EXPECT_FALSE(v.loop->post([token] {}));
    EXPECT_EQ(token.use_count(), 1);
    // A stopped loop hands back no timer. The count of 1 below shows that the callback was not
    // kept either.
    EXPECT_EQ(v.loop->addTimer(1ms, true, [token](Timer&) {}), nullptr);
    EXPECT_EQ(token.use_count(), 1);
    // A stopped loop does not run again.
    v.loop->run();
}

TEST(RunLoop, InvalidatedTimerNeverFiresAgainAndReleasesItsCallback) {
    VirtualLoop v;
    auto token = std::make_shared<int>(0);
    int selfInvalidating = 0, other = 0;
    // Due at 5, 10 and 15. The other timer is due at 4, 8 and 12, and its third tick falls between
    // 10 and 15, so this one gets exactly two ticks.
    std::shared_ptr<Timer> otherTimer = v.loop->addTimer(5ms, true, [&other, token](Timer&) { ++other; });
    v.loop->addTimer(4ms, true, [&](Timer& t) {
        if (++selfInvalidating == 3) {
            // A timer may be invalidated from inside its own callback; the rest of the callback
            // still runs.
            t.invalidate();
            otherTimer->invalidate();
            otherTimer.reset();  // the schedule no longer holds it: the callback goes now
            EXPECT_EQ(token.use_count(), 1);
            // Added at 12, so the loop goes on to 112. Either repeating timer, if it were still
            // scheduled, would fire many times before then and spoil the counts below.
            v.loop->addTimer(100ms, false, [&](Timer&) { v.loop->stop(); });
        }
    });
    v.loop->run();
    EXPECT_EQ(selfInvalidating, 3);
    EXPECT_EQ(other, 2);  // at 5 and 10; the invalidation came at 12
}

TEST(RunLoop, PostsFromManyThreadsKeepEachPostersOrder) {
    auto loop = RunLoop::create();
    constexpr int kThreads = 4, kPosts = 200;
    // Needs no lock: the lists are written by closures on the runner's thread alone and read here
    // after that thread has been joined.
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<bool> wrongThread{false};
    std::latch allPosted(kThreads);
    std::thread runner([&] { loop->run(); });
    std::vector<std::thread> posters;
    for (int p = 0; p < kThreads; ++p) {
        // p is copied because the loop variable changes while the threads start. The posters start
        // after runner has been constructed, so a closure that reads runner's id finds it set.
        posters.emplace_back([&, p] {
            for (int i = 0; i < kPosts; ++i) {
                loop->post([&, p, i] {
                    if (std::this_thread::get_id() != runner.get_id()) wrongThread = true;
                    seen[p].push_back(i);
                });
            }
            allPosted.count_down();
        });
    }
    // Closures queued behind a stop are dropped, so the stop may be posted only when all 4 x 200 =
    // 800 closures are in the queue.
    allPosted.wait();
    loop->post([&] { loop->stop(); });
    runner.join();
    for (auto& t : posters) t.join();
    EXPECT_FALSE(wrongThread.load());
    // Order is promised within one poster only; closures of different posters may interleave in
    // any way, hence one list for each.
    for (int p = 0; p < kThreads; ++p) {
        ASSERT_EQ(seen[p].size(), static_cast<size_t>(kPosts));
        for (int i = 0; i < kPosts; ++i) EXPECT_EQ(seen[p][i], i);
    }
}

TEST(RunLoop, StopFromAnotherThreadWakesAnIdleLoop) {
    auto loop = RunLoop::create();
    std::latch running(1);
    std::thread runner([&] {
        // The latch is released from inside run(), so the stop below cannot come before the loop
        // has started. Nothing else is queued, and the loop has to be woken from its wait for
        // join() to return.
        loop->post([&] { running.count_down(); });
        loop->run();
    });
    running.wait();
    loop->stop();
    runner.join();
    EXPECT_TRUE(loop->isStopped());
}

TEST(RunLoop, ThreadLoopTakesPostsFromThreadStartAndStopsAtThreadExit) {
    // Written by the thread before it counts created down and read here after the wait, so the
    // latch orders the two. Holding the pointer here also keeps the loop usable for the checks
    // after the thread has ended.
    std::shared_ptr<RunLoop> loop;
    std::latch created(1), posted(1);
    std::vector<int> ran;
    std::thread th([&] {
        loop = RunLoop::current();
        EXPECT_EQ(RunLoop::current(), loop);
        created.count_down();
        posted.wait();  // posts arrive before the thread runs its loop: they wait for it
        // Posted behind the two closures of the test thread, so both run before the stop takes
        // effect.
        loop->post([&] { loop->stop(); });
        loop->run();
    });
    created.wait();
    loop->post([&] { ran.push_back(1); });
    loop->post([&] { ran.push_back(2); });
    posted.count_down();
    th.join();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_TRUE(loop->isStopped());
    EXPECT_FALSE(loop->post([] {}));
}

TEST(RunLoop, MainLoopIsWhatTheProgramNamed) {
    // The main loop is shared by the whole program, so the earlier one is put back at the end.
    auto previous = RunLoop::main();
    auto loop = RunLoop::create();
    RunLoop::setMain(loop);
    EXPECT_EQ(RunLoop::main(), loop);
    RunLoop::setMain(previous);
}

TEST(RunLoop, KnowsWhetherTheCallingThreadIsTheOneRunningIt) {
    auto loop = RunLoop::create();
    EXPECT_FALSE(loop->isRunningOnThisThread()) << "nobody runs it yet";
    bool inside = false;
    // Both flags start with the opposite of the expected value, so a closure that never ran would
    // fail the test. The inner thread is joined before the closure goes on, so its answer is
    // written by the time run() returns.
    bool fromElsewhere = true;
    loop->post([&] {
        inside = loop->isRunningOnThisThread();
        std::thread([&] { fromElsewhere = loop->isRunningOnThisThread(); }).join();
        loop->stop();
    });
    loop->run();
    EXPECT_TRUE(inside);
    EXPECT_FALSE(fromElsewhere);
    EXPECT_FALSE(loop->isRunningOnThisThread()) << "run() has returned";
}

TEST(RunLoop, AdvanceFiresEveryDueTimerAtItsOwnTimeInOrder) {
    auto clock = std::make_shared<oskit::test::VirtualClock>();
    auto loop = oskit::RunLoop::create(clock);
    const auto start = clock->now();
    std::vector<std::string> fired;
    int ticks = 0;
    auto every2s = loop->addTimer(2s, true, [&](oskit::Timer&) {
        ++ticks;
        if (ticks == 2) fired.push_back("tick2@" + std::to_string((clock->now() - start) / 1ms));
    });
    loop->addTimer(3s, false, [&](oskit::Timer&) {
        fired.push_back("once@" + std::to_string((clock->now() - start) / 1ms));
    });
    int frames = 0;
    auto display = loop->addTimer(16ms, true, [&](oskit::Timer&) { ++frames; });
    // Takes the timer out of what advance() replays. Without it, 60 s at 16 ms would mean 3750
    // ticks.
    display->setSkippedByAdvance(true);

    // advance() fires the due timers itself, with no run() around it, and sets the clock to each
    // timer's own time first: the callbacks read 3000 and 4000, not 60000. The end is included, so
    // the 2 s timer ticks at 2, 4, up to 60, which makes 30.
    ASSERT_TRUE(loop->advance(60s));
    EXPECT_EQ(ticks, 30);
    EXPECT_EQ(fired, (std::vector<std::string>{"once@3000", "tick2@4000"}));
    EXPECT_EQ(frames, 0) << "the display refresh is not replayed";
    EXPECT_EQ(clock->now() - start, 60s);
    every2s->invalidate();
    display->invalidate();
}

TEST(RunLoop, AdvanceNeedsAClockThatCanJump) {
    auto loop = oskit::RunLoop::create();  // the steady clock
    bool fired = false;
    loop->addTimer(1s, false, [&](oskit::Timer&) { fired = true; });
    // With the steady clock, advance() reports failure and fires nothing, even though the timer
    // lies within the requested span.
    EXPECT_FALSE(loop->advance(2s));
    EXPECT_FALSE(fired);
    auto shifted = std::make_shared<oskit::ShiftedClock>();
    auto jumping = oskit::RunLoop::create(shifted);
    const auto before = shifted->now();
    jumping->addTimer(10s, false, [&](oskit::Timer&) { fired = true; });
    EXPECT_TRUE(jumping->advance(10s));
    EXPECT_TRUE(fired);
    // At least 10 s and not exactly, because this clock also goes on with real time between the
    // two readings.
    EXPECT_GE(shifted->now() - before, 10s);
}

TEST(RunLoop, HeldClockCountsOnlyWhatAdvanceLetsPassWhileTheDisplayRefreshGoesOn) {
    auto clock = std::make_shared<oskit::ShiftedClock>();
    auto loop = RunLoop::create(clock);
    // While the clock is held, real time no longer moves it; only advance() does.
    ASSERT_TRUE(clock->setHeld(true));
    const auto start = clock->now();
    int countedTicks = 0;
    auto countDown = loop->addTimer(1ms, true, [&](Timer&) { ++countedTicks; });
    int frames = 0;
    // Starts at -1 so that a zero below proves the fifth frame was reached.
    int ticksBeforeAdvance = -1;
    auto display = loop->addTimer(1ms, true, [&](Timer&) {
        if (++frames < 5) return;
        // Five frames took at least five milliseconds of real time: none of it counted.
        ticksBeforeAdvance = countedTicks;
        // Called from within a callback of the running loop. The 1 ms timer ticks ten times inside
        // this call, while the display timer, being skipped, does not re-enter this callback.
        ASSERT_TRUE(loop->advance(10ms));
        loop->stop();
    });
    display->setSkippedByAdvance(true);
    loop->run();
    EXPECT_EQ(ticksBeforeAdvance, 0);
    EXPECT_EQ(countedTicks, 10);
    EXPECT_EQ(clock->now(), start + 10ms);

    // Let go, the clock runs on from where it stood.
    const auto before = Clock::steady()->now();
    ASSERT_TRUE(clock->setHeld(false));
    const auto after = clock->now();
    const auto elapsed = Clock::steady()->now() - before;
    EXPECT_GE(after, start + 10ms);
    EXPECT_LE(after - (start + 10ms), elapsed) << "the time it was held is not counted";
    countDown->invalidate();
    display->invalidate();
}

}  // namespace OMSA_UNITY_ID
