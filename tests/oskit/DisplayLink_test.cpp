#include "oskit/DisplayLink.h"

#include <gtest/gtest.h>

#include <vector>

#include "oskit/VirtualClock.h"

namespace OMSA_UNITY_ID {

using namespace std::chrono_literals;
using oskit::DisplayLink;
using oskit::RunLoop;
using oskit::Timer;

TEST(DisplayLink, TicksAtThePreferredRateCappedAtTheDisplayRate) {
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
        // the same instant still runs. The first frame comes at once, before the clock
        // moves.
        loop->addTimer(1s, false, [&](Timer&) { loop->stop(); });
        loop->run();
        EXPECT_EQ(frames, c.fps + 1) << "preferred " << c.preferred;
    }
}

// A start shows its first picture once it is ready, not a frame interval later.
TEST(DisplayLink, TheFirstFrameComesBeforeTheClockMoves) {
    auto clock = std::make_shared<oskit::test::VirtualClock>();
    auto loop = RunLoop::create(clock);
    const auto start = clock->now();
    std::vector<oskit::Clock::time_point> at;
    DisplayLink link(*loop, 60, [&] {
        at.push_back(clock->now());
        if (at.size() == 2) loop->stop();
    });
    loop->run();
    ASSERT_EQ(at.size(), 2u);
    EXPECT_EQ(at[0], start);
    EXPECT_EQ(at[1], start + std::chrono::duration_cast<oskit::Clock::duration>(1s) / 60);
}

TEST(DisplayLink, InvalidateStopsTheFrames) {
    auto clock = std::make_shared<oskit::test::VirtualClock>();
    auto loop = RunLoop::create(clock);
    int frames = 0;
    std::unique_ptr<DisplayLink> link;
    link = std::make_unique<DisplayLink>(*loop, 60, [&] {
        if (++frames == 3) link->invalidate();
    });
    loop->addTimer(1s, false, [&](Timer&) { loop->stop(); });
    loop->run();
    EXPECT_EQ(frames, 3);
}

}  // namespace OMSA_UNITY_ID
