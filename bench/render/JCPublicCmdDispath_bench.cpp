// The public dispatcher's per-record cost: a stream of 100,000 performance-display
// records (PerfUpdateDt: dispatcher 0, command 26, series id, value) walked by the
// renderer's dispatcher table, against plain loops over the same words in the same run.
//   DispatchPublicStream: the dispatcher table and the public dispatcher, as a frame runs.
//   PlainLoopSameWork:    a loop that reads the words and feeds the same series directly;
//                         the goal is DispatchPublicStream within 2x of it.
//   PlainLoopReadOnly:    a loop that only reads the words, the floor of any walk.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "common/JCMemClass.h"
#include "render/JCBrennRender.h"
#include "render/JCCmdDispathManager.h"
#include "render/hud/JCPerfHUD.h"
#include "render/JCPublicCmd.h"

namespace {

constexpr int kRecords = 100000;

// The stream of kRecords PerfUpdateDt records over the three frame series.
std::unique_ptr<omsa::JCMemClass> makeStream() {
    auto s = std::make_unique<omsa::JCMemClass>(kRecords * 16, 59392);
    s->setAlign(true);
    for (int i = 0; i < kRecords; ++i) {
        const float value = static_cast<float>(i % 50);
        int32_t record[4] = {0, static_cast<int32_t>(omsa::JCPublicCmd::PerfUpdateDt), i % 3, 0};
        std::memcpy(&record[3], &value, 4);
        s->append(record, sizeof record);
    }
    return s;
}

void BM_DispatchPublicStream(benchmark::State& state) {
    omsa::JCBrennRender render;
    std::unique_ptr<omsa::JCMemClass> stream = makeStream();
    omsa::JCCmdDispathManager& table = render.getCmdDispathManager();
    for (auto _ : state) {
        stream->m_nReadPos = 0;
        table.dispatchRenderCmd(*stream, 1);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_DispatchPublicStream)->Unit(benchmark::kMicrosecond);

void BM_PlainLoopSameWork(benchmark::State& state) {
    omsa::JCPerfHUD::init();
    std::unique_ptr<omsa::JCMemClass> stream = makeStream();
    for (auto _ : state) {
        const char* p = stream->m_pBuffer;
        const char* end = p + stream->m_nDataSize;
        for (; p < end; p += 16) {
            int32_t id;
            float value;
            std::memcpy(&id, p + 8, 4);
            std::memcpy(&value, p + 12, 4);
            omsa::JCPerfHUD::updateData(id, value);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_PlainLoopSameWork)->Unit(benchmark::kMicrosecond);

void BM_PlainLoopReadOnly(benchmark::State& state) {
    std::unique_ptr<omsa::JCMemClass> stream = makeStream();
    for (auto _ : state) {
        const char* p = stream->m_pBuffer;
        const char* end = p + stream->m_nDataSize;
        float sum = 0;
        for (; p < end; p += 16) {
            int32_t id;
            float value;
            std::memcpy(&id, p + 8, 4);
            std::memcpy(&value, p + 12, 4);
            sum += value * static_cast<float>(id);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_PlainLoopReadOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
