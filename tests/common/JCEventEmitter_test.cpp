#include "common/JCEventEmitter.h"

#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>

#include "common/JCLogicError.h"
#include "common/JCWorkerThread.h"

namespace OMSA_UNITY_ID {

using omsa::JCEventBase;
using omsa::JCEventEmitter;

class TwoEventEmitter : public JCEventEmitter {
public:
    TwoEventEmitter() { setEventNum(2); }
};

std::shared_ptr<JCEventBase> event(int id) { return std::make_shared<JCEventBase>(id); }

TEST(JCEventEmitter, IdsOutsideTheRangeAreALogicError) {
    TwoEventEmitter e;
    testing::internal::CaptureStdout();
    try {
        e.on(2, [](auto) {});
        ADD_FAILURE() << "on(2) must throw";
    } catch (const omsa::JCLogicError& error) {
        EXPECT_STREQ(error.what(), "JCEventEmitter::addEventListener event id 2 outside 0..1");
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "监听错误的对象\n");
    EXPECT_THROW(e.emit(event(2)), omsa::JCLogicError);
    EXPECT_THROW(e.emit(event(-1)), omsa::JCLogicError);
    EXPECT_EQ(e.removeEventListener(5, 0), 0);
    e.removeEventListener(5);
    EXPECT_FALSE(e.emit(event(1)));
}

TEST(JCEventEmitter, OnceListenersRunOnlyOnTheFirstEmitInRegistrationOrder) {
    TwoEventEmitter e;
    std::string calls;
    e.on(0, [&](auto) { calls += "a"; });
    e.once(0, [&](auto) { calls += "o"; });
    e.on(0, [&](auto) { calls += "b"; });
    EXPECT_TRUE(e.emit(event(0)));
    EXPECT_EQ(calls, "aob");
    EXPECT_TRUE(e.emit(event(0)));
    EXPECT_EQ(calls, "aobab");
}

TEST(JCEventEmitter, ListenerAddedDuringEmitRunsOnTheNextEmit) {
    TwoEventEmitter e;
    int added = 0;
    int outer = 0;
    e.on(0, [&](auto) {
        if (outer++ == 0) e.on(0, [&](auto) { ++added; });
    });
    e.emit(event(0));
    EXPECT_EQ(added, 0);
    e.emit(event(0));
    EXPECT_EQ(added, 1);
}

TEST(JCEventEmitter, ListenerMayEmitOnItsOwnEmitter) {
    TwoEventEmitter e;
    int second = 0;
    e.on(0, [&](auto) { e.emit(event(1)); });
    e.on(1, [&](auto) { ++second; });
    e.emit(event(0));
    EXPECT_EQ(second, 1);
}

TEST(JCEventEmitter, RemovingListeners) {
    TwoEventEmitter e;
    int calls = 0;
    e.addEventListener(0, [&](auto) { ++calls; }, false, nullptr, 7);
    e.addEventListener(0, [&](auto) { calls += 10; }, true, nullptr, 7);
    e.addEventListener(0, [&](auto) { calls += 100; }, false, nullptr, 8);
    e.removeEventListener(0, 7);
    EXPECT_TRUE(e.emit(event(0)));
    EXPECT_EQ(calls, 100);

    e.removeEventListener(0);
    EXPECT_FALSE(e.emit(event(0)));
    EXPECT_EQ(calls, 100);
}

TEST(JCEventEmitter, ThreadBoundListenerRunsLaterOnItsThreadWithTheSameEvent) {
    TwoEventEmitter e;
    omsa::JCWorkerThread worker;
    std::latch gate(1);
    std::latch done(1);
    // Hold the worker so that the delivery cannot run during emit.
    worker.post([&] { gate.wait(); });
    worker.start();

    auto ev = event(0);
    std::shared_ptr<JCEventBase> seen;
    std::thread::id ranOn;
    e.on(0, [&](std::shared_ptr<JCEventBase> got) {
        seen = got;
        ranOn = std::this_thread::get_id();
        done.count_down();
    }, &worker);
    EXPECT_TRUE(e.emit(ev));
    EXPECT_EQ(seen, nullptr);
    gate.count_down();
    done.wait();
    EXPECT_EQ(seen, ev);
    EXPECT_NE(ranOn, std::this_thread::get_id());
    worker.stop();
}

}  // namespace OMSA_UNITY_ID
