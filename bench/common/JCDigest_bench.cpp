// MD5 and CRC-32 over 64 MB: the engine's functions against OpenSSL's MD5 and zlib's
// crc32 called directly. Compare the bytes-per-second columns of each pair.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <vector>

#include "common/util/JCCrc32.h"
#include "common/util/JCMD5.h"

namespace {

// Runs two pairs of benchmarks over one shared buffer of pseudo-random bytes, so both sides of a
// pair hash identical input. Each fetches the buffer before its timed loop, which keeps the
// filling out of the measurement, and reports iterations times kSize as bytes processed. The size,
// 67,108,864, also fits the 32-bit lengths that the CRC calls cast to.
constexpr size_t kSize = 64u << 20;

// The buffer is filled on the first call and kept until exit. The fixed seed gives the same bytes
// in every run.
const std::vector<unsigned char>& data() {
    static const std::vector<unsigned char> bytes = [] {
        std::vector<unsigned char> b(kSize);
        std::mt19937 rng(1);
        for (auto& x : b) x = static_cast<unsigned char>(rng());
        return b;
    }();
    return bytes;
}

void BM_JCMD5(benchmark::State& state) {
    const auto& d = data();
    for (auto _ : state) {
        // A new object per pass, so no digest state carries over.
        omsa::JCMD5 digest;
        digest.GenerateMD5(d.data(), d.size());
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kSize));
}
BENCHMARK(BM_JCMD5)->Unit(benchmark::kMillisecond);

void BM_OpenSslMD5(benchmark::State& state) {
    const auto& d = data();
    for (auto _ : state) {
        // Has room for the largest digest OpenSSL produces; MD5 fills 16 bytes.
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned int len = 0;
        EVP_Digest(d.data(), d.size(), out, &len, EVP_md5(), nullptr);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kSize));
}
BENCHMARK(BM_OpenSslMD5)->Unit(benchmark::kMillisecond);

void BM_JCCrc32(benchmark::State& state) {
    const auto& d = data();
    for (auto _ : state) {
        benchmark::DoNotOptimize(omsa::crc32(d.data(), static_cast<unsigned int>(d.size())));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kSize));
}
BENCHMARK(BM_JCCrc32)->Unit(benchmark::kMillisecond);

void BM_ZlibCrc32(benchmark::State& state) {
    const auto& d = data();
    for (auto _ : state) {
        // The leading :: selects zlib's function rather than the one in omsa; 0 is its starting
        // value.
        benchmark::DoNotOptimize(::crc32(0L, d.data(), static_cast<uInt>(d.size())));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kSize));
}
BENCHMARK(BM_ZlibCrc32)->Unit(benchmark::kMillisecond);

}  // namespace
