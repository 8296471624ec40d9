/*
 * Exercises a counter that threads wait on: setDataNum changes the count, and the wait functions
 * block until data is there or gone. They return false when the condition was met or the deadline
 * passed, and true when notifyAllWait released them, a state that lasts until reset. Blocking
 * calls run in std::async, are probed with stillBlocked and are then ended by the change under
 * test.
 */
#include "common/JCWorkSemaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace OMSA_UNITY_ID {

using omsa::JCWorkSemaphore;

// A wait that has not finished within a short bound is taken as blocked.
bool stillBlocked(std::future<bool>& f) {
    // A slow machine can make a free wait look blocked, never the reverse, so the probe does not
    // fail by chance.
    return f.wait_for(std::chrono::milliseconds(50)) == std::future_status::timeout;
}

TEST(JCWorkSemaphore, HasDataReturnsAtOnceOrWhenDataArrives) {
    JCWorkSemaphore sem;
    sem.setDataNum(3);
    EXPECT_FALSE(sem.waitUntilHasData());

    sem.setDataNum(0);
    // The future of std::async joins its thread when destroyed, so the waiter must be let go
    // before the test ends or the test hangs.
    auto waiter = std::async(std::launch::async, [&] { return sem.waitUntilHasData(); });
    EXPECT_TRUE(stillBlocked(waiter));
    sem.setDataNum(1);
    EXPECT_FALSE(waiter.get());
}

TEST(JCWorkSemaphore, NoDataEndsOnZeroOrOnRelease) {
    JCWorkSemaphore sem;
    sem.setDataNum(1);
    auto waiter = std::async(std::launch::async, [&] { return sem.waitUntilNoData(); });
    EXPECT_TRUE(stillBlocked(waiter));
    sem.setDataNum(0);
    EXPECT_FALSE(waiter.get());

    sem.setDataNum(2);
    auto released = std::async(std::launch::async, [&] { return sem.waitUntilNoData(); });
    EXPECT_TRUE(stillBlocked(released));
    sem.notifyAllWait();
    EXPECT_TRUE(released.get());
}

TEST(JCWorkSemaphore, ReleaseHoldsUntilReset) {
    JCWorkSemaphore sem;
    sem.setDataNum(1);
    sem.notifyAllWait();
    // The release wins over the count: with data at 1 this would otherwise return false.
    EXPECT_TRUE(sem.waitUntilHasData());
    EXPECT_TRUE(sem.waitUntilNoData());

    sem.reset();
    EXPECT_EQ(sem.getDataNum(), 0);
    auto waiter = std::async(std::launch::async, [&] { return sem.waitUntilHasData(); });
    EXPECT_TRUE(stillBlocked(waiter));
    sem.setDataNum(1);
    EXPECT_FALSE(waiter.get());
}

TEST(JCWorkSemaphore, NegativeCountIsNoData) {
    JCWorkSemaphore sem;
    sem.setDataNum(-4);
    EXPECT_FALSE(sem.waitUntilNoData());
    auto waiter = std::async(std::launch::async, [&] { return sem.waitUntilHasData(); });
    EXPECT_TRUE(stillBlocked(waiter));
    sem.notifyAllWait();
    EXPECT_TRUE(waiter.get());
}

TEST(JCWorkSemaphore, HasDataOrEndsOnDataOrOnTheConditionOnceWoken) {
    JCWorkSemaphore sem;
    std::atomic<bool> done{false};
    auto waiter = std::async(std::launch::async, [&] { return sem.waitUntilHasDataOr([&] { return done.load(); }); });
    EXPECT_TRUE(stillBlocked(waiter));
    done = true;
    // Setting done wakes nobody by itself; wakeAll makes the waiter look at its condition again.
    sem.wakeAll();
    EXPECT_FALSE(waiter.get());
    EXPECT_EQ(sem.getDataNum(), 0);

    done = false;
    auto byData = std::async(std::launch::async, [&] { return sem.waitUntilHasDataOr([&] { return done.load(); }); });
    EXPECT_TRUE(stillBlocked(byData));
    sem.setDataNum(2);
    EXPECT_FALSE(byData.get());
}

TEST(JCWorkSemaphore, FrameHandOverPingPong) {
    // The script side hands over 200 frames; the render side consumes each before the next.
    JCWorkSemaphore sem;
    int produced = 0;
    int consumed = 0;
    std::thread render([&] {
        while (!sem.waitUntilHasData()) {
            ++consumed;
            EXPECT_EQ(consumed, produced);
            // Comes last in the turn, because from here on the producer may raise produced again.
            // This alternation is why both counters can be plain ints.
            sem.setDataNum(0);
        }
    });
    for (int i = 0; i < 200; ++i) {
        sem.waitUntilNoData();
        ++produced;
        sem.setDataNum(1);
    }
    // Without this wait the release could overtake the last frame and leave consumed at 199.
    sem.waitUntilNoData();
    sem.notifyAllWait();
    render.join();
    EXPECT_EQ(consumed, 200);
}

TEST(JCWorkSemaphore, BoundedWaitEndsAtTheDeadlineOrOnData) {
    JCWorkSemaphore sem;
    const auto soon = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
    EXPECT_FALSE(sem.waitUntilHasDataUntil(soon));
    EXPECT_GE(std::chrono::steady_clock::now(), soon);
    EXPECT_EQ(sem.getDataNum(), 0);

    const auto far = std::chrono::steady_clock::now() + std::chrono::hours(1);
    auto waiter = std::async(std::launch::async, [&] { return sem.waitUntilHasDataUntil(far); });
    EXPECT_TRUE(stillBlocked(waiter));
    sem.setDataNum(2);
    EXPECT_FALSE(waiter.get());

    sem.setDataNum(0);
    // No probe is needed: the release holds, so the result is true whether the wait starts before
    // or after it.
    auto released = std::async(std::launch::async, [&] { return sem.waitUntilHasDataUntil(far); });
    sem.notifyAllWait();
    EXPECT_TRUE(released.get());
}

}  // namespace OMSA_UNITY_ID
