// The motion manager over the simulated device: samples flow only while updates run on
// a device that has motion sensors, and the simulated reading is what they carry.
#include "oskit/MotionManager.h"

#include <gtest/gtest.h>

namespace OMSA_UNITY_ID {

using oskit::AttitudeReferenceFrame;
using oskit::DeviceMotion;
using oskit::MotionManager;

// Checks a motion manager against a simulated device whose reading and availability are set
// through static calls, so one test's settings would carry over into the next. Each test starts
// updates on its own manager and reads samples back through deviceMotion(), which is empty unless
// updates run and the sensors are present. TearDown restores the defaults, because the second test
// leaves the sensors switched off.
class MotionManagerTest : public testing::Test {
protected:
    void TearDown() override { MotionManager::resetSimulation(); }
};

TEST_F(MotionManagerTest, TheDefaultDeviceHasSensorsAndLiesFlatAndStill) {
    MotionManager manager;
    EXPECT_TRUE(manager.isDeviceMotionAvailable());
    EXPECT_FALSE(manager.deviceMotion()) << "no sample before updates start";
    manager.setDeviceMotionUpdateInterval(0.5);
    manager.startDeviceMotionUpdates(AttitudeReferenceFrame::XTrueNorthZVertical);
    EXPECT_TRUE(manager.isDeviceMotionActive());
    EXPECT_EQ(manager.deviceMotionUpdateInterval(), 0.5);
    EXPECT_EQ(manager.attitudeReferenceFrame(), AttitudeReferenceFrame::XTrueNorthZVertical);
    const auto m = manager.deviceMotion();
    // Asserted, not just expected: m is dereferenced below.
    ASSERT_TRUE(m);
    const double got[] = {m->userAcceleration.x, m->userAcceleration.y, m->userAcceleration.z,
                          m->gravity.x,          m->gravity.y,          m->gravity.z,
                          m->rotationRate.x,     m->rotationRate.y,     m->rotationRate.z,
                          m->attitude.pitch,     m->attitude.roll,      m->attitude.yaw};
    // Three values per group, in the order of got; the -1 at index 5 is gravity.z.
    const double flat[] = {0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0};
    for (size_t i = 0; i < std::size(flat); ++i) EXPECT_EQ(got[i], flat[i]) << "value " << i;
    manager.stopDeviceMotionUpdates();
    EXPECT_FALSE(manager.isDeviceMotionActive());
    EXPECT_FALSE(manager.deviceMotion());
}

TEST_F(MotionManagerTest, SamplesFollowTheSimulatedDevice) {
    MotionManager manager;
    manager.startDeviceMotionUpdates(AttitudeReferenceFrame::XTrueNorthZVertical);
    DeviceMotion tilted;
    tilted.gravity = {0, -1, 0};
    tilted.attitude = {1.5, 0.25, -2};
    // Set after the start, so the running manager must pick up the new reading without a restart.
    MotionManager::setSimulatedMotion(tilted);
    ASSERT_TRUE(manager.deviceMotion());
    EXPECT_EQ(manager.deviceMotion()->gravity.y, -1);
    EXPECT_EQ(manager.deviceMotion()->attitude.yaw, -2);

    // Sensors that go away take the samples with them; nothing starts without them.
    MotionManager::setSimulatedAvailable(false);
    EXPECT_FALSE(manager.isDeviceMotionAvailable());
    // This manager was never stopped, so only the missing sensors can empty its sample.
    EXPECT_FALSE(manager.deviceMotion());
    MotionManager other;
    other.startDeviceMotionUpdates(AttitudeReferenceFrame::XTrueNorthZVertical);
    EXPECT_FALSE(other.isDeviceMotionActive());
}

}  // namespace OMSA_UNITY_ID
