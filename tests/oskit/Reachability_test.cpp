#include "oskit/Reachability.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "oskit/RunLoop.h"
#include "oskit/VirtualClock.h"
#include "support/GiveUp.h"
#include "support/LoopbackPort.h"
#include "support/MainThread.h"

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

TEST(Reachability, AHostIsReachableWhenItTakesAConnection) {
    omsa_test::LoopbackPort open(true), refused(false);
    ASSERT_NE(open.port(), 0);
    ASSERT_NE(refused.port(), 0);
    struct Case {
        std::string host;
        int port;
        bool reachable;
    } cases[] = {
        {"127.0.0.1", open.port(), true},
        // The name may resolve to ::1 first, where nothing listens: the next address counts.
        {"localhost", open.port(), true},
        {"127.0.0.1", refused.port(), false},
        {"", open.port(), false},
        {"127.0.0.1", 0, false},
        {"127.0.0.1", 65536, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Reachability::canConnect(c.host, c.port, 5000), c.reachable) << c.host << ":" << c.port;
    }
}

namespace OMSA_UNITY_ID {

// What a monitor's notifier heard on the main thread, for the test thread to wait on.
class Heard {
public:
    void add(NetworkStatus status) {
        {
            std::lock_guard<std::mutex> lock(m_kLock);
            m_vStatuses.push_back(status);
        }
        m_kChanged.notify_all();
    }
    // The statuses once there are n of them (fewer when the bound ran out).
    std::vector<NetworkStatus> waitFor(size_t n) {
        std::unique_lock<std::mutex> lock(m_kLock);
        m_kChanged.wait_for(lock, omsa_test::kGiveUp, [&] { return m_vStatuses.size() >= n; });
        return m_vStatuses;
    }

private:
    std::mutex m_kLock;
    std::condition_variable m_kChanged;
    std::vector<NetworkStatus> m_vStatuses;
};

// A host monitor probes when its notifier starts and after every change of the network,
// and its notifier hears each result that differs from the last: the listening host
// follows the network's kind, the refusing one stays unreachable and is heard once.
TEST(Reachability, AHostMonitorProbesAtStartAndAfterEachNetworkChange) {
    omsa_test::MainThread main;
    omsa_test::LoopbackPort open(true), refused(false);
    ASSERT_NE(open.port(), 0);
    Heard heardOpen, heardRefused;
    std::shared_ptr<Reachability> openMonitor, refusedMonitor;
    main.run([&] {
        openMonitor = Reachability::forHostName("127.0.0.1", open.port());
        refusedMonitor = Reachability::forHostName("localhost", refused.port());
        EXPECT_EQ(openMonitor->currentReachabilityStatus(), NetworkStatus::NotReachable);  // not probed yet
        openMonitor->startNotifier([&] { heardOpen.add(openMonitor->currentReachabilityStatus()); });
        refusedMonitor->startNotifier([&] { heardRefused.add(refusedMonitor->currentReachabilityStatus()); });
    });
    EXPECT_EQ(heardOpen.waitFor(1), std::vector<NetworkStatus>{NetworkStatus::ReachableViaWiFi});
    EXPECT_EQ(heardRefused.waitFor(1), std::vector<NetworkStatus>{NetworkStatus::NotReachable});

    const NetworkStatus steps[] = {NetworkStatus::ReachableViaWWAN, NetworkStatus::NotReachable,
                                   NetworkStatus::ReachableViaWiFi};
    std::vector<NetworkStatus> expected{NetworkStatus::ReachableViaWiFi};
    for (NetworkStatus step : steps) {
        Reachability::setNetwork(step);
        expected.push_back(step);
        EXPECT_EQ(heardOpen.waitFor(expected.size()), expected);
    }
    EXPECT_EQ(heardRefused.waitFor(1).size(), 1u);
    main.run([&] {
        openMonitor->stopNotifier();
        refusedMonitor->stopNotifier();
        openMonitor.reset();
        refusedMonitor.reset();
    });
}

// What waits for a probe runs once the probe under way has been answered and its change
// told, at once when none is under way, and at the stop when one still is.
TEST(Reachability, WhenProbedWaitsForTheProbeUnderWay) {
    omsa_test::MainThread main;
    omsa_test::LoopbackPort open(true);
    ASSERT_NE(open.port(), 0);
    std::shared_ptr<Reachability> monitor;
    std::vector<std::string> order;  // main thread only
    Heard probed;
    main.run([&] {
        monitor = Reachability::forHostName("127.0.0.1", open.port());
        monitor->whenProbed([&] { order.push_back("none under way"); });
        monitor->startNotifier([&] { order.push_back("told"); });
        monitor->whenProbed([&] {
            order.push_back("probed");
            probed.add(monitor->currentReachabilityStatus());
        });
    });
    EXPECT_EQ(probed.waitFor(1), std::vector<NetworkStatus>{NetworkStatus::ReachableViaWiFi});
    EXPECT_EQ(main.run([&] { return order; }), (std::vector<std::string>{"none under way", "told", "probed"}));

    Reachability::setNetwork(NetworkStatus::ReachableViaWWAN);  // the monitor probes again on the main loop
    main.run([&] {
        monitor->whenProbed([&] { order.push_back("stopped"); });
        monitor->stopNotifier();
        monitor.reset();
    });
    EXPECT_EQ(main.run([&] { return order.back(); }), "stopped");
    Reachability::setNetwork(NetworkStatus::ReachableViaWiFi);
}

}  // namespace OMSA_UNITY_ID
