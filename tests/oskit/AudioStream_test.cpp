// Streaming into OpenAL, driven through a loopback device so that the sound plays as
// fast as the test mixes it: how long a sound and its loops last, the gain, pausing,
// and a decode error on the way.
#include "oskit/AudioStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "support/LoopbackAudio.h"
#include "support/SoundFiles.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

constexpr int kRate = 44100;
constexpr int kChunk = 1024;

class AudioStreamTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_audio.isValid()) << "no OpenAL loopback device"; }

    std::unique_ptr<oskit::AudioDecoder> open(const std::string& bytes) {
        const std::string path = m_dir / std::string("s").append(std::to_string(++m_nFiles));
        EXPECT_TRUE(omsa_test::writeBytes(path, bytes));
        std::string error;
        auto decoder = oskit::AudioDecoder::open(path, error);
        EXPECT_TRUE(decoder) << error;
        return decoder;
    }

    // Pumps and mixes until the stream leaves Playing or limit frames were mixed; the
    // frames mixed.
    long playOut(oskit::AudioStream& stream, long limit) {
        long mixed = 0;
        while (stream.pump() == oskit::AudioStream::State::Playing && mixed < limit) {
            m_audio.render(kChunk);
            mixed += kChunk;
        }
        return mixed;
    }

    omsa_test::LoopbackAudio m_audio{kRate};
    omsa_test::TempDir m_dir;
    int m_nFiles = 0;
};

TEST_F(AudioStreamTest, ASoundAndItsLoopsLastTheirLengthThenEnd) {
    struct Case {
        int loops;
        double passes;  // how many times the sound plays
    } cases[] = {{0, 1}, {2, 3}};
    for (const Case& c : cases) {
        auto decoder = open(omsa_test::oggBytes(kRate, 2, 0.5));
        ASSERT_TRUE(decoder);
        oskit::AudioStream stream(*decoder, c.loops);
        ASSERT_TRUE(stream.isValid()) << stream.error();
        stream.play();
        const long mixed = playOut(stream, 20 * kRate);
        EXPECT_EQ(stream.state(), oskit::AudioStream::State::Ended) << "loops " << c.loops;
        // Mixed in chunks: the end is seen within a chunk or two of the sound's last frame.
        EXPECT_NEAR(static_cast<double>(mixed), c.passes * kRate / 2, 3 * kChunk) << "loops " << c.loops;
    }
}

TEST_F(AudioStreamTest, ANegativeLoopCountPlaysUntilStopped) {
    auto decoder = open(omsa_test::waveBytes(kRate, 1, 16, 0.1));
    ASSERT_TRUE(decoder);
    oskit::AudioStream stream(*decoder, -1);
    stream.play();
    // Fifty times the sound's length, and it still plays.
    EXPECT_GE(playOut(stream, 5 * kRate), 5 * kRate);
    EXPECT_EQ(stream.state(), oskit::AudioStream::State::Playing);
}

TEST_F(AudioStreamTest, TheGainScalesWhatIsMixedAndPausingSilencesIt) {
    auto decoder = open(omsa_test::waveBytes(kRate, 2, 16, 2.0));
    ASSERT_TRUE(decoder);
    oskit::AudioStream stream(*decoder, 0);
    auto loudest = [&] {
        int peak = 0;
        for (int i = 0; i < 8; ++i) {
            stream.pump();
            m_audio.render(kChunk);
            for (int16_t s : m_audio.last()) peak = std::max(peak, std::abs(static_cast<int>(s)));
        }
        return peak;
    };
    stream.play();
    const int full = loudest();
    EXPECT_GT(full, 4000);  // the tone is a quarter of full scale
    stream.setGain(0.5f);
    loudest();  // OpenAL eases into a new gain over a few frames
    EXPECT_NEAR(loudest(), full / 2, full / 10);
    // Silence, give or take the mixer's last bit.
    stream.setGain(0);
    loudest();
    EXPECT_LE(loudest(), 2);
    stream.setGain(1);
    stream.pause();
    loudest();
    EXPECT_LE(loudest(), 2);
    stream.play();
    loudest();
    EXPECT_NEAR(loudest(), full, full / 10);
}

TEST_F(AudioStreamTest, ADecodeErrorFailsTheStream) {
    const std::string bytes = omsa_test::damagedOggBytes();
    auto decoder = open(bytes);
    ASSERT_TRUE(decoder);
    oskit::AudioStream stream(*decoder, 0);
    stream.play();
    playOut(stream, 20 * kRate);
    EXPECT_EQ(stream.state(), oskit::AudioStream::State::Failed);
    EXPECT_FALSE(decoder->error().empty());
}

}  // namespace OMSA_UNITY_ID
