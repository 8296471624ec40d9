// Music streaming against decoding alone, in the same run (goal: streaming at most 1.3
// times the reference):
//   OggStreamIntoOpenAL: 60 s of stereo Ogg Vorbis at 44100 Hz decoded by the music
//   player's decoder and streamed through its ring of OpenAL buffers into a source until
//   the stream ends: what the player's thread does. The source is played by a loopback
//   device, whose mix the benchmark pulls as fast as it can be made (OpenAL Soft's null
//   device mixes in real time and would take the full 60 s); the mixing is OpenAL's own
//   work, done on its mixer thread when the player plays, and is left out of the time.
//   OggReadIntoMemory: the reference, vorbisfile's ov_read of the same file into memory.
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "oskit/AudioDecoder.h"
#include "oskit/AudioStream.h"
#include "support/LoopbackAudio.h"
#include "support/SoundFiles.h"

namespace {

constexpr int kRate = 44100;
constexpr double kSeconds = 60;

// The music, written once for the run and removed at its end.
const std::string& oggFile() {
    static const struct MusicFile {
        MusicFile() : path("/tmp/omsa-bench-music-" + std::to_string(::getpid()) + ".ogg") {
            omsa_test::writeBytes(path, omsa_test::oggBytes(kRate, 2, kSeconds, 0.4f, true));
        }
        ~MusicFile() { std::remove(path.c_str()); }
        std::string path;
    } file;
    return file.path;
}

void OggReadIntoMemory(benchmark::State& state) {
    const std::string& path = oggFile();
    for (auto _ : state) {
        OggVorbis_File vf;
        if (ov_fopen(path.c_str(), &vf) != 0) {
            state.SkipWithError("ov_fopen failed");
            return;
        }
        std::vector<char> pcm(static_cast<size_t>(kRate * kSeconds * 4) + 65536);
        size_t at = 0;
        int link = 0;
        for (long got; (got = ov_read(&vf, pcm.data() + at, static_cast<int>(std::min<size_t>(pcm.size() - at, 65536)),
                                      0, 2, 1, &link)) > 0;) {
            at += static_cast<size_t>(got);
        }
        benchmark::DoNotOptimize(pcm.data());
        ov_clear(&vf);
        state.counters["frames"] = static_cast<double>(at / 4);
    }
}
BENCHMARK(OggReadIntoMemory)->Unit(benchmark::kMillisecond);

void OggStreamIntoOpenAL(benchmark::State& state) {
    const std::string& path = oggFile();
    omsa_test::LoopbackAudio audio(kRate);
    if (!audio.isValid()) {
        state.SkipWithError("no OpenAL loopback device");
        return;
    }
    for (auto _ : state) {
        std::string error;
        std::unique_ptr<oskit::AudioDecoder> decoder = oskit::AudioDecoder::open(path, error);
        if (!decoder) {
            state.SkipWithError(error.c_str());
            return;
        }
        oskit::AudioStream stream(*decoder, 0);
        stream.play();
        long mixed = 0;
        // A buffer's worth of mixing between pumps, as the player's thread pumps a few
        // times a buffer.
        while (stream.pump() == oskit::AudioStream::State::Playing) {
            state.PauseTiming();
            audio.render(static_cast<int>(oskit::AudioStream::kBufferFrames / 2));
            state.ResumeTiming();
            mixed += oskit::AudioStream::kBufferFrames / 2;
        }
        state.counters["frames"] = static_cast<double>(mixed);
    }
}
BENCHMARK(OggStreamIntoOpenAL)->Unit(benchmark::kMillisecond);

}  // namespace
