// The host's answers to the system: audio interruptions (the OpenAL context and the
// audio session; the music's resumption needs a script runtime and is checked on a
// whole engine), and the application going to the background and back (the motion
// sensor). The test thread is the main thread.
#include <AL/alc.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "HostFixture.h"
#include "brenn/audio/JCAudioManager.h"
#include "oskit/Application.h"
#include "oskit/AudioSession.h"
#include "platform/OmsaDeviceSensor.h"
#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

using oskit::Application;
using oskit::AudioSession;

class LifecycleTest : public HostTest {
protected:
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 1);
        // The sound effects' context lives for the process, with OpenAL's mixing thread.
        m_kNothingLeftBehind.allowThreadsStartedBy(
            [] { ASSERT_NE(omsa::JCAudioManager::GetInstance()->createOpenALContext(), nullptr); });
        m_pContext = omsa::JCAudioManager::GetInstance()->getOpenALContext();
        AudioSession::shared().reset();
        HostTest::SetUp();
    }
    void TearDown() override {
        HostTest::TearDown();
        AudioSession::shared().reset();
        Application::shared().becomeActive();
        alcMakeContextCurrent(m_pContext);
    }

    ALCcontext* m_pContext = nullptr;
};

TEST_F(LifecycleTest, AnInterruptionClearsTheContextAndItsEndWhileActiveRestoresIt) {
    alcMakeContextCurrent(m_pContext);
    AudioSession::shared().interrupt(AudioSession::Began);
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    EXPECT_FALSE(AudioSession::shared().isActive());
    AudioSession::shared().interrupt(AudioSession::Ended);
    EXPECT_EQ(alcGetCurrentContext(), m_pContext);
    EXPECT_TRUE(AudioSession::shared().isActive());
    EXPECT_EQ(AudioSession::shared().category(), AudioSession::kCategorySoloAmbient) << "the category is left alone";
}

TEST_F(LifecycleTest, AnEndWhileInactiveWaitsForTheApplicationToBecomeActive) {
    AudioSession::shared().interrupt(AudioSession::Began);
    Application::shared().enterBackground();
    AudioSession::shared().interrupt(AudioSession::Ended);
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    EXPECT_FALSE(AudioSession::shared().isActive());
    Application::shared().enterForeground();
    EXPECT_EQ(alcGetCurrentContext(), nullptr) << "coming to the foreground is not becoming active";
    Application::shared().becomeActive();
    EXPECT_EQ(alcGetCurrentContext(), m_pContext);
    EXPECT_TRUE(AudioSession::shared().isActive());
    EXPECT_EQ(AudioSession::shared().category(), AudioSession::kCategoryAmbient);

    // Once: the next time it becomes active there is nothing to resume.
    alcMakeContextCurrent(nullptr);
    Application::shared().becomeActive();
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
}

TEST_F(LifecycleTest, AnAmbientCategoryThatCannotBeSetChangesNothing) {
    omsa_test::LogCapture log;
    AudioSession::shared().setRefusedCategory(AudioSession::kCategoryAmbient);
    AudioSession::shared().interrupt(AudioSession::Began);
    Application::shared().enterBackground();
    AudioSession::shared().interrupt(AudioSession::Ended);
    Application::shared().becomeActive();
    EXPECT_EQ(log.count("set audio session failed."), 1u);
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    EXPECT_FALSE(AudioSession::shared().isActive());
    EXPECT_EQ(AudioSession::shared().category(), AudioSession::kCategorySoloAmbient);
    // An end while active does not touch the category, so it goes through.
    AudioSession::shared().interrupt(AudioSession::Ended);
    EXPECT_EQ(alcGetCurrentContext(), m_pContext);
    EXPECT_EQ(log.count("set audio session failed."), 1u);
}

TEST_F(LifecycleTest, TheBackgroundStopsTheMotionSensorAndTheForegroundStartsIt) {
    OmsaDeviceSensor* sensor = OmsaDeviceSensor::GetInstance();
    sensor->active(true);
    sensor->start();
    ASSERT_TRUE(sensor->updateTimer());
    Application::shared().enterBackground();
    EXPECT_FALSE(sensor->updateTimer());
    EXPECT_TRUE(sensor->active()) << "the script still wants its events";
    Application::shared().enterForeground();
    EXPECT_TRUE(sensor->updateTimer());
    sensor->stop();
    sensor->active(false);

    // A sensor the script never switched on stays off.
    Application::shared().enterBackground();
    Application::shared().enterForeground();
    EXPECT_FALSE(sensor->updateTimer());
}

}  // namespace OMSA_UNITY_ID
