/*
 * Drives JCWorkerThread, which runs posted closures in order on its own thread, and
 * JCThreadCmdMgr, which forwards closures to a registered thread. The tests post work, use drain
 * as a barrier, and then check what the closures have written to local variables. Since closures
 * capture those locals by reference, a worker must be drained or stopped before they go out of
 * scope.
 */
#include "common/JCWorkerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>
#include <mutex>
#include <vector>

#include "common/JCLogicError.h"
#include "common/JCThreadCmdMgr.h"
#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

using omsa::JCEventBase;
using omsa::JCThreadCmdMgr;
using omsa::JCWorkerThread;

// Runs a closure on the worker and waits until it has run: everything posted before
// it has run too.
void drain(JCWorkerThread& t) {
    // The promise lives on this stack, and f.get() keeps the frame until the closure has run. On a
    // stopped worker the closure would be dropped and get() would wait forever.
    std::promise<void> p;
    auto f = p.get_future();
    t.post([&p] { p.set_value(); });
    f.get();
}

TEST(JCWorkerThread, PostsBeforeStartRunAfterStartInPostingOrder) {
    JCWorkerThread t;
    // Needs no lock: the worker alone writes it, and drain orders those writes before the read
    // below.
    std::vector<int> order;
    for (int i = 0; i < 10; ++i) t.post([&order, i] { order.push_back(i); });
    t.start();
    drain(t);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    t.stop();
}

TEST(JCWorkerThread, PostAfterStopIsDropped) {
    // The true starts the thread in the constructor, so drain works without a start() call.
    JCWorkerThread t(true);
    std::atomic<int> runs{0};
    t.post([&] { ++runs; });
    drain(t);
    t.stop();
    EXPECT_TRUE(t.isStop());
    EXPECT_FALSE(t.isStarted());
    // Dropped for good: the later start does not bring it back, and the count stays at 1.
    t.post([&] { ++runs; });
    t.start();
    drain(t);
    EXPECT_EQ(runs.load(), 1);
    t.stop();
}

TEST(JCWorkerThread, StartAndExitEventsComeFromTheWorkerThread) {
    JCWorkerThread t;
    std::promise<JCWorkerThread*> started;
    std::promise<void> exited;
    // getCurThread gives the worker when called on the worker's own thread; on the test thread it
    // is null, as checked at the end.
    t.on(JCWorkerThread::EVENT_THREAD_START, [&](auto) { started.set_value(JCWorkerThread::getCurThread()); });
    t.once(JCWorkerThread::EVENT_THREAD_EXIT, [&](auto) { exited.set_value(); });
    t.start();
    EXPECT_EQ(started.get_future().get(), &t);
    t.stop();
    exited.get_future().get();
    EXPECT_EQ(JCWorkerThread::getCurThread(), nullptr);
}

TEST(JCWorkerThread, LoopFunctionModeRunsQueuedClosuresBetweenTurns) {
    JCWorkerThread t;
    std::atomic<int> turns{0};
    std::vector<int> ran;
    std::promise<void> done;
    // The loop function and the queued closures take turns on the worker, so ran needs no lock;
    // the test thread reads it after stop has joined. The third closure makes the size 3, and the
    // next turn ends the loop.
    t.setLoopFunc([&] {
        ++turns;
        if (ran.size() == 3) {
            done.set_value();
            return false;  // leaving the loop ends the thread
        }
        return true;
    });
    for (int i = 0; i < 3; ++i) t.post([&ran, i] { ran.push_back(i); });
    t.start();
    done.get_future().get();
    t.stop();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    EXPECT_GE(turns.load(), 1);
}

TEST(JCWorkerThread, SetLoopFuncAfterStartThrowsAndKeepsQueueMode) {
    JCWorkerThread t(true);
    testing::internal::CaptureStdout();
    EXPECT_THROW(t.setLoopFunc([] { return true; }), omsa::JCLogicError);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("After the start of the thread,you can't set loopFunc again"), std::string::npos);
    std::atomic<bool> ran{false};
    // The refused call must not leave the worker in loop mode: queued closures still run.
    t.post([&] { ran = true; });
    drain(t);
    EXPECT_TRUE(ran.load());
    t.stop();
}

TEST(JCWorkerThread, StopFromItsOwnThreadIsRefused) {
    JCWorkerThread t(true);
    omsa_test::LogCapture captured;
    // A thread cannot join itself, so the call is logged and the worker goes on; the drain that
    // follows would hang otherwise.
    t.post([&] { t.stop(); });
    drain(t);
    EXPECT_TRUE(captured.contains("cannot stop itself")) << captured.text();
    EXPECT_FALSE(t.isStop());
    t.stop();
    EXPECT_TRUE(t.isStop());
}

TEST(JCWorkerThread, TryStopMarksWithoutJoiningAndDestructorJoins) {
    // Declared outside the block, so it can still be read once the destructor has joined the
    // worker.
    std::atomic<int> runs{0};
    {
        JCWorkerThread t(true);
        drain(t);
        // The first call marks the worker as stopped without waiting for it and returns false; the
        // second finds it already stopped and returns true.
        EXPECT_FALSE(t.tryStop(0, nullptr, nullptr));
        EXPECT_TRUE(t.isStop());
        t.post([&] { ++runs; });  // dropped
        EXPECT_TRUE(t.tryStop(0, nullptr, nullptr));
        t.stop();  // already stopped: nothing
    }  // the destructor releases and joins the thread that still waits for work
    EXPECT_EQ(runs.load(), 0);
}

TEST(JCWorkerThread, RestartRunsOnTheSameObject) {
    JCWorkerThread t(true);
    std::atomic<int> runs{0};
    for (int round = 0; round < 5; ++round) {
        t.post([&] { ++runs; });
        // Makes sure this round's closure has run before the stop, so five rounds give exactly 5.
        drain(t);
        t.stop();
        t.start();
    }
    t.stop();
    EXPECT_EQ(runs.load(), 5);
}

TEST(JCThreadCmdMgr, OnlyTheRegisteredScriptSlotIsServed) {
    JCWorkerThread script(true);
    JCThreadCmdMgr mgr;
    std::atomic<int> js{0};
    std::atomic<int> other{0};

    mgr.postToJS([&] { ++js; });  // nothing registered yet
    mgr.regThread(JCThreadCmdMgr::SLOT_JS, &script);
    mgr.postToJS([&] { ++js; });
    mgr.postToDownload([&] { ++other; });
    mgr.postToDecoder([&] { ++other; });
    mgr.postTo(7, [&] { ++other; });
    drain(script);
    EXPECT_EQ(js.load(), 1);
    EXPECT_EQ(other.load(), 0);

    // Stopping also empties the slot. Of the three posts that follow, the first meets a stopped
    // manager, the second an empty slot, and the third runs, which takes js from 1 to 2.
    mgr.stop();
    mgr.postToJS([&] { ++js; });
    mgr.start();
    mgr.postToJS([&] { ++js; });  // started again but the slot is empty until regThread
    mgr.regThread(JCThreadCmdMgr::SLOT_JS, &script);
    mgr.postToJS([&] { ++js; });
    drain(script);
    EXPECT_EQ(js.load(), 2);
    script.stop();
}

TEST(JCThreadCmdMgr, PostsFromManyThreadsAllArrive) {
    JCWorkerThread script(true);
    JCThreadCmdMgr mgr;
    mgr.regThread(JCThreadCmdMgr::SLOT_JS, &script);
    std::atomic<int> count{0};
    std::vector<std::thread> posters;
    for (int i = 0; i < 4; ++i) {
        posters.emplace_back([&] {
            for (int j = 0; j < 500; ++j) mgr.postToJS([&] { ++count; });
        });
    }
    // The posters must finish before drain, so that its closure is queued behind all 4 * 500 =
    // 2000 posts.
    for (auto& p : posters) p.join();
    drain(script);
    EXPECT_EQ(count.load(), 2000);
    mgr.stop();
    script.stop();
}

}  // namespace OMSA_UNITY_ID
