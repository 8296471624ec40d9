#include "common/JCDataThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>

namespace OMSA_UNITY_ID {

using omsa::JCDataThread;

// Two items a round, the next round sent as soon as the last item ran: the sends race
// with the taking of the item before. A data count that a taker sets after leaving the
// queue lock can land after the sender's, and say "empty" with an item queued; the
// thread then sleeps on that item and this test never ends. The race needs the taker to
// be held up between the two steps, so the test runs many rounds.
TEST(JCDataThread, AnItemSentWhileTheLastIsTakenIsNeverSleptOn) {
    constexpr int kRounds = 30000;
    JCDataThread<int> thread;
    std::mutex lock;
    std::condition_variable changed;
    int ran = 0;
    std::atomic<bool> done{false};
    thread.Start([&] {
        int item = 0;
        while (!done.load()) {
            if (!thread.WaitData(&item)) continue;
            {
                std::lock_guard<std::mutex> hold(lock);
                ran = item;
            }
            changed.notify_one();
        }
    });
    for (int round = 1; round <= kRounds; ++round) {
        thread.SendData(2 * round - 1);
        thread.SendData(2 * round);
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [&] { return ran == 2 * round; });
    }
    done = true;
    EXPECT_TRUE(thread.Stop());
    EXPECT_EQ(thread.queueSize(), 0u);
}

// A stop leaves the items its thread had not taken in the queue; the next start takes
// them without waiting for another to be sent.
TEST(JCDataThread, ItemsLeftAtAStopAreTakenByTheNextStart) {
    JCDataThread<int> thread;
    std::promise<void> tookFirst;
    std::promise<void> mayEnd;
    thread.Start([&] {
        int item = 0;
        EXPECT_TRUE(thread.WaitData(&item));
        EXPECT_EQ(item, 1);
        tookFirst.set_value();
        mayEnd.get_future().wait();
    });
    thread.SendData(1);
    tookFirst.get_future().wait();
    thread.SendData(2);
    mayEnd.set_value();
    ASSERT_TRUE(thread.Stop());
    ASSERT_EQ(thread.queueSize(), 1u);

    std::promise<int> second;
    thread.Start([&] {
        int item = 0;
        second.set_value(thread.WaitData(&item) ? item : -1);
    });
    EXPECT_EQ(second.get_future().get(), 2);
    EXPECT_TRUE(thread.Stop());
}

}  // namespace OMSA_UNITY_ID
