// The frame hand-over between the script thread and the render side.
//   EmptyFrame*: one empty frame handed over and its empty stream dispatched, once with
//   one thread playing both sides and once with a real render thread.
//   HandOver*: a 256000-byte frame given to the render side by swapping the two command
//   buffers, against the same bytes copied under a mutex into the render side's buffer.
//   Both render sides dispatch the frame, one record that spans the whole stream.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "common/JCMemClass.h"
#include "common/util/Log.h"
#include "render/JCBrennRender.h"
#include "render/JCCmdDispathManager.h"
#include "render/JCICmdDispatch.h"

namespace {

constexpr unsigned kStreamSize = 256000;
constexpr unsigned kStep = 59392;

// Consumes one record [command][int n][n bytes] without looking at the bytes.
class SkipDispatch : public omsa::JCICmdDispatch {
public:
    bool restartJSThread() override { return true; }
    bool dispatchRenderCmdWhenLostedDevice(omsa::JCMemClass& s, int f) override {
        return dispatchRenderCmd(s, f);
    }
    bool dispatchRenderCmd(omsa::JCMemClass& s, int) override {
        if (!omsa::cmdRecordFits(s, 8)) return true;
        const uint32_t n = omsa::cmdRead<uint32_t>(s, 4);
        s.m_nReadPos += 8 + omsa::cmdPaddedSize(s, n);
        return true;
    }
};

std::unique_ptr<omsa::JCMemClass> newStream() {
    auto s = std::make_unique<omsa::JCMemClass>(kStreamSize, kStep);
    s->setAlign(true);
    return s;
}

// Writes the one record of a full frame: dispatcher 1, command 0, the rest as bytes.
void fillFrame(omsa::JCMemClass& s) {
    s.m_nDataSize = 0;
    const int32_t head[3] = {1, 0, static_cast<int32_t>(kStreamSize - 12)};
    s.append(head, sizeof head);
    s.appendEmpty(kStreamSize - 12);
    std::memset(s.m_pBuffer + 12, 0x5a, kStreamSize - 12);
}

void BM_EmptyFrameOneThread(benchmark::State& state) {
    omsa::JCBrennRender render;
    std::unique_ptr<omsa::JCMemClass> script = newStream();
    int groups = 0, vertices = 0, nodes = 0;
    for (auto _ : state) {
        render.setRenderData(script, groups, vertices, nodes);
        render.renderFrame(0, false);
    }
}
BENCHMARK(BM_EmptyFrameOneThread);

void BM_EmptyFrameTwoThreads(benchmark::State& state) {
    omsa::g_nDebugLevel = 2;  // no "render will exit" line per run
    omsa::JCBrennRender render;
    std::atomic<bool> done{false};
    std::thread renderThread([&] {
        while (!done.load()) render.renderFrame(0, false);
    });
    std::unique_ptr<omsa::JCMemClass> script = newStream();
    int groups = 0, vertices = 0, nodes = 0;
    for (auto _ : state) render.setRenderData(script, groups, vertices, nodes);
    render.m_kRenderSemaphore.waitUntilNoData();
    done = true;
    render.willExit();
    renderThread.join();
}
BENCHMARK(BM_EmptyFrameTwoThreads)->UseRealTime();

void BM_HandOverSwap256000(benchmark::State& state) {
    omsa::JCBrennRender render;
    render.getCmdDispathManager().pushCmdDispaths(1, std::make_unique<SkipDispatch>());
    std::unique_ptr<omsa::JCMemClass> script = newStream();
    fillFrame(*script);
    fillFrame(*render.getRenderCmdBuffer());
    int groups = 0, vertices = 0, nodes = 0;
    for (auto _ : state) {
        script->m_nDataSize = kStreamSize;  // the script has filled its buffer again
        render.setRenderData(script, groups, vertices, nodes);
        render.renderFrame(0, false);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kStreamSize);
}
BENCHMARK(BM_HandOverSwap256000);

void BM_HandOverCopy256000(benchmark::State& state) {
    omsa::JCCmdDispathManager table;
    table.pushCmdDispaths(1, std::make_unique<SkipDispatch>());
    auto script = newStream();
    auto renderSide = newStream();
    fillFrame(*script);
    std::mutex lock;
    for (auto _ : state) {
        {
            std::lock_guard<std::mutex> hold(lock);
            std::memcpy(renderSide->m_pBuffer, script->m_pBuffer, script->m_nDataSize);
            renderSide->m_nDataSize = script->m_nDataSize;
        }
        std::lock_guard<std::mutex> hold(lock);
        table.dispatchRenderCmd(*renderSide, 1);
        renderSide->m_nDataSize = 0;
        renderSide->m_nReadPos = 0;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kStreamSize);
}
BENCHMARK(BM_HandOverCopy256000);

}  // namespace
