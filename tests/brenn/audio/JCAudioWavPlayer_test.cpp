// The sound-effect player over an OpenAL Soft loopback device: sounds play exactly as
// far as the test mixes them, so their end, the pool of sources and the mixed samples
// are checked without waiting on real time.
#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "brenn/audio/JCAudioInterface.h"
#include "brenn/audio/JCAudioWavPlayer.h"
#include "brenn/audio/JCWaveInfo.h"
#include "common/util/JCTime.h"
#include "support/LogCapture.h"
#include "support/SoundFiles.h"

namespace OMSA_UNITY_ID {

using omsa::JCAudioWavPlayer;
using omsa::OpenALSourceInfo;

// Drives the player through its play, stop, volume and collection calls and judges it by the mixed
// samples, the owners' end counts and the player's own source list. Typically a test caches a
// clip, plays it by URL, mixes some frames and then calls checkWavePlayEnd, since that poll is
// where ends are told. The device runs at kRate, the rate of the tones too, so lengths convert
// directly: 0.05 seconds is 400 frames. Every fixture test has its own device, context and player,
// and the player must be destroyed before the context.
constexpr int kRate = 8000;
// The mixer's filters leave a few levels of noise where a sound stopped; the tone's
// peak is in the thousands.
constexpr int kSilence = 200;

// Plays the part of the object that started a sound. A count rather than a flag lets a test notice
// a second notice for the same sound.
class Owner : public omsa::JCAudioInterface {
public:
    void onPlayEnd() override { ++m_nEnds; }
    int m_nEnds = 0;
};

class WavPlayerTest : public testing::Test {
protected:
    void SetUp() override {
        m_pDevice = alcLoopbackOpenDeviceSOFT(nullptr);
        ASSERT_NE(m_pDevice, nullptr);
        // The zero ends the list. Stereo with 16-bit samples fixes the layout that render reads
        // back: two int16_t per frame.
        const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                                ALC_FREQUENCY, kRate, 0};
        m_pContext = alcCreateContext(m_pDevice, attrs);
        ASSERT_NE(m_pContext, nullptr);
        alcMakeContextCurrent(m_pContext);
        // The context is made current first, because OpenAL calls act on the current context. With
        // null as the first argument, the player has no file cache, so clips come from cacheTone
        // or as raw PCM.
        m_pPlayer = std::make_unique<JCAudioWavPlayer>(nullptr, m_pContext);
    }
    void TearDown() override {
        // The player goes while the context holding its sources and buffers is still current. The
        // context is then detached before it is destroyed, and the device closes last. The null
        // checks are needed because TearDown also runs after an assertion failed in SetUp.
        m_pPlayer.reset();
        alcMakeContextCurrent(nullptr);
        if (m_pContext != nullptr) alcDestroyContext(m_pContext);
        if (m_pDevice != nullptr) alcCloseDevice(m_pDevice);
    }

    // Mixes frames and keeps the mixed stereo samples.
    std::vector<int16_t> render(int frames) {
        // Left and right samples alternate, so render(200) returns 400 values. Mixing also moves
        // the playing sounds forward: frames taken by one call are not heard in the next.
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        alcRenderSamplesSOFT(m_pDevice, out.data(), frames);
        return out;
    }
    static int peak(const std::vector<int16_t>& samples) {
        int p = 0;
        // As an int, the lowest sample, -32768, has a magnitude that fits.
        for (int16_t s : samples) p = std::max(p, std::abs(static_cast<int>(s)));
        return p;
    }

    // Caches a mono 16-bit tone of the given seconds under url.
    void cacheTone(const std::string& url, double seconds, int channels = 1, int bits = 16) {
        std::string file = omsa_test::waveBytes(kRate, channels, bits, seconds);
        // The file bytes are a local string that dies on return, so the cached clip must own its
        // samples. A failed assertion leaves only this helper; the calling test runs on.
        ASSERT_NE(m_pPlayer->AddWaveInfo(url, reinterpret_cast<unsigned char*>(file.data()),
                                         static_cast<int>(file.size()), nullptr, nullptr, false),
                  nullptr);
    }

    ALCdevice* m_pDevice = nullptr;
    ALCcontext* m_pContext = nullptr;
    std::unique_ptr<JCAudioWavPlayer> m_pPlayer;
};

// The tone has 400 frames. The first 200 leave it half played, so the first poll tells nothing;
// 400 more run past its end. Two polls follow, and the count of 1 shows that the second does not
// repeat the notice.
TEST_F(WavPlayerTest, ASoundIsHeardAndItsEndToldOnceAtTheNextPoll) {
    cacheTone("a.wav", 0.05);
    Owner owner;
    OpenALSourceInfo* source = m_pPlayer->playAudio(&owner, "a.wav", false);
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->m_bPlaying);
    EXPECT_GT(peak(render(200)), 4000) << "the tone is mixed";
    m_pPlayer->checkWavePlayEnd();
    EXPECT_EQ(owner.m_nEnds, 0) << "still playing";
    render(400);
    m_pPlayer->checkWavePlayEnd();
    m_pPlayer->checkWavePlayEnd();
    EXPECT_EQ(owner.m_nEnds, 1);
    EXPECT_FALSE(source->m_bPlaying);
    EXPECT_EQ(source->m_pOwner, nullptr);
    EXPECT_EQ(source->m_nBuffer, 0u) << "the buffer is freed";
    EXPECT_LT(peak(render(200)), kSilence);
}

// Nothing is mixed here, so no sound can end and free its source. The eleventh sound finds the
// first ten taken and gets index 10 of the enlarged pool. Stopping index 3 frees an earlier
// source, yet the next sound gets index 11.
TEST_F(WavPlayerTest, ElevenSoundsGrowThePoolByTenAndTheSearchGoesOnFromTheLast) {
    cacheTone("a.wav", 1.0);
    omsa_test::LogCapture log;
    std::vector<OpenALSourceInfo*> playing;
    for (int i = 0; i < 11; ++i) playing.push_back(m_pPlayer->playAudio(nullptr, "a.wav", false));
    ASSERT_EQ(m_pPlayer->sources().size(), 20u);
    EXPECT_TRUE(log.contains("createOpenALSource current num=20"));
    EXPECT_EQ(playing[10], m_pPlayer->sources()[10].get());
    EXPECT_EQ(m_pPlayer->cursor(), 10);
    m_pPlayer->stop(playing[3]);
    EXPECT_EQ(m_pPlayer->playAudio(nullptr, "a.wav", false), m_pPlayer->sources()[11].get())
        << "the search starts after the last source handed out";
}

TEST_F(WavPlayerTest, WhenOpenALGivesNoMoreSourcesTheOldestSoundMakesWay) {
    // Leave the context room for the player's first ten sources and one more batch.
    std::vector<ALuint> taken;
    // Takes sources one at a time until OpenAL refuses. The alGetError call before each attempt
    // clears any older error, which would otherwise end the loop too early.
    for (;;) {
        ALuint name = 0;
        alGetError();
        alGenSources(1, &name);
        if (alGetError() != AL_NO_ERROR) break;
        taken.push_back(name);
    }
    // Keeps the subtraction of 10 below from wrapping around on a short list. The ten names given
    // back allow the pool one growth, from 10 to 20, and no second.
    ASSERT_GE(taken.size(), 20u);
    alDeleteSources(10, taken.data() + taken.size() - 10);
    taken.resize(taken.size() - 10);

    cacheTone("a.wav", 1.0);
    Owner first, others;
    OpenALSourceInfo* oldest = m_pPlayer->playAudio(&first, "a.wav", false);
    for (int i = 1; i < 20; ++i) ASSERT_NE(m_pPlayer->playAudio(&others, "a.wav", false), nullptr) << i;
    ASSERT_EQ(m_pPlayer->sources().size(), 20u);
    // This is the 21st sound: one for first and 19 for others fill the pool. It takes over the
    // source of first, so others ends up with 19 + 1 = 20 end notices.
    OpenALSourceInfo* reused = m_pPlayer->playAudio(&others, "a.wav", false);
    EXPECT_EQ(reused, oldest);
    EXPECT_EQ(m_pPlayer->sources().size(), 20u);
    // Two seconds of mixing carry all the one-second tones past their end before the poll.
    render(kRate * 2);
    m_pPlayer->checkWavePlayEnd();
    EXPECT_EQ(first.m_nEnds, 0) << "a sound cut short is not reported as ended";
    EXPECT_EQ(others.m_nEnds, 20);
    alDeleteSources(static_cast<ALsizei>(taken.size()), taken.data());
}

// Two ways to lose the notice: stop ends the sound itself, while delAudio only detaches the owner.
// The mix is still loud after both calls, which can only come from b. In total 700 frames are
// mixed, past the tone's 400, so b ends with nobody to tell.
TEST_F(WavPlayerTest, StopAndDelAudioTellNobody) {
    cacheTone("a.wav", 0.05);
    Owner stopped, forgotten;
    OpenALSourceInfo* a = m_pPlayer->playAudio(&stopped, "a.wav", false);
    OpenALSourceInfo* b = m_pPlayer->playAudio(&forgotten, "a.wav", false);
    m_pPlayer->stop(a);
    EXPECT_FALSE(a->m_bPlaying);
    m_pPlayer->delAudio(&forgotten);
    EXPECT_TRUE(b->m_bPlaying) << "the sound plays on";
    EXPECT_GT(peak(render(100)), 4000);
    render(600);
    m_pPlayer->checkWavePlayEnd();
    EXPECT_FALSE(b->m_bPlaying);
    EXPECT_EQ(stopped.m_nEnds + forgotten.m_nEnds, 0);
}

TEST_F(WavPlayerTest, StopAllSilencesEverySoundWithoutEndNotices) {
    cacheTone("a.wav", 1.0);
    Owner owner;
    for (int i = 0; i < 3; ++i) m_pPlayer->playAudio(&owner, "a.wav", false);
    m_pPlayer->stopAll();
    EXPECT_LT(peak(render(100)), kSilence);
    m_pPlayer->checkWavePlayEnd();
    EXPECT_EQ(owner.m_nEnds, 0);
    for (const auto& s : m_pPlayer->sources()) EXPECT_FALSE(s->m_bPlaying);
}

TEST_F(WavPlayerTest, GainFollowsSetVolume) {
    cacheTone("a.wav", 1.0);
    OpenALSourceInfo* source = m_pPlayer->playAudio(nullptr, "a.wav", false);
    const int full = peak(render(400));
    // The whole test mixes 1400 of the tone's 8000 frames, so silence here comes from the gain and
    // not from the sound ending.
    m_pPlayer->setVolume(source, 0.0f);
    render(200);  // the mixer fades to the new gain
    EXPECT_LT(peak(render(200)), kSilence);
    m_pPlayer->setVolume(source, 0.5f);
    render(200);
    const int half = peak(render(400));
    // Gain scales the amplitude linearly. The margin is a tenth of the full peak: for a full peak
    // of 8000, anything from 3200 to 4800 passes.
    EXPECT_NEAR(half, full / 2, full / 10);
}

TEST_F(WavPlayerTest, UnusualFormatsPlayWithTheFallbackFormat) {
    struct Case {
        int channels, bits;
        const char* log;
    };
    const std::vector<Case> cases = {
        {1, 24, "JCAudioWavPlayer::playAudioFromBuffer sound bitsPerSample error,only support 8 or 16"},
        {6, 16, "JCAudioWavPlayer::playAudioFromBuffer sound channel error"},
        {1, 8, nullptr},
        {2, 8, nullptr},
    };
    std::vector<char> pcm(4800, 0x40);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.bits << " bits");
        omsa_test::LogCapture log;
        // Raw PCM goes in without the clip cache. An unsupported layout logs its error but still
        // yields a playing source, whereas the 8-bit cases must log no error. Asking OpenAL for
        // the state checks more than the player's own flag.
        OpenALSourceInfo* source = m_pPlayer->playAudioFromBuffer(nullptr, pcm.data(), static_cast<unsigned>(pcm.size()),
                                                                  kRate, c.bits, c.channels);
        ASSERT_NE(source, nullptr);
        EXPECT_TRUE(source->m_bPlaying);
        ALint state = 0;
        alGetSourcei(source->m_nSource, AL_SOURCE_STATE, &state);
        EXPECT_EQ(state, AL_PLAYING);
        if (c.log != nullptr) {
            EXPECT_TRUE(log.contains(c.log)) << log.text();
        } else {
            EXPECT_FALSE(log.contains("error")) << log.text();
        }
        m_pPlayer->stop(source);
    }
}

TEST_F(WavPlayerTest, ClipsUnplayedPastTheLimitAreCollected) {
    cacheTone("old.wav", 0.05);
    cacheTone("new.wav", 0.05);
    // The last use is set back by hand instead of waiting for the clip to age. Only old.wav is
    // changed, so one collection shows both outcomes.
    m_pPlayer->FindWaveInfo("old.wav")->m_dLastUse = omsa::tmGetCurms() - 30001;
    m_pPlayer->autoGarbageCollection();
    EXPECT_EQ(m_pPlayer->FindWaveInfo("old.wav"), nullptr);
    EXPECT_NE(m_pPlayer->FindWaveInfo("new.wav"), nullptr);
    omsa_test::LogCapture log;
    EXPECT_EQ(m_pPlayer->playAudio(nullptr, "old.wav", false), nullptr)
        << "without a file cache the clip cannot be read again";
    EXPECT_TRUE(log.contains("JCAudioWavPlayer::playAudio load res error"));
    m_pPlayer->ClearAllWaveInfo();
    EXPECT_EQ(m_pPlayer->cachedClips(), 0u);
}

TEST_F(WavPlayerTest, AClipThatDoesNotDecodeIsNotCached) {
    omsa_test::LogCapture log;
    std::string bytes = "not a sound";
    EXPECT_EQ(m_pPlayer->AddWaveInfo("bad.wav", reinterpret_cast<unsigned char*>(bytes.data()),
                                     static_cast<int>(bytes.size()), nullptr, nullptr, false),
              nullptr);
    EXPECT_TRUE(log.contains("JCAudioWavPlayer::AddWaveInfo wave paser err"));
    // A refused clip must leave no entry behind, or a later lookup would find a sound that cannot
    // be played.
    EXPECT_EQ(m_pPlayer->FindWaveInfo("bad.wav"), nullptr);
}

// Runs without the fixture, so there is no OpenAL context at all. Decoding and caching still work,
// since they need no device; playing returns null, the other calls must cope with an empty pool,
// and no source is ever created.
TEST(WavPlayerWithoutDevice, DoesNothing) {
    JCAudioWavPlayer player(nullptr, nullptr);
    std::string file = omsa_test::waveBytes(kRate, 1, 16, 0.05);
    EXPECT_NE(player.AddWaveInfo("a.wav", reinterpret_cast<unsigned char*>(file.data()),
                                 static_cast<int>(file.size()), nullptr, nullptr, false),
              nullptr);
    EXPECT_EQ(player.playAudio(nullptr, "a.wav", false), nullptr);
    player.checkWavePlayEnd();
    player.autoGarbageCollection();
    player.stopAll();
    EXPECT_TRUE(player.sources().empty());
}

}  // namespace OMSA_UNITY_ID
