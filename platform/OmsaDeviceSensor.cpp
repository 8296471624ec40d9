/*
 * Turns motion samples into browser-style input events for the script. Each timer tick runs
 * update(), which scales the latest sample and dispatches the motion record, then works the
 * attitude out as angles and dispatches the orientation record. start() and stop() both look at
 * the active flag, so it must be on before start() and still on at stop(); update() does not check
 * it.
 */
#include "platform/OmsaDeviceSensor.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <numbers>

#include "brenn/JCInputEvent.h"
#include "brenn/JCScriptRuntime.h"
#include "common/util/Log.h"
#include "platform/brennRuntime.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegreesPerRadian = 180.0 / kPi;
// Metres per second squared in one g.
constexpr double kStandardGravity = 9.80665;

struct Euler {
    double alpha;
    double beta;
    double gamma;
};

// The device orientation event's angles (radians) of the rotation given by the
// attitude's pitch, roll and yaw: alpha about z, beta about x, gamma about y, each
// range picked as the browser event defines them.
Euler eulerFromAttitude(double pitch, double roll, double yaw) {
    const double sp = std::sin(pitch), cp = std::cos(pitch);
    const double sr = std::sin(roll), cr = std::cos(roll);
    const double sy = std::sin(yaw), cy = std::cos(yaw);
    // Elements of the rotation matrix for yaw about z, then pitch about x, then roll about y,
    // numbered row by row from m0.
    const double m8 = cp * cr;
    const double m1 = -cp * sy;
    const double m4 = cp * cy;
    const double m7 = sp;
    const double m6 = -cp * sr;
    // Beta beyond +-90 degrees: the screen faces down.
    const auto flippedBeta = [m7] {
        // asin() reaches 90 degrees at most, so the angle is mirrored: 30 becomes 150, -30 becomes
        // -150 and 0 becomes -180.
        const double b = std::asin(m7);
        return (b > 0 ? kPi : -kPi) - b;
    };
    // Taking the signs from m8 keeps gamma within 90 degrees of zero. Pitch 30, roll 120 and yaw 0
    // give m8 = -0.433, hence beta 150, gamma -60 and alpha -180.
    if (m8 > 0) return {std::atan2(-m1, m4), std::asin(m7), std::atan2(-m6, m8)};
    if (m8 < 0) return {std::atan2(m1, -m4), flippedBeta(), std::atan2(m6, -m8)};
    // At the edge of its range gamma is -90 for either sign of m6; alpha and beta take up the
    // difference.
    if (m6 > 0) return {std::atan2(-m1, m4), std::asin(m7), -kPi / 2};
    if (m6 < 0) return {std::atan2(m1, -m4), flippedBeta(), -kPi / 2};
    // With pitch straight up or down, alpha and gamma turn about the same axis: gamma is fixed at
    // 0 and alpha takes the whole turn.
    return {std::atan2(cr * sy + sr * sp * cy, cr * cy - sr * sp * sy), m7 > 0 ? kPi / 2 : -kPi / 2, 0};
}

}  // namespace

OmsaDeviceSensor* OmsaDeviceSensor::GetInstance() {
    static std::once_flag once;
    static OmsaDeviceSensor* instance = nullptr;
    std::call_once(once, [] { instance = new OmsaDeviceSensor(); });
    return instance;
}

void OmsaDeviceSensor::start() {
    if (!active() || m_pUpdateTimer) return;
    if (m_pMotionManager->isDeviceMotionAvailable()) {
        m_pMotionManager->setDeviceMotionUpdateInterval(1.0 / 60.0);
        m_pMotionManager->startDeviceMotionUpdates(oskit::AttitudeReferenceFrame::XTrueNorthZVertical);
    } else {
        LOGI("This device do not support deviceMotion");
    }
    // start runs on the main thread, whose run loop is the main one.
    std::shared_ptr<oskit::RunLoop> loop = oskit::RunLoop::main();
    if (!loop) return;
    const auto interval =
        std::chrono::duration_cast<oskit::Clock::duration>(std::chrono::duration<double>(1.0 / 60.0));
    // The callback holds a bare this, which stays valid because the shared instance is never
    // deleted.
    m_pUpdateTimer = loop->addTimer(interval, true, [this](oskit::Timer&) { update(); });
}

void OmsaDeviceSensor::stop() {
    if (!active() || !m_pUpdateTimer) return;
    m_pMotionManager->stopDeviceMotionUpdates();
    m_pUpdateTimer->invalidate();
    m_pUpdateTimer.reset();
}

void OmsaDeviceSensor::update() {
    if (!m_pMotionManager->isDeviceMotionAvailable()) return;
    const std::optional<oskit::DeviceMotion> sample = m_pMotionManager->deviceMotion();
    omsa::JCScriptRuntime* runtime = brennRuntime::hostScriptRuntime();
    if (!sample || runtime == nullptr) return;
    const oskit::DeviceMotion& m = *sample;

    omsa::DeviceMotionEvent motion{};
    std::strcpy(motion.name, "devicemotion");
    motion.type = omsa::DeviceMotionEvent::TYPE;
    motion.rotationRateAlpha = static_cast<float>(m.rotationRate.x * kDegreesPerRadian);
    motion.rotationRateBeta = static_cast<float>(m.rotationRate.y * kDegreesPerRadian);
    motion.rotationRateGamma = static_cast<float>(m.rotationRate.z * kDegreesPerRadian);
    motion.accelerationX = static_cast<float>(m.userAcceleration.x * kStandardGravity);
    motion.accelerationY = static_cast<float>(m.userAcceleration.y * kStandardGravity);
    motion.accelerationZ = static_cast<float>(m.userAcceleration.z * kStandardGravity);
    // Gravity and the user's own movement come apart, both in g, and are added before scaling: at
    // rest with gravity.z at -1 this gives -9.80665 for z.
    motion.accelerationIncludingGravityX = static_cast<float>((m.userAcceleration.x + m.gravity.x) * kStandardGravity);
    motion.accelerationIncludingGravityY = static_cast<float>((m.userAcceleration.y + m.gravity.y) * kStandardGravity);
    motion.accelerationIncludingGravityZ = static_cast<float>((m.userAcceleration.z + m.gravity.z) * kStandardGravity);
    motion.interval = 16.666666f;
    runtime->dispatchInputEvent(motion);

    Euler e = eulerFromAttitude(m.attitude.pitch, m.attitude.roll, m.attitude.yaw);
    // Alpha is turned into the compass-like range the games expect: 90 at zero yaw.
    if (e.alpha <= 0) e.alpha += 2 * kPi;
    double alpha = e.alpha * kDegreesPerRadian;
    // Alpha is in (0, 360] here and stays there: a yaw of 0 was lifted to 360 and becomes 90, 45
    // becomes 135, 300 becomes 30.
    if (alpha >= 0 && alpha <= 270) {
        alpha += 90;
    } else {
        alpha -= 270;
    }
    omsa::DeviceOrientationEvent orientation{};
    std::strcpy(orientation.name, "deviceorientation");
    orientation.type = omsa::DeviceOrientationEvent::TYPE;
    orientation.alpha = static_cast<float>(alpha);
    orientation.beta = static_cast<float>(e.beta * kDegreesPerRadian);
    orientation.gamma = static_cast<float>(e.gamma * kDegreesPerRadian);
    runtime->dispatchInputEvent(orientation);
}
