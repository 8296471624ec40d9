// The silent output that stands in where no sound device opens (here OpenAL Soft's one
// back end is its wave writer, which has no file to write), mixed by a clock the test
// moves: it mixes the frames due as the clock's time passes, whatever the lateness of
// its thread's wake-ups, so that a sound ends after its own length.
#include "oskit/AudioDevice.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "oskit/Clock.h"
#include "support/GiveUp.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

using namespace std::chrono_literals;

// The silent output's clock in a test. Each wait of the mixing thread ends at its
// deadline plus a lateness, as a real thread's wake-up comes late, at once and in this
// clock's own time, as long as that lies within the limit the test set; a wait that
// would end past the limit holds the thread until the test moves the limit on (or the
// output stops).
class MixerClock final : public oskit::Clock {
public:
    explicit MixerClock(duration lateness) : m_nLateness(lateness) {}

    time_point now() const override {
        std::lock_guard<std::mutex> own(m_kLock);
        return m_tmNow;
    }
    void waitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, time_point deadline) override {
        std::unique_lock<std::mutex> own(m_kLock);
        const time_point wake = deadline + m_nLateness;
        if (wake <= m_tmLimit) {
            if (wake > m_tmNow) m_tmNow = wake;
            return;
        }
        // The thread holds lock until cv.wait lets it go: runTo, which takes it before it
        // wakes the thread, cannot miss the wait.
        m_pWaiter = &cv;
        m_pWaiterMutex = lock.mutex();
        m_bParked = true;
        m_tmParkedAt = m_tmLimit;
        own.unlock();
        m_kParked.notify_all();
        cv.wait(lock);
        own.lock();
        m_bParked = false;
    }

    // Moves the clock's time on while the mixing thread waits past the limit, as when the
    // thread is held up (by the lock a context is being made under, say): it mixes nothing
    // meanwhile.
    void holdUp(duration held) {
        std::lock_guard<std::mutex> own(m_kLock);
        m_tmNow += held;
    }

    // Lets the clock run to limit and waits until the mixing thread has mixed what is due
    // by then and waits past it; false when it did not within the give-up time.
    bool runTo(time_point limit) {
        std::condition_variable* waiter = nullptr;
        std::mutex* waiterMutex = nullptr;
        {
            std::lock_guard<std::mutex> own(m_kLock);
            m_tmLimit = limit;
            waiter = m_pWaiter;
            waiterMutex = m_pWaiterMutex;
        }
        if (waiter != nullptr) {
            std::lock_guard<std::mutex> held(*waiterMutex);
            waiter->notify_all();
        }
        std::unique_lock<std::mutex> own(m_kLock);
        return m_kParked.wait_for(own, omsa_test::kGiveUp, [&] { return m_bParked && m_tmParkedAt == limit; });
    }

private:
    const duration m_nLateness;
    mutable std::mutex m_kLock;
    std::condition_variable m_kParked;
    time_point m_tmNow{};                          // guarded by m_kLock
    time_point m_tmLimit{};                        // guarded by m_kLock
    bool m_bParked = false;                        // guarded by m_kLock
    time_point m_tmParkedAt{};                     // guarded by m_kLock
    std::condition_variable* m_pWaiter = nullptr;  // guarded by m_kLock
    std::mutex* m_pWaiterMutex = nullptr;          // guarded by m_kLock
};

// The time the output's thread was held up before the sound's context was made.
class SilentOutputTest : public testing::TestWithParam<std::chrono::milliseconds> {
protected:
    static void SetUpTestSuite() {
        static omsa_test::TempDir s_kConf;
        omsa_test::writeFile(s_kConf / "alsoft.conf", "");
        setenv("ALSOFT_DRIVERS", "wave", 1);
        setenv("ALSOFT_CONF", (s_kConf / "alsoft.conf").c_str(), 1);
    }
    void TearDown() override {
        if (m_nSource != 0) alDeleteSources(1, &m_nSource);
        if (m_nBuffer != 0) alDeleteBuffers(1, &m_nBuffer);
        alcMakeContextCurrent(nullptr);
        if (m_pContext != nullptr) alcDestroyContext(m_pContext);
        m_pDevice.reset();
        oskit::AudioDevice::setSilentClock(nullptr);
    }

    std::shared_ptr<ALCdevice> m_pDevice;
    ALCcontext* m_pContext = nullptr;
    ALuint m_nBuffer = 0;
    ALuint m_nSource = 0;
};

// A 300 ms sound on a fresh silent output whose thread wakes 1.3 ms late each time (so
// that no pass falls on a whole chunk): at every point the clock is stopped, the sound has
// played the frames due since it started by the clock's time, and it has ended once 300 ms
// have passed. Also when the output's thread was held up before the sound's context was
// made: that time, mixed late, is not played by the sound.
TEST_P(SilentOutputTest, MixesTheFramesDueSoASoundEndsAfterItsLength) {
    constexpr int kRate = 44100;
    auto clock = std::make_shared<MixerClock>(1300us);
    oskit::AudioDevice::setSilentClock(clock);
    m_pDevice = oskit::AudioDevice::shared();
    ASSERT_NE(m_pDevice, nullptr);
    // The output's first pass, at time 0, mixes nothing.
    ASSERT_TRUE(clock->runTo(oskit::Clock::time_point{}));
    clock->holdUp(GetParam());
    const oskit::Clock::time_point played = clock->now();
    m_pContext = oskit::AudioDevice::createContext(m_pDevice.get());
    ASSERT_NE(m_pContext, nullptr);
    ASSERT_TRUE(alcMakeContextCurrent(m_pContext));
    const std::vector<int16_t> silence(kRate * 3 / 10, 0);
    alGenBuffers(1, &m_nBuffer);
    alBufferData(m_nBuffer, AL_FORMAT_MONO16, silence.data(), static_cast<ALsizei>(silence.size() * 2), kRate);
    alGenSources(1, &m_nSource);
    alSourcei(m_nSource, AL_BUFFER, static_cast<ALint>(m_nBuffer));
    alSourcePlay(m_nSource);
    ASSERT_EQ(alGetError(), AL_NO_ERROR);

    for (const auto limit : {50ms, 100ms, 250ms, 290ms}) {
        SCOPED_TRACE(limit.count());
        ASSERT_TRUE(clock->runTo(played + limit));
        const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(clock->now() - played);
        const int64_t due = elapsed.count() * kRate / 1000000;
        ALint state = 0, offset = 0;
        alGetSourcei(m_nSource, AL_SOURCE_STATE, &state);
        alGetSourcei(m_nSource, AL_SAMPLE_OFFSET, &offset);
        EXPECT_EQ(state, AL_PLAYING);
        EXPECT_NEAR(offset, due, 64) << "played " << offset << " frames of the " << due << " due by " << elapsed.count()
                                     << " us";
    }
    ASSERT_TRUE(clock->runTo(played + 315ms));
    ALint state = 0;
    alGetSourcei(m_nSource, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_STOPPED) << "the 300 ms sound still plays "
                                 << std::chrono::duration_cast<std::chrono::milliseconds>(clock->now() - played).count()
                                 << " ms after its start";
}

INSTANTIATE_TEST_SUITE_P(HeldUp, SilentOutputTest, testing::Values(0ms, 100ms),
                         [](const testing::TestParamInfo<std::chrono::milliseconds>& info) {
                             return std::to_string(info.param.count()) + "ms";
                         });

}  // namespace OMSA_UNITY_ID
