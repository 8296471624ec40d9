// One empty frame of the engine on one thread playing both sides: the frame update
// (frame counter, the script's draw callback, the flush of an empty shared area, the
// hand-over by swapping the command buffers, the script's frame callback), then the
// render side's frame dispatching the empty stream and rewinding it.
#include <JavaScriptCore/JavaScript.h>

#include <benchmark/benchmark.h>

#include <memory>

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

void BM_EmptyFrame(benchmark::State& state) {
    omsa::g_nDebugLevel = 0;
    JSGlobalContextRef ctx = JSGlobalContextCreate(nullptr);
    omsa::__TlsData::SetCurContext(ctx);
    {
        omsa::JCBrenn::s_pBrennRender = std::make_shared<omsa::JCBrennRender>();
        omsa::JCBrennRender& render = *omsa::JCBrenn::s_pBrennRender;
        auto runtime = std::make_unique<omsa::JCScriptRuntime>();
        JSObjBaseJSC brenn;  // stands for the "brenn" object, the callbacks' this
        brenn.createJSObj();
        runtime->m_kOnDrawHandle.set(1, &brenn, makeFunction("(function (t) { this.t = t; })"));
        runtime->m_kOnFrameHandle.set(0, &brenn, makeFunction("(function () { this.n = (this.n | 0) + 1; })"));

        for (auto _ : state) {
            runtime->onUpdate();
            render.renderFrame(0, false);
        }
        state.SetItemsProcessed(state.iterations());

        runtime->m_kOnDrawHandle.set(1, nullptr, nullptr);
        runtime->m_kOnFrameHandle.set(0, nullptr, nullptr);
        runtime.reset();
        omsa::JCBrenn::s_pBrennRender.reset();
    }
    omsa::__TlsData::SetCurContext(nullptr);
    JSGlobalContextRelease(ctx);
}
BENCHMARK(BM_EmptyFrame);

}  // namespace
