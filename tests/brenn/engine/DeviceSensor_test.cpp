// The motion sensor on a whole engine: the script switches it with brenn.setSensorAble,
// the main thread's timer reads the simulated device and the records reach the script's
// device-motion handler (the input bundle notes every call in window.got and receives the
// motion values in window.motionValues). Samples are also taken one at a time by calling
// the sensor's update on the main thread, so that each has a known reading.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "oskit/Application.h"
#include "oskit/MotionManager.h"
#include "platform/CToObjectCIOS.h"
#include "platform/OmsaDeviceSensor.h"

namespace OMSA_UNITY_ID {

constexpr double kPi = std::numbers::pi;
constexpr double kG = 9.80665;

class DeviceSensorScriptTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        startEngine("input");
    }
    void TearDown() override {
        onMain([] { CToObjectCIOS::setSensorAble(postCmdParam(false, 0, 0, nullptr)); });
        oskit::MotionManager::resetSimulation();
        oskit::Application::shared().setIdleTimerDisabled(false);
        EngineTest::TearDown();
    }

    static OmsaDeviceSensor* sensor() { return OmsaDeviceSensor::GetInstance(); }
    void switchOnMain(bool on) {
        onMain([on] { CToObjectCIOS::setSensorAble(postCmdParam(on, 0, 0, nullptr)); });
    }
    // One sample of the simulated device, handed to the script.
    void sampleOnce() {
        onMain([] { sensor()->update(); });
    }
    std::vector<double> numbers(const std::string& expression) {
        const std::string text = eval("JSON.stringify(" + expression + ")");
        return nlohmann::json::parse(text, nullptr, false).get<std::vector<double>>();
    }
    // The motion values of the last record: acceleration, acceleration with gravity,
    // rotation rate, interval.
    std::vector<double> motionValues() { return numbers("Array.prototype.slice.call(window.motionValues)"); }
    // Alpha, beta and gamma of the last orientation record.
    std::vector<double> lastOrientation() {
        return numbers(
            "window.got.filter(function (e) { return e[1] === 'deviceorientation'; }).pop().slice(2)");
    }
    static void expectNear(const std::vector<double>& got, const std::vector<double>& want, double tolerance,
                           const std::string& what) {
        ASSERT_EQ(got.size(), want.size()) << what;
        for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], tolerance) << what << " value " << i;
    }
};

TEST_F(DeviceSensorScriptTest, TheScriptSwitchesTheSensorAndAFlatStillDeviceReportsGravityDown) {
    eval("brenn.setSensorAble(true)");
    // The timer delivers motion and orientation, in pairs, until the script switches off.
    ASSERT_TRUE(evalUntil("window.got.filter(function (e) { return e[1] === 'deviceorientation'; }).length >= 3"));
    eval("brenn.setSensorAble(false)");
    onMain([] {});  // the switch has run on the main thread
    EXPECT_FALSE(sensor()->active());
    EXPECT_FALSE(sensor()->updateTimer());

    const std::string got = eval("JSON.stringify(window.got)");
    const auto records = nlohmann::json::parse(got);
    ASSERT_EQ(records.size() % 2, 0u) << got;
    for (size_t i = 0; i < records.size(); i += 2) {
        EXPECT_EQ(records[i], nlohmann::json::parse(R"(["motion","devicemotion"])")) << got;
        EXPECT_EQ(records[i + 1][1], "deviceorientation") << got;
    }
    expectNear(motionValues(), {0, 0, 0, 0, 0, -kG, 0, 0, 0, 16.666666}, 1e-5, "flat and still");
    // Zero attitude: alpha 90, beta and gamma 0.
    expectNear(lastOrientation(), {90, 0, 0}, 1e-4, "zero attitude");

    // Off, nothing more arrives.
    const std::string before = eval("window.got.length");
    sampleOnce();
    EXPECT_EQ(eval("window.got.length"), before);
}

TEST_F(DeviceSensorScriptTest, MotionValuesAreInMetresPerSecondSquaredAndDegreesPerSecond) {
    switchOnMain(true);
    oskit::DeviceMotion shaken;
    shaken.userAcceleration = {0.1, -0.2, 0.3};
    shaken.gravity = {0, -1, 0};
    shaken.rotationRate = {kPi, -kPi / 2, kPi / 4};
    oskit::MotionManager::setSimulatedMotion(shaken);
    sampleOnce();
    expectNear(motionValues(), {0.1 * kG, -0.2 * kG, 0.3 * kG, 0.1 * kG, -1.2 * kG, 0.3 * kG, 180, -90, 45, 16.666666},
               1e-4, "shaken upright");
}

TEST_F(DeviceSensorScriptTest, AttitudesBecomeTheOrientationEventsAngles) {
    switchOnMain(true);
    struct Case {
        const char* what;
        double pitch, roll, yaw;
        std::vector<double> angles;  // alpha, beta, gamma in degrees
    } cases[] = {
        {"flat", 0, 0, 0, {90, 0, 0}},
        {"pitched up", kPi / 6, 0, 0, {90, 30, 0}},
        {"rolled right", 0, kPi / 4, 0, {90, 0, 45}},
        {"turned left", 0, 0, kPi / 2, {180, 0, 0}},
        {"turned right: alpha at the top of its range", 0, 0, -kPi / 2, {360, 0, 0}},
        {"turned around", 0, 0, kPi, {270, 0, 0}},
        {"face down, rolled", 0, 3 * kPi / 4, 0, {270, -180, -45}},
        {"face down, pitched up", kPi / 6, kPi, 0, {270, 150, 0}},
        {"face down, pitched down", -kPi / 6, kPi, 0, {270, -150, 0}},
    };
    for (const Case& c : cases) {
        oskit::DeviceMotion m;
        m.attitude = {c.pitch, c.roll, c.yaw};
        oskit::MotionManager::setSimulatedMotion(m);
        sampleOnce();
        expectNear(lastOrientation(), c.angles, 1e-4, c.what);
    }
}

TEST_F(DeviceSensorScriptTest, WithoutMotionSensorsTheTimerRunsAndSendsNothing) {
    oskit::MotionManager::setSimulatedAvailable(false);
    omsa_test::LogCapture captured;
    eval("brenn.setSensorAble(true)");
    onMain([] {});
    EXPECT_TRUE(sensor()->updateTimer());
    sampleOnce();
    sampleOnce();
    EXPECT_EQ(eval("JSON.stringify(window.got)"), "[]");
    const std::string log = captured.text();
    EXPECT_NE(log.find("This device do not support deviceMotion\n"), std::string::npos) << log;
}

TEST_F(DeviceSensorScriptTest, TheScriptsWakeLockReachesTheIdleTimer) {
    oskit::Application& app = oskit::Application::shared();
    eval("brenn.setScreenWakeLock(true)");
    onMain([] {});
    EXPECT_TRUE(app.isIdleTimerDisabled());
    eval("brenn.setScreenWakeLock(false)");
    onMain([] {});
    EXPECT_FALSE(app.isIdleTimerDisabled());
}

}  // namespace OMSA_UNITY_ID
