// The music decoders: each kind chosen by its first bytes, its format and length read
// right, seeking, the end, and files that are refused with their reason or fail while
// decoding.
#include "oskit/AudioDecoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/SoundFiles.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

using oskit::AudioDecoder;

// Reads the whole sound; frames read, or -1 at a decode error.
long readAll(AudioDecoder& decoder, std::vector<int16_t>* pcm = nullptr) {
    // The decoder counts in frames, one sample per channel, while the buffer counts in samples.
    // For stereo, 4096 frames need 8192 samples, and a read of got frames appends got * 2 of them.
    std::vector<int16_t> buffer(4096 * static_cast<size_t>(decoder.channels()));
    long total = 0;
    for (;;) {
        const long got = decoder.read(buffer.data(), 4096);
        if (got < 0) return -1;
        if (got == 0) return total;
        if (pcm) pcm->insert(pcm->end(), buffer.begin(), buffer.begin() + got * decoder.channels());
        total += got;
    }
}

struct FormatCase {
    const char* name;
    std::string bytes;
    AudioDecoder::Kind kind;
    int rate;
    int channels;
    long frames;  // exact for WAVE and Vorbis; MPEG: at least this many
};

class AudioDecoderFormats : public testing::TestWithParam<FormatCase> {};

TEST_P(AudioDecoderFormats, OpensByContentAndDecodesTheWholeSound) {
    const FormatCase& c = GetParam();
    omsa_test::TempDir dir;
    // The name says nothing: the kind comes from the bytes.
    const std::string path = dir / "sound.bin";
    ASSERT_TRUE(omsa_test::writeBytes(path, c.bytes));
    std::string error;
    std::unique_ptr<AudioDecoder> decoder = AudioDecoder::open(path, error);
    ASSERT_TRUE(decoder) << error;
    EXPECT_EQ(decoder->kind(), c.kind);
    EXPECT_EQ(decoder->sampleRate(), c.rate);
    EXPECT_EQ(decoder->channels(), c.channels);
    const long frames = readAll(*decoder);
    // MPEG sound comes in blocks of 1152 frames and its exact length is not fixed here, so two
    // blocks of slack are allowed: the stereo case may give 38 * 1152 = 43776 up to 46080 frames.
    if (c.kind == AudioDecoder::Kind::Mpeg) {
        EXPECT_GE(frames, c.frames);
        EXPECT_LE(frames, c.frames + 2304);
    } else {
        EXPECT_EQ(frames, c.frames);
        EXPECT_NEAR(decoder->duration(), static_cast<double>(c.frames) / c.rate, 1e-3);
    }
    // The temporary vector lives until the whole expression is done, and its 64 samples hold 8
    // frames of either channel count.
    EXPECT_EQ(decoder->read(std::vector<int16_t>(64).data(), 8), 0) << "the end stays the end";

    // Seeking back to the start gives the same sound again.
    ASSERT_TRUE(decoder->seek(0));
    // The decoder stood at its end before the seek, so this also shows that seeking clears the
    // end.
    EXPECT_EQ(readAll(*decoder), frames);
    // Halfway: about half is left; past the end: nothing.
    ASSERT_TRUE(decoder->seek(static_cast<double>(frames) / c.rate / 2));
    // The slack is 5% of the sound plus one MPEG block. For the stereo Vorbis case the seek goes
    // to 0.5 s, and 22050 frames are expected, give or take 2205 + 1152.
    EXPECT_NEAR(static_cast<double>(readAll(*decoder)), frames / 2.0, frames * 0.05 + 1152);
    // Seek takes seconds, and 1000 lies far past each of these sounds. It still succeeds and
    // leaves the decoder at the end.
    ASSERT_TRUE(decoder->seek(1000));
    EXPECT_EQ(readAll(*decoder), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, AudioDecoderFormats,
    testing::Values(FormatCase{"wave16mono", omsa_test::waveBytes(22050, 1, 16, 0.5), AudioDecoder::Kind::Wave, 22050, 1, 11025},
                    FormatCase{"wave8stereo", omsa_test::waveBytes(8000, 2, 8, 0.25), AudioDecoder::Kind::Wave, 8000, 2, 2000},
                    FormatCase{"vorbisStereo", omsa_test::oggBytes(44100, 2, 1.0), AudioDecoder::Kind::OggVorbis, 44100, 2, 44100},
                    FormatCase{"vorbisMono", omsa_test::oggBytes(22050, 1, 0.5), AudioDecoder::Kind::OggVorbis, 22050, 1, 11025},
                    FormatCase{"mpegStereo", omsa_test::mpegSilenceBytes(39, true), AudioDecoder::Kind::Mpeg, 44100, 2, 38 * 1152},
                    FormatCase{"mpegMonoId3", omsa_test::mpegSilenceBytes(20, false, true), AudioDecoder::Kind::Mpeg, 44100, 1, 19 * 1152}),
    [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

// Eight-bit WAVE samples are unsigned with silence at 128, so the decoder has to move the middle
// to zero as well as scale. The tolerance of 2/128 is two steps of the eight-bit scale.
TEST(AudioDecoder, EightBitSamplesBecomeSixteenBitAroundZero) {
    omsa_test::TempDir dir;
    ASSERT_TRUE(omsa_test::writeBytes(dir / "a.wav", omsa_test::waveBytes(8000, 1, 8, 0.01)));
    std::string error;
    auto decoder = AudioDecoder::open(dir / "a.wav", error);
    ASSERT_TRUE(decoder) << error;
    std::vector<int16_t> pcm;
    ASSERT_EQ(readAll(*decoder, &pcm), 80);
    for (size_t i = 0; i < pcm.size(); ++i) {
        EXPECT_NEAR(pcm[i] / 32768.0, omsa_test::toneAt(static_cast<long>(i), 8000, 0), 2.0 / 128) << i;
    }
}

TEST(AudioDecoder, AWaveCutShortEndsWhereItIsCut) {
    omsa_test::TempDir dir;
    std::string bytes = omsa_test::waveBytes(8000, 2, 16, 1.0);
    // With a 44-byte header and 8000 frames of 4 bytes, the file shrinks from 32044 to 16023
    // bytes. That leaves 15979 bytes of sound: 3994 whole frames, and 3 odd bytes that must not
    // count as a frame.
    bytes.resize(bytes.size() / 2 + 1);  // the data chunk still claims the whole second
    ASSERT_TRUE(omsa_test::writeBytes(dir / "cut.wav", bytes));
    std::string error;
    auto decoder = AudioDecoder::open(dir / "cut.wav", error);
    ASSERT_TRUE(decoder) << error;
    const long frames = readAll(*decoder);
    EXPECT_EQ(frames, static_cast<long>((bytes.size() - 44) / 4));
}

struct RefusedCase {
    const char* name;
    std::string bytes;
    std::string reason;  // the start of the error text
};

class AudioDecoderRefuses : public testing::TestWithParam<RefusedCase> {};

TEST_P(AudioDecoderRefuses, NamesTheReason) {
    const RefusedCase& c = GetParam();
    omsa_test::TempDir dir;
    ASSERT_TRUE(omsa_test::writeBytes(dir / "bad", c.bytes));
    std::string error;
    EXPECT_FALSE(AudioDecoder::open(dir / "bad", error));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It lets a case give just "MPEG: " and leave the rest of the text open.
    EXPECT_EQ(error.rfind(c.reason, 0), 0u) << error;
}

// Builds a WAVE file whose format fields are free to choose. The fmt chunk's body starts at byte
// 20, after the 12-byte RIFF header and the chunk's own 8 bytes. The new fields also take 16
// bytes, so the data chunk stays where it was. Three channels of 16 bits, for example, give 48000
// bytes a second and 6 bytes a frame.
std::string waveWith(int format, int channels, int bits) {
    std::string w = omsa_test::waveBytes(8000, 1, 16, 0.01);
    std::string fmt;
    omsa_test::putLE(fmt, static_cast<uint32_t>(format), 2);
    omsa_test::putLE(fmt, static_cast<uint32_t>(channels), 2);
    omsa_test::putLE(fmt, 8000, 4);
    omsa_test::putLE(fmt, static_cast<uint32_t>(8000 * channels * bits / 8), 4);
    omsa_test::putLE(fmt, static_cast<uint32_t>(channels * bits / 8), 2);
    omsa_test::putLE(fmt, static_cast<uint32_t>(bits), 2);
    return w.replace(20, 16, fmt);
}

// Texts with zero bytes are given their length, as a plain literal would end at the first zero.
// The two garbage cases begin with bytes that select a decoder, so the refusal comes from that
// decoder and carries its prefix.
INSTANTIATE_TEST_SUITE_P(
    Files, AudioDecoderRefuses,
    testing::Values(RefusedCase{"empty", "", "the file is empty"},
                    RefusedCase{"text", "just some text, no sound at all", "not a WAVE, Ogg Vorbis or MPEG audio file"},
                    RefusedCase{"riffOnly", std::string("RIFF\x04\x00\x00\x00WAVE", 12), "WAVE: no fmt chunk"},
                    RefusedCase{"dataFirst", std::string("RIFF\x0c\x00\x00\x00WAVEdata\x00\x00\x00\x00", 20),
                                "WAVE: the data chunk comes before the fmt chunk"},
                    RefusedCase{"float", waveWith(3, 1, 32), "WAVE: the sound is not PCM"},
                    RefusedCase{"threeChannels", waveWith(1, 3, 16), "WAVE: 3 channels"},
                    RefusedCase{"24bits", waveWith(1, 1, 24), "WAVE: 24 bits"},
                    RefusedCase{"hugeChunk", std::string("RIFF\x20\x00\x00\x00WAVEJUNK\xff\xff\xff\x7f", 20),
                                "WAVE: a chunk runs past the end of the file"},
                    RefusedCase{"oggGarbage", "OggS" + std::string(200, 'x'), "Ogg Vorbis: "},
                    RefusedCase{"mpegGarbage", std::string("\xff\xfb\x90\x00", 4) + std::string(300, '\x55'), "MPEG: "}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST(AudioDecoder, AMissingFileSaysSo) {
    std::string error;
    EXPECT_FALSE(AudioDecoder::open("/nonexistent/music.ogg", error));
    // Here the whole text is compared, with the path and the system's own reason.
    EXPECT_EQ(error, "cannot open /nonexistent/music.ogg: No such file or directory");
}

TEST(AudioDecoder, DamagedVorbisDataIsADecodeError) {
    const std::string bytes = omsa_test::damagedOggBytes();
    omsa_test::TempDir dir;
    ASSERT_TRUE(omsa_test::writeBytes(dir / "damaged.ogg", bytes));
    std::string error;
    auto decoder = AudioDecoder::open(dir / "damaged.ogg", error);
    ASSERT_TRUE(decoder) << error;
    // Opening succeeds because the damage shows only while decoding. The reason is therefore asked
    // of the decoder, not read from the string that open fills.
    EXPECT_EQ(readAll(*decoder), -1);
    EXPECT_EQ(decoder->error(), "a gap in the data");
}

}  // namespace OMSA_UNITY_ID
