// The bridge's sensor and wake-lock switches: calls from any thread reach the main thread,
// where the sensor moves between off (inactive, no timer) and on (active, a 1/60 s
// repeating timer on the main loop, device-motion updates running). No engine runs here,
// so the ticks send nothing; the records themselves are checked on a whole engine.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "oskit/Application.h"
#include "oskit/MotionManager.h"
#include "oskit/RunLoop.h"
#include "platform/CToObjectC.h"
#include "platform/CToObjectCIOS.h"
#include "platform/OmsaDeviceSensor.h"
#include "support/GiveUp.h"
#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

constexpr char kNoMotionLine[] = "This device do not support deviceMotion\n";

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// A main thread running its loop; the test thread hands it work and waits for it.
class DeviceSensorTest : public testing::Test {
protected:
    void SetUp() override {
        oskit::RunLoop::setMain(m_main);
        m_mainThread = std::thread([this] { m_main->run(); });
    }
    void TearDown() override {
        onMain([] { switchTo(false); });
        oskit::MotionManager::resetSimulation();
        oskit::Application::shared().setIdleTimerDisabled(false);
        m_main->stop();
        m_mainThread.join();
        oskit::RunLoop::setMain(nullptr);
    }

    // Runs fn on the main thread and waits for it; also waits for everything posted to
    // the main loop before.
    void onMain(std::function<void()> fn) {
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> finished = done->get_future();
        ASSERT_TRUE(m_main->post([fn, done] {
            fn();
            done->set_value();
        }));
        ASSERT_EQ(finished.wait_for(omsa_test::kGiveUp), std::future_status::ready);
    }
    // The main-thread half, as the posted call runs it.
    static void switchTo(bool on) { CToObjectCIOS::setSensorAble(postCmdParam(on, 0, 0, nullptr)); }

    static OmsaDeviceSensor* sensor() { return OmsaDeviceSensor::GetInstance(); }
    static bool isOff() {
        return !sensor()->active() && !sensor()->updateTimer() && !sensor()->motionManager().isDeviceMotionActive();
    }

    std::shared_ptr<oskit::RunLoop> m_main = oskit::RunLoop::create();
    std::thread m_mainThread;
};

TEST_F(DeviceSensorTest, OneSharedInstanceWhoeverAsksFirst) {
    OmsaDeviceSensor* seen[4] = {};
    std::thread threads[4];
    for (int i = 0; i < 4; ++i) threads[i] = std::thread([&seen, i] { seen[i] = OmsaDeviceSensor::GetInstance(); });
    for (auto& t : threads) t.join();
    for (OmsaDeviceSensor* s : seen) EXPECT_EQ(s, sensor());
}

TEST_F(DeviceSensorTest, TheSwitchFromAnotherThreadTurnsTheSensorOnAndOffOnTheMainLoop) {
    size_t idle = 0;
    onMain([&] { idle = m_main->pendingCount(); });
    std::thread script([] { CToObjectCSetSensorAble(true); });
    script.join();
    onMain([] {});

    EXPECT_TRUE(sensor()->active());
    std::shared_ptr<oskit::Timer> timer = sensor()->updateTimer();
    ASSERT_TRUE(timer);
    EXPECT_TRUE(timer->isValid());
    EXPECT_TRUE(timer->repeats());
    EXPECT_NEAR(std::chrono::duration<double>(timer->interval()).count(), 1.0 / 60.0, 1e-9);
    oskit::MotionManager& manager = sensor()->motionManager();
    EXPECT_TRUE(manager.isDeviceMotionActive());
    EXPECT_NEAR(manager.deviceMotionUpdateInterval(), 1.0 / 60.0, 1e-12);
    EXPECT_EQ(manager.attitudeReferenceFrame(), oskit::AttitudeReferenceFrame::XTrueNorthZVertical);
    // The timer sits on the main loop.
    onMain([&] { EXPECT_EQ(m_main->pendingCount(), idle + 1); });

    // A second "on" changes nothing.
    CToObjectCSetSensorAble(true);
    onMain([&] { EXPECT_EQ(m_main->pendingCount(), idle + 1); });
    EXPECT_EQ(sensor()->updateTimer(), timer);

    CToObjectCSetSensorAble(false);
    onMain([&] { EXPECT_EQ(m_main->pendingCount(), idle); });
    EXPECT_TRUE(isOff());
    EXPECT_FALSE(timer->isValid());

    // And on again: a new timer.
    onMain([] { switchTo(true); });
    ASSERT_TRUE(sensor()->updateTimer());
    EXPECT_NE(sensor()->updateTimer(), timer);
}

TEST_F(DeviceSensorTest, SwitchingOffTwiceOrBeforeEverSwitchingOnDoesNothing) {
    onMain([&] {
        const size_t idle = m_main->pendingCount();
        switchTo(false);
        EXPECT_TRUE(isOff());
        switchTo(true);
        switchTo(false);
        switchTo(false);
        EXPECT_TRUE(isOff());
        EXPECT_EQ(m_main->pendingCount(), idle);
    });
}

TEST_F(DeviceSensorTest, WithoutMotionSensorsEachStartLogsOnceAndTheTimerStillRuns) {
    oskit::MotionManager::setSimulatedAvailable(false);
    omsa_test::LogCapture captured;
    onMain([] {
        switchTo(true);
        switchTo(true);  // already on: no second line
        EXPECT_TRUE(sensor()->active());
        EXPECT_TRUE(sensor()->updateTimer());
        EXPECT_FALSE(sensor()->motionManager().isDeviceMotionActive());
        switchTo(false);
        switchTo(true);
    });
    const std::string log = captured.text();
    EXPECT_EQ(count(log, kNoMotionLine), 2u) << log;
}

TEST_F(DeviceSensorTest, TheWakeLockSwitchReachesTheIdleTimerOnTheMainLoop) {
    oskit::Application& app = oskit::Application::shared();
    for (bool on : {true, true, false, true, false}) {
        std::thread script([on] { CToObjectCSetScreenWakeLock(on); });
        script.join();
        onMain([] {});
        EXPECT_EQ(app.isIdleTimerDisabled(), on);
    }
}

}  // namespace OMSA_UNITY_ID
