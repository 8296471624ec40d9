#pragma once
// Stands in for CoreMotion's CMMotionManager, for device motion only. On Linux there is
// no motion hardware: the device is simulated, one for the process, and tests and the
// harness (--sim "motion ...") say whether it has motion sensors and what they read.
// By default it has them and lies flat and still: gravity straight down the screen's
// back (0, 0, -1 g), no user acceleration, no rotation, attitude all zero. A manager
// answers the simulated reading as its latest sample while its device-motion updates
// run; it does not filter, integrate or time samples, and pushes nothing: callers read
// it when they want it. Any thread may use a manager or change the simulated device.
#include <mutex>
#include <optional>

namespace oskit {

struct MotionVector {
    double x = 0;
    double y = 0;
    double z = 0;
};

// Radians.
struct Attitude {
    double pitch = 0;
    double roll = 0;
    double yaw = 0;
};

struct DeviceMotion {
    MotionVector userAcceleration;     // g, without gravity
    MotionVector gravity{0, 0, -1};    // g
    MotionVector rotationRate;         // radians per second about x, y, z
    Attitude attitude;
};

enum class AttitudeReferenceFrame {
    XArbitraryZVertical,
    XTrueNorthZVertical,  // x points to true north, z is vertical
};

class MotionManager {
public:
    MotionManager() = default;
    MotionManager(const MotionManager&) = delete;
    MotionManager& operator=(const MotionManager&) = delete;

    // Whether the device has device-motion sensors.
    bool isDeviceMotionAvailable() const;

    // Seconds between samples the caller asks for (0 until set).
    double deviceMotionUpdateInterval() const;
    void setDeviceMotionUpdateInterval(double seconds);

    // Starts device-motion updates in the given reference frame; without sensors nothing
    // starts.
    void startDeviceMotionUpdates(AttitudeReferenceFrame frame);
    void stopDeviceMotionUpdates();
    bool isDeviceMotionActive() const;
    AttitudeReferenceFrame attitudeReferenceFrame() const;

    // The latest sample while updates run; nothing otherwise.
    std::optional<DeviceMotion> deviceMotion() const;

    // The simulated device, shared by every manager.
    static void setSimulatedAvailable(bool available);
    static void setSimulatedMotion(const DeviceMotion& motion);
    static DeviceMotion simulatedMotion();
    // Back to the default: sensors present, lying flat and still.
    static void resetSimulation();

private:
    mutable std::mutex m_kLock;
    double m_dInterval = 0;  // guarded by m_kLock
    bool m_bActive = false;  // guarded by m_kLock
    AttitudeReferenceFrame m_eFrame = AttitudeReferenceFrame::XArbitraryZVertical;  // guarded by m_kLock
};

}  // namespace oskit
