/*
 * Counts the frames a display link delivers on a run loop driven by a virtual clock. A timer stops
 * the loop after one virtual second, so the count equals the frame rate.
 */
#include "oskit/DisplayLink.h"

#include <gtest/gtest.h>

#include "oskit/VirtualClock.h"

namespace OMSA_UNITY_ID {

using namespace std::chrono_literals;
using oskit::DisplayLink;
using oskit::RunLoop;
using oskit::Timer;

TEST(DisplayLink, TicksAtThePreferredRateCappedAtTheDisplayRate) {
    // 10000 is capped to 60, and 0 also gives the display's 60; lower positive rates are kept.
    struct Case {
        int preferred;
        int fps;
    } cases[] = {{10000, 60}, {60, 60}, {30, 30}, {0, 60}, {1, 1}};
    for (auto c : cases) {
        auto clock = std::make_shared<oskit::test::VirtualClock>();
        auto loop = RunLoop::create(clock);
        int frames = 0;
        DisplayLink link(*loop, c.preferred, [&] { ++frames; });
        EXPECT_EQ(link.framesPerSecond(), c.fps);
        // One virtual second; the stop timer is added after the link, so a frame due at
        // the same instant still runs.
        loop->addTimer(1s, false, [&](Timer&) { loop->stop(); });
        loop->run();
        EXPECT_EQ(frames, c.fps) << "preferred " << c.preferred;
    }
}

TEST(DisplayLink, InvalidateStopsTheFrames) {
    auto clock = std::make_shared<oskit::test::VirtualClock>();
    auto loop = RunLoop::create(clock);
    int frames = 0;
    // Declared before it is filled because the callback captures it by reference. Frames come only
    // from run(), when the pointer is already set, and the third one invalidates the link from
    // inside its own callback.
    std::unique_ptr<DisplayLink> link;
    link = std::make_unique<DisplayLink>(*loop, 60, [&] {
        if (++frames == 3) link->invalidate();
    });
    loop->addTimer(1s, false, [&](Timer&) { loop->stop(); });
    loop->run();
    EXPECT_EQ(frames, 3);
}

}  // namespace OMSA_UNITY_ID
