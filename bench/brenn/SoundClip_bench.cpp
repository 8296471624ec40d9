// Sound clips (goal: the clip decoder at most 1.3 times the reference):
//   OggClipDecode: 60 s of stereo Ogg Vorbis at 44100 Hz decoded whole by the clip
//   decoder, from the file's bytes in memory, into a clip of its own, its buffer grown
//   from the first size each time, as for the first long clip of a run.
//   OggReadLoop: the reference, a plain ov_read loop over the same bytes (opened the
//   same way) into a buffer of the decoded size.
//   OggClipOverReadLoopRatio: the two in alternating rounds, so that a loaded machine
//   slows them alike; "ratio" is the median of the rounds' ratios of thread CPU time
//   (which counts the kernel's work on the thread's page faults), "ratio_wall" the same
//   of wall time. "ratio_fresh" compares with the loop into a new buffer of the decoded
//   size each round, which pays for fresh pages as a new clip does.
//   Where the first touch of a page is costly (a virtual machine), OggClipDecode over
//   OggReadLoop is mostly the new clip's fresh pages, which the reference's reused buffer
//   never pays: with malloc told to keep freed memory (GLIBC_TUNABLES=
//   glibc.malloc.trim_threshold=2000000000:glibc.malloc.mmap_threshold=2000000000) the
//   two take the same time.
//   CachedClipPlay: plays of a cached 100 ms clip: a source from the pool, a buffer
//   made and filled with the clip's PCM, the play started; reported per play. The
//   sources are freed by the end polling once a loopback device has mixed the sounds
//   out (outside the timing), as the script frame does.
#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <vorbis/vorbisfile.h>

#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "brenn/audio/JCAudioWavPlayer.h"
#include "brenn/audio/JCOggParser.h"
#include "bench/support/Median.h"
#include "brenn/audio/JCWaveInfo.h"
#include "support/SoundFiles.h"

namespace {

constexpr int kRate = 44100;

const std::string& oggClip() {
    static const std::string bytes = omsa_test::oggBytes(kRate, 2, 60.0, 0.4f, true);
    return bytes;
}

// The accumulation buffer back at its first size, as before the first clip of a run.
void resetParser(omsa::JCOggParser* parser) {
    parser->m_pBuffer.reset(static_cast<char*>(std::malloc(44100)));
    parser->m_nCapacity = 44100;
}

// The decoded bytes of a bare ov_read loop into pcm (size bytes); -1 when the bytes do
// not open.
long readLoop(std::string& bytes, char* pcm, size_t size) {
    OggVorbis_File vf;
    if (ov_open_callbacks(nullptr, &vf, bytes.data(), static_cast<long>(bytes.size()), OV_CALLBACKS_DEFAULT) < 0) {
        return -1;
    }
    size_t at = 0;
    int link = 0;
    for (long got; (got = ov_read(&vf, pcm + at, 4096, 0, 2, 1, &link)) > 0;) {
        at += static_cast<size_t>(got);
        if (at + 4096 > size) break;
    }
    benchmark::DoNotOptimize(pcm);
    ov_clear(&vf);
    return static_cast<long>(at);
}

void OggClipDecode(benchmark::State& state) {
    std::string bytes = oggClip();
    omsa::JCOggParser* parser = omsa::JCOggParser::GetInstance();
    for (auto _ : state) {
        // The buffer the decoder keeps between clips goes back to its first size, so
        // that every decode pays for the growth.
        state.PauseTiming();
        resetParser(parser);
        state.ResumeTiming();
        std::unique_ptr<omsa::JCWaveInfo> clip(parser->GetWaveInfo(
            nullptr, reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size())));
        if (!clip) {
            state.SkipWithError("the clip did not decode");
            return;
        }
        benchmark::DoNotOptimize(clip->m_pPCM.get());
        state.counters["bytes"] = clip->m_nPCMLength;
    }
}
BENCHMARK(OggClipDecode)->Unit(benchmark::kMillisecond);

void OggReadLoop(benchmark::State& state) {
    std::string bytes = oggClip();
    std::vector<char> pcm(static_cast<size_t>(kRate) * 60 * 4 + 65536);
    for (auto _ : state) {
        const long at = readLoop(bytes, pcm.data(), pcm.size());
        if (at < 0) {
            state.SkipWithError("ov_open_callbacks failed");
            return;
        }
        state.counters["bytes"] = static_cast<double>(at);
    }
}
BENCHMARK(OggReadLoop)->Unit(benchmark::kMillisecond);

void OggClipOverReadLoopRatio(benchmark::State& state) {
    std::string bytes = oggClip();
    std::vector<char> pcm(static_cast<size_t>(kRate) * 60 * 4 + 65536);
    omsa::JCOggParser* parser = omsa::JCOggParser::GetInstance();
    struct Times {
        double cpu, wall;
    };
    auto now = [] {
        timespec cpu;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
        timespec wall;
        clock_gettime(CLOCK_MONOTONIC, &wall);
        return Times{cpu.tv_sec * 1e3 + cpu.tv_nsec / 1e6, wall.tv_sec * 1e3 + wall.tv_nsec / 1e6};
    };
    std::vector<double> clips, loops, ratios, wallRatios, freshRatios;
    for (auto _ : state) {
        resetParser(parser);
        const Times t0 = now();
        std::unique_ptr<omsa::JCWaveInfo> clip(parser->GetWaveInfo(
            nullptr, reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size())));
        clip.reset();
        const Times t1 = now();
        const long at = readLoop(bytes, pcm.data(), pcm.size());
        const Times t2 = now();
        // Not written before: the loop's writes are the first touches.
        auto fresh = std::make_unique_for_overwrite<char[]>(pcm.size());
        const long freshAt = readLoop(bytes, fresh.get(), pcm.size());
        fresh.reset();
        const Times t3 = now();
        if (at <= 0 || freshAt != at) {
            state.SkipWithError("the clip did not decode");
            return;
        }
        clips.push_back(t1.cpu - t0.cpu);
        loops.push_back(t2.cpu - t1.cpu);
        ratios.push_back(clips.back() / loops.back());
        wallRatios.push_back((t1.wall - t0.wall) / (t2.wall - t1.wall));
        freshRatios.push_back(clips.back() / (t3.cpu - t2.cpu));
    }
    state.counters["clip_cpu_ms"] = omsa_bench::median(clips);
    state.counters["loop_cpu_ms"] = omsa_bench::median(loops);
    state.counters["ratio"] = omsa_bench::median(ratios);
    state.counters["ratio_wall"] = omsa_bench::median(wallRatios);
    state.counters["ratio_fresh"] = omsa_bench::median(freshRatios);
}
BENCHMARK(OggClipOverReadLoopRatio)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void CachedClipPlay(benchmark::State& state) {
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                            ALC_FREQUENCY, kRate, 0};
    ALCcontext* context = device != nullptr ? alcCreateContext(device, attrs) : nullptr;
    if (context == nullptr) {
        state.SkipWithError("no loopback device");
        if (device != nullptr) alcCloseDevice(device);
        return;
    }
    alcMakeContextCurrent(context);
    {
        omsa::JCAudioWavPlayer player(nullptr, context);
        std::string file = omsa_test::waveBytes(kRate, 2, 16, 0.1);
        player.AddWaveInfo("clip.wav", reinterpret_cast<unsigned char*>(file.data()), static_cast<int>(file.size()),
                           nullptr, nullptr, false);
        std::vector<int16_t> mix(static_cast<size_t>(kRate) / 5 * 2);
        constexpr int kBatch = 100;
        for (auto _ : state) {
            for (int i = 0; i < kBatch; ++i) benchmark::DoNotOptimize(player.playAudio(nullptr, "clip.wav", false));
            state.PauseTiming();
            alcRenderSamplesSOFT(device, mix.data(), kRate / 5);
            player.checkWavePlayEnd();
            state.ResumeTiming();
        }
        state.SetItemsProcessed(state.iterations() * kBatch);
        state.counters["per play"] = benchmark::Counter(static_cast<double>(state.iterations() * kBatch),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
}
BENCHMARK(CachedClipPlay)->Iterations(10)->Unit(benchmark::kMicrosecond);

}  // namespace
