#include "oskit/Reachability.h"

#include <gtest/gtest.h>

#include "oskit/RunLoop.h"
#include "oskit/VirtualClock.h"

using oskit::NetworkStatus;
using oskit::Reachability;
using oskit::RunLoop;

TEST(Reachability, MonitorsAnswerTheSimulatedNetwork) {
    auto internet = Reachability::forInternetConnection();
    auto wifi = Reachability::forLocalWiFi();
    struct Case {
        NetworkStatus network, internet, wifi;
    } cases[] = {
        {NetworkStatus::ReachableViaWiFi, NetworkStatus::ReachableViaWiFi, NetworkStatus::ReachableViaWiFi},
        {NetworkStatus::ReachableViaWWAN, NetworkStatus::ReachableViaWWAN, NetworkStatus::NotReachable},
        {NetworkStatus::NotReachable, NetworkStatus::NotReachable, NetworkStatus::NotReachable},
    };
    EXPECT_EQ(Reachability::network(), NetworkStatus::ReachableViaWiFi);  // the default
    for (auto c : cases) {
        Reachability::setNetwork(c.network);
        EXPECT_EQ(internet->currentReachabilityStatus(), c.internet);
        EXPECT_EQ(wifi->currentReachabilityStatus(), c.wifi);
    }
    Reachability::setNetwork(NetworkStatus::ReachableViaWiFi);
}

TEST(Reachability, StartedNotifiersHearOfChangesOnTheMainLoop) {
    auto previousMain = RunLoop::main();
    auto main = RunLoop::create(std::make_shared<oskit::test::VirtualClock>());
    RunLoop::setMain(main);
    auto started = Reachability::forInternetConnection();
    auto stopped = Reachability::forInternetConnection();
    int heard = 0, heardStopped = 0;
    NetworkStatus seen{};
    started->startNotifier([&] {
        ++heard;
        seen = started->currentReachabilityStatus();
    });
    stopped->startNotifier([&] { ++heardStopped; });
    stopped->stopNotifier();

    Reachability::setNetwork(NetworkStatus::ReachableViaWWAN);
    EXPECT_EQ(heard, 0);  // not before the main loop runs
    main->post([&] { main->stop(); });
    main->run();
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(seen, NetworkStatus::ReachableViaWWAN);
    EXPECT_EQ(heardStopped, 0);

    Reachability::setNetwork(NetworkStatus::ReachableViaWiFi);  // the main loop is stopped: dropped
    RunLoop::setMain(previousMain);
}
