#pragma once
// The device's motion sensors for the script: while the script wants them (active) and
// the sensor is started, a repeating timer of 1/60 s on the main run loop reads the
// motion manager's latest sample and hands one device-motion and one device-orientation
// record to the script runtime, in the units of the browser events "devicemotion" and
// "deviceorientation". One shared instance, living for the process. Switched through
// CToObjectCSetSensorAble; everything else runs on the main thread.
#include <atomic>
#include <memory>

#include "oskit/MotionManager.h"
#include "oskit/RunLoop.h"

class OmsaDeviceSensor {
public:
    // The shared instance, created on first use.
    static OmsaDeviceSensor* GetInstance();

    OmsaDeviceSensor(const OmsaDeviceSensor&) = delete;
    OmsaDeviceSensor& operator=(const OmsaDeviceSensor&) = delete;

    // Whether the script wants events.
    bool active() const { return m_bActive.load(); }
    void active(bool on) { m_bActive.store(on); }

    // Main thread. Does nothing unless active, or while the timer exists. Starts the
    // manager's device-motion updates (1/60 s, x to true north, z vertical) when the
    // device has them, else logs that it has none; either way schedules the timer.
    void start();
    // Main thread. Does nothing unless active and the timer exists; stops the updates
    // and the timer.
    void stop();
    // Main thread, each tick: the two records of the latest sample; nothing while the
    // device has no device motion or no script runtime exists.
    void update();

    oskit::MotionManager& motionManager() { return *m_pMotionManager; }
    // Main thread: the repeating timer, present while events flow.
    std::shared_ptr<oskit::Timer> updateTimer() const { return m_pUpdateTimer; }

private:
    OmsaDeviceSensor() : m_pMotionManager(std::make_unique<oskit::MotionManager>()) {}

    std::atomic<bool> m_bActive{false};
    const std::unique_ptr<oskit::MotionManager> m_pMotionManager;
    std::shared_ptr<oskit::Timer> m_pUpdateTimer;  // main thread only
};
