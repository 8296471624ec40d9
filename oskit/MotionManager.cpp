// The motion manager over a simulated device (stands in for CMMotionManager); see
// MotionManager.h.
#include "oskit/MotionManager.h"

namespace oskit {

namespace {

// Answers motion readings from one simulated device shared by all managers in the process. The
// device's state sits in the globals here under g_lock, while each manager keeps its own interval,
// running flag and frame under m_kLock. A reading needs both a started manager and an available
// device, and the two locks are taken one after the other, never nested.
std::mutex g_lock;
bool g_available = true;  // guarded by g_lock
DeviceMotion g_motion;    // guarded by g_lock

}  // namespace

bool MotionManager::isDeviceMotionAvailable() const {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_available;
}

double MotionManager::deviceMotionUpdateInterval() const {
    std::lock_guard<std::mutex> lock(m_kLock);
    return m_dInterval;
}

void MotionManager::setDeviceMotionUpdateInterval(double seconds) {
    std::lock_guard<std::mutex> lock(m_kLock);
    m_dInterval = seconds;
}

// Calling this while updates run just switches the frame. Without sensors it leaves the running
// flag and frame untouched.
void MotionManager::startDeviceMotionUpdates(AttitudeReferenceFrame frame) {
    if (!isDeviceMotionAvailable()) return;
    std::lock_guard<std::mutex> lock(m_kLock);
    m_bActive = true;
    m_eFrame = frame;
}

void MotionManager::stopDeviceMotionUpdates() {
    std::lock_guard<std::mutex> lock(m_kLock);
    m_bActive = false;
}

bool MotionManager::isDeviceMotionActive() const {
    std::lock_guard<std::mutex> lock(m_kLock);
    return m_bActive;
}

AttitudeReferenceFrame MotionManager::attitudeReferenceFrame() const {
    std::lock_guard<std::mutex> lock(m_kLock);
    return m_eFrame;
}

std::optional<DeviceMotion> MotionManager::deviceMotion() const {
    if (!isDeviceMotionActive()) return std::nullopt;
    std::lock_guard<std::mutex> lock(g_lock);
    // Checked again because sensors may be withdrawn after the start. The manager stays active, so
    // readings resume once they return.
    if (!g_available) return std::nullopt;
    return g_motion;
}

void MotionManager::setSimulatedAvailable(bool available) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_available = available;
}

void MotionManager::setSimulatedMotion(const DeviceMotion& motion) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_motion = motion;
}

DeviceMotion MotionManager::simulatedMotion() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_motion;
}

// Resets the device only; managers that were started stay started.
void MotionManager::resetSimulation() {
    std::lock_guard<std::mutex> lock(g_lock);
    g_available = true;
    g_motion = DeviceMotion{};
}

}  // namespace oskit
