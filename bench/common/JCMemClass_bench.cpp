// Appending small command records into the engine's 256000-byte stream (step 59392)
// against a std::vector<uint8_t> reserved to the same size.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "common/JCMemClass.h"

namespace {

constexpr unsigned kStreamSize = 256000;
constexpr unsigned kStep = 59392;

// A typical record: dispatcher id, command id and four float arguments.
struct Record {
    int32_t dispatcher = 0;
    int32_t command = 7;
    float args[4] = {1.f, 2.f, 3.f, 4.f};
};

// Records come from a prepared table, as an encoder copies arguments it already holds.
const std::vector<Record>& records() {
    static const std::vector<Record> table = [] {
        std::vector<Record> t(64);
        for (size_t i = 0; i < t.size(); ++i) t[i].command = static_cast<int32_t>(i);
        return t;
    }();
    return table;
}

void BM_JCMemClassAppend(benchmark::State& state) {
    omsa::JCMemClass stream(kStreamSize, kStep);
    stream.setAlign(true);
    const auto& table = records();
    const int count = static_cast<int>(kStreamSize / sizeof(Record));
    for (auto _ : state) {
        stream.m_nDataSize = 0;
        for (int i = 0; i < count; ++i) stream.append(&table[i & 63], sizeof(Record));
        benchmark::DoNotOptimize(stream.m_pBuffer);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * count * sizeof(Record));
}
BENCHMARK(BM_JCMemClassAppend);

void BM_VectorAppend(benchmark::State& state) {
    std::vector<uint8_t> stream;
    stream.reserve(kStreamSize + kStep);
    const auto& table = records();
    const int count = static_cast<int>(kStreamSize / sizeof(Record));
    for (auto _ : state) {
        stream.clear();
        for (int i = 0; i < count; ++i) {
            const auto* p = reinterpret_cast<const uint8_t*>(&table[i & 63]);
            stream.insert(stream.end(), p, p + sizeof(Record));
        }
        benchmark::DoNotOptimize(stream.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * count * sizeof(Record));
}
BENCHMARK(BM_VectorAppend);

// Odd-sized records exercise the padding path of an aligned stream.
void BM_JCMemClassAppendPadded(benchmark::State& state) {
    omsa::JCMemClass stream(kStreamSize, kStep);
    stream.setAlign(true);
    const char bytes[13] = "abcdefghijkl";
    const int records = static_cast<int>(kStreamSize / 16);
    for (auto _ : state) {
        stream.m_nDataSize = 0;
        for (int i = 0; i < records; ++i) stream.append(bytes, 13);
        benchmark::DoNotOptimize(stream.m_pBuffer);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_JCMemClassAppendPadded);

}  // namespace
