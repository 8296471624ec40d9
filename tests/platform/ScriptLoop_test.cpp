// The script thread's run loop through the bridge: recording, posting, the stop flag.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <thread>
#include <vector>

#include "HostFixture.h"
#include "oskit/Clock.h"
#include "platform/CToObjectC.h"
#include "support/GiveUp.h"

namespace OMSA_UNITY_ID {

TEST_F(HostTest, ScriptLoopRunsPostsInOrderAndEndsAtTheTickAfterTheStopFlag) {
    std::vector<int> ran;
    std::atomic<bool> wrongThread{false}, skippedRan{false};
    std::thread::id scriptThread;
    std::latch recorded(1), posted(1);
    auto token = std::make_shared<int>(0);

    std::thread script([&] {
        scriptThread = std::this_thread::get_id();
        CToObjectCInitJSLoop();  // thread start: from here on posts are kept
        recorded.count_down();
        posted.wait();           // the start scripts would run here
        CToObjectCRunJSLoop();   // returns only when the stop flag ended the loop
    });
    recorded.wait();
    for (int i = 0; i < 5; ++i) {
        CToObjectCPostFunc([&, i] {
            if (std::this_thread::get_id() != scriptThread) wrongThread = true;
            ran.push_back(i);
        });
    }
    CToObjectCPostFunc([] { CToObjectCRunStopJSLoop(); });
    CToObjectCPostFunc([&skippedRan, token] { skippedRan = true; });  // comes due after the flag
    m_host->m_pOmsaAlert->alert("shown");
    m_host->m_pOmsaAlert->alert("waiting");
    posted.count_down();
    script.join();

    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(wrongThread.load());
    EXPECT_FALSE(skippedRan.load());
    EXPECT_EQ(token.use_count(), 1);  // the skipped closure is gone with its timer
    EXPECT_TRUE(m_host->m_bStopEngine.load());
    EXPECT_EQ(m_host->m_pNSTimer, nullptr);

    // The loop has ended: later posts are dropped and destroyed at once.
    CToObjectCPostFunc([token] {});
    EXPECT_EQ(token.use_count(), 1);

    // The stopped loop asked the main thread to reset the host: the alert queue empties.
    EXPECT_EQ(m_host->m_pOmsaAlert->waitingCount(), 1u);
    drainMain();
    EXPECT_EQ(m_host->m_pOmsaAlert->waitingCount(), 0u);
}

TEST_F(HostTest, PostsWithoutARecordedScriptLoopAreDroppedAndDestroyed) {
    auto token = std::make_shared<int>(0);
    bool ran = false;
    CToObjectCPostFunc([&ran, token] { ran = true; });
    EXPECT_EQ(token.use_count(), 1);
    EXPECT_FALSE(ran);
}

TEST_F(HostTest, ANewScriptThreadClearsTheStopFlagAndTakesOverThePosts) {
    // Two generations of the script thread, as a reload makes them.
    for (int generation = 0; generation < 2; ++generation) {
        std::atomic<int> ran{0};
        std::latch recorded(1), posted(1);
        std::thread script([&] {
            CToObjectCInitJSLoop();
            recorded.count_down();
            posted.wait();
            CToObjectCRunJSLoop();
        });
        recorded.wait();
        CToObjectCPostFunc([&] { ++ran; });
        CToObjectCPostFunc([] { CToObjectCRunStopJSLoop(); });
        posted.count_down();
        script.join();
        EXPECT_EQ(ran.load(), 1) << "generation " << generation;
    }
}

// The stop's tick comes at once: the script loop ends without its frame timer, here on a
// clock held still, where that timer never comes due.
TEST_F(HostTest, AStopEndsTheScriptLoopWithoutWaitingForItsFrameTimer) {
    std::latch running(1);
    std::promise<void> ended;
    std::thread script([&] {
        auto clock = std::make_shared<oskit::ShiftedClock>();
        std::shared_ptr<oskit::RunLoop> loop = oskit::RunLoop::current(clock);
        clock->setHeld(true);
        CToObjectCInitJSLoop();
        loop->post([&running] { running.count_down(); });
        CToObjectCRunJSLoop();
        ended.set_value();
    });
    running.wait();
    CToObjectCRunStopJSLoop();
    const bool endedByTheStop = ended.get_future().wait_for(omsa_test::kGiveUp) == std::future_status::ready;
    if (!endedByTheStop) m_host->jsRunLoop()->stop();
    script.join();
    EXPECT_TRUE(endedByTheStop);
    EXPECT_EQ(m_host->m_pNSTimer, nullptr);
}

// The start scripts run beside the rest of the launch: a failure that comes before the
// program has set its handler reaches the first handler set after it, once; later
// failures reach the handler of their time.
TEST_F(HostTest, AStartScriptFailureBeforeTheHandlerReachesTheHandlerSetAfterIt) {
    int calls = 0;
    m_host->startScriptFailed();
    m_host->setOnStartScriptFailed([&calls] { calls += 1; });
    m_host->setOnStartScriptFailed([&calls] { calls += 10; });
    m_host->startScriptFailed();
    drainMain();
    EXPECT_EQ(calls, 11);
}

}  // namespace OMSA_UNITY_ID
