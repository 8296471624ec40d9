// One empty frame of the engine on one thread playing both sides: the frame update
// (frame counter, the script's draw callback, the flush of an empty shared area, the
// hand-over by swapping the command buffers, the script's frame callback), then the
// render side's frame dispatching the empty stream and rewinding it.
#include <JavaScriptCore/JavaScript.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "bench/support/Median.h"
#include "brenn/JCBrenn.h"
#include "brenn/JCScriptRuntime.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCHolders.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCTlsData.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSObjBaseJSC.h"
#include "common/util/Log.h"
#include "render/JCBrennRender.h"

namespace {

// A script function of the current context made from its source text.
JSValueRef makeFunction(const char* source) {
    JSContextRef ctx = omsa::__TlsData::GetCurContext();
    omsa::JSStringHolder text(source);
    return JSEvaluateScript(ctx, text.get(), nullptr, nullptr, 0, nullptr);
}

// The runtime and render side of one engine thread, with the script's two callbacks.
struct EmptyFrameEngine {
    JSGlobalContextRef ctx;
    std::unique_ptr<omsa::JCScriptRuntime> runtime;
    JSObjBaseJSC brenn;  // stands for the "brenn" object, the callbacks' this
    JSObjectRef draw = nullptr, frame = nullptr;

    EmptyFrameEngine() : ctx(JSGlobalContextCreate(nullptr)) {
        omsa::g_nDebugLevel = 0;
        omsa::__TlsData::SetCurContext(ctx);
        omsa::JCBrenn::s_pBrennRender = std::make_shared<omsa::JCBrennRender>();
        runtime = std::make_unique<omsa::JCScriptRuntime>();
        brenn.createJSObj();
        runtime->setHandle(omsa::JCScriptRuntime::Handle::OnDraw, &brenn,
                           makeFunction("(function (t) { this.t = t; })"));
        runtime->setHandle(omsa::JCScriptRuntime::Handle::OnFrame, &brenn,
                           makeFunction("(function () { this.n = (this.n | 0) + 1; })"));
        draw = JSValueToObject(ctx, runtime->handle(omsa::JCScriptRuntime::Handle::OnDraw).getFunction(), nullptr);
        frame = JSValueToObject(ctx, runtime->handle(omsa::JCScriptRuntime::Handle::OnFrame).getFunction(), nullptr);
    }
    ~EmptyFrameEngine() {
        runtime->setHandle(omsa::JCScriptRuntime::Handle::OnDraw, nullptr, nullptr);
        runtime->setHandle(omsa::JCScriptRuntime::Handle::OnFrame, nullptr, nullptr);
        runtime.reset();
        omsa::JCBrenn::s_pBrennRender.reset();
        omsa::__TlsData::SetCurContext(nullptr);
        JSGlobalContextRelease(ctx);
    }
    void frameOnce() {
        runtime->onUpdate();
        omsa::JCBrenn::s_pBrennRender->renderFrame(0, false);
    }
    // The floor: the same two script functions called straight through the C API.
    void bareCalls(double t) {
        const JSValueRef arg = JSValueMakeNumber(ctx, t);
        JSObjectCallAsFunction(ctx, draw, brenn.getJsThis(), 1, &arg, nullptr);
        JSObjectCallAsFunction(ctx, frame, brenn.getJsThis(), 0, nullptr, nullptr);
    }
};

void BM_EmptyFrame(benchmark::State& state) {
    EmptyFrameEngine e;
    for (auto _ : state) e.frameOnce();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EmptyFrame);

// Rounds of 1,000 empty frames and of 1,000 pairs of bare calls, alternating; "ratio" is
// the median of the rounds' frame time over their bare time.
void BM_EmptyFrameOverTwoBareCallsRatio(benchmark::State& state) {
    constexpr int kRound = 1000;
    EmptyFrameEngine e;
    using Clock = std::chrono::steady_clock;
    std::vector<double> ratios, frames, bares;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kRound; ++i) e.bareCalls(i);
        const auto t1 = Clock::now();
        for (int i = 0; i < kRound; ++i) e.frameOnce();
        const auto t2 = Clock::now();
        bares.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count() / kRound);
        frames.push_back(std::chrono::duration<double, std::nano>(t2 - t1).count() / kRound);
        ratios.push_back(frames.back() / bares.back());
    }
    state.counters["bare_ns"] = omsa_bench::median(bares);
    state.counters["frame_ns"] = omsa_bench::median(frames);
    state.counters["ratio"] = omsa_bench::median(ratios);
}
BENCHMARK(BM_EmptyFrameOverTwoBareCallsRatio)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
