// The canvas's headline figure: N 32 x 32 sprites from one texture, drawn every frame
// with drawImage by the sprite benchmark bundle (bench/canvas/bunnymark), in a
// 1024 x 768 GL view on Mesa.
//
// The bundle's own script runs in a script context of its own, over small stand-ins of
// the engine objects it uses ("brenn", "context", "image"): its draw callback moves the
// sprites and writes one drawImage record per sprite into its shared command area. A
// frame is then timed from the hand-over to a finished frame: the records are walked by
// the dispatcher table into the canvas dispatcher and its context, the canvas's mesh is
// sent to the GPU and drawn, and glFinish waits for the pixels. The script's part of the
// frame (not in the frame time) is reported beside it per sprite ("script_ns_per_sprite").
//
// Three script-side figures put the cost of one draw record in context, per record
// ("ns_per_record"): the bundle's encoder (BM_ScriptDrawRecord, goal <= 5 ns), the same
// eleven words written inline into a typed array (BM_ScriptBareRecordWrite), and one
// call of a native function with five numbers (BM_ScriptNativeCall5), the least a native
// drawImage per sprite would cost.
//
// bench/canvas/run_canvas_bench.py runs this program together with the raw GL limit and
// headless Chromium's canvas on the same scene and prints the ratios.
#include <GLES2/gl2.h>
#include <JavaScriptCore/JavaScript.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "brenn/JSWrapper/JSInterface/JSC/JSCHolders.h"
#include "common/JCMemClass.h"
#include "common/JCSystemConfig.h"
#include "oskit/GlView.h"
#include "render/gpu/JCBrennMesh2D.h"
#include "render/gpu/JCDepthStencilDetach.h"
#include "render/codecs/BitmapData.h"
#include "render/canvas/JCHtml5Render.h"
#include "render/gpu/JC2DShaderManager.h"
#include "render/JCCmdDispathManager.h"
#include "render/images/JCImage.h"
#include "render/images/JCImageManager.h"
#include "render/gpu/JCRenderer.h"
#include "render/gpu/JCResManager.h"
#include "support/BundleText.h"
#include "support/SamplePrograms.h"

namespace {

using namespace omsa;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kCanvasId = 1;
constexpr int kRecordsPerRun = 10000;

std::string readFile(const std::string& root, const char* name) {
    std::string text = omsa_test::bundleText(root, name);
    if (text.empty()) {
        std::fprintf(stderr, "cannot read %s/%s\n", root.c_str(), name);
        std::abort();
    }
    return text;
}

// ---- The render side: a GL view, the 2D programs, images and one screen canvas ----

class RenderSide {
public:
    static RenderSide& get() {
        static RenderSide side;
        return side;
    }

    // Registers RGBA pixels as an image; its id.
    int registerImage(const char* pixels, int w, int h) {
        BitmapData bitmap;
        bitmap.m_nWidth = w;
        bitmap.m_nHeight = h;
        bitmap.m_fTextureWidth = static_cast<float>(w);
        bitmap.m_fTextureHeight = static_cast<float>(h);
        bitmap.m_pImageData = new char[static_cast<size_t>(w) * h * 4];
        std::memcpy(bitmap.m_pImageData, pixels, static_cast<size_t>(w) * h * 4);
        auto image = std::make_unique<JCImage>();
        image->setManager(nullptr, &m_kResManager, nullptr, &m_kImages);
        image->setBitmapData(bitmap);
        const int id = m_kImages.getImageID();
        m_kImages.setImage(id, image.release());
        return id;
    }

    // One frame from the hand-over to finished pixels.
    void frame(JCMemClass& records) {
        // As the renderer's frame: the view's depth and stencil buffers stay off.
        m_kDepthStencil.beginFrame();
        glClearColor(0.f, 0.f, 0.f, 1.f);
        m_kDepthStencil.clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        m_kTable.dispatchRenderCmd(records, ++m_nFrame);
        m_pCanvas->getContext()->renderToGpu();
        glFinish();
    }

    // Only the engine's part of a frame: the records walked into the canvas's mesh, which
    // is then emptied unsent.
    void batch(JCMemClass& records) {
        m_kTable.dispatchRenderCmd(records, ++m_nFrame);
        m_pCanvas->getContext()->getMesh()->resetData();
        m_pCanvas->getContext()->renderToGpu();
    }

private:
    RenderSide() {
        std::string error;
        m_pView = oskit::GlView::create({.width = kWidth, .height = kHeight}, &error);
        if (!m_pView) {
            std::fprintf(stderr, "no GL view: %s\n", error.c_str());
            std::abort();
        }
        m_pView->bindDrawable();
        JCRenderer::init();
        g_nInnerHeight = kHeight;
        if (const char* missing = omsa_test::loadSamplePrograms(m_kPrograms)) {
            std::fprintf(stderr, "cannot read %s of the sample bundle\n", missing);
            std::abort();
        }
        auto canvas = std::make_unique<JCHtml5Render>(kCanvasId, &m_kResManager, &m_kImages, &m_kPrograms, nullptr,
                                                      nullptr, nullptr);
        canvas->setCanvasSize(kWidth, kHeight);
        canvas->setCanvasType(CANVAS_TYPE_MAIN);
        canvas->getContext()->setViewDepthStencil(&m_kDepthStencil);
        m_pCanvas = canvas.get();
        m_kTable.pushCmdDispaths(kCanvasId, std::move(canvas));
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }

    std::unique_ptr<oskit::GlView> m_pView;
    JCDepthStencilDetach m_kDepthStencil;
    JCResManager m_kResManager{512 * 1024 * 1024};
    JCImageManager m_kImages;
    JC2DShaderManager m_kPrograms;
    JCCmdDispathManager m_kTable;
    JCHtml5Render* m_pCanvas = nullptr;
    int m_nFrame = 0;
};

// ---- The script side ----

// A script context with the bundle's scripts loaded over stand-ins of the engine objects.
class BundleScript {
public:
    explicit BundleScript(int sprites) {
        m_ctx = JSGlobalContextCreate(nullptr);
        s_pCurrent = this;
        addFunction("__setCmdBuffer", [](JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[],
                                         JSValueRef*) -> JSValueRef {
            if (argc >= 1) s_pCurrent->m_pArea = protect(JSValueToObject(ctx, argv[0], nullptr));
            return JSValueMakeUndefined(ctx);
        });
        addFunction("__setOnDraw", [](JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[],
                                      JSValueRef*) -> JSValueRef {
            if (argc >= 1) s_pCurrent->m_pDraw = protect(JSValueToObject(ctx, argv[0], nullptr));
            return JSValueMakeUndefined(ctx);
        });
        addFunction("__putBitmapData", [](JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc,
                                          const JSValueRef argv[], JSValueRef*) -> JSValueRef {
            if (argc < 3) return JSValueMakeNumber(ctx, -1);
            JSObjectRef buffer = JSValueToObject(ctx, argv[0], nullptr);
            const auto* pixels = static_cast<const char*>(JSObjectGetArrayBufferBytesPtr(ctx, buffer, nullptr));
            const int w = static_cast<int>(JSValueToNumber(ctx, argv[1], nullptr));
            const int h = static_cast<int>(JSValueToNumber(ctx, argv[2], nullptr));
            return JSValueMakeNumber(ctx, RenderSide::get().registerImage(pixels, w, h));
        });
        addFunction("__native5", [](JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[],
                                    JSValueRef*) -> JSValueRef {
            if (argc >= 5) {
                double sum = 0;
                for (size_t i = 0; i < 5; ++i) sum += JSValueToNumber(ctx, argv[i], nullptr);
                benchmark::DoNotOptimize(sum);
            }
            return JSValueMakeUndefined(ctx);
        });
        eval("var brenn = { setCmdBuffer: function (ab) { __setCmdBuffer(ab); },"
             "              setOnDraw: function (fn) { __setOnDraw(fn); }, setOnFrame: function () {} };"
             "function context() { this.brennID = " + std::to_string(kCanvasId) + "; }"
             "context.prototype.setSize = function () {};"
             "function image() { this.brennImgId = -1; }"
             "image.prototype.putBitmapData = function (ab, w, h) { this.brennImgId = __putBitmapData(ab, w, h); };");
        const std::string root = std::string(OMSA_SOURCE_DIR) + "/bench/canvas/bunnymark";
        eval(readFile(root, "scripts/runtimeInit.js"));
        eval("window.spriteCount = " + std::to_string(sprites) + ";");
        // As the engine runs a start script: a strict-mode function of window.
        eval("(function (window) {'use strict';\n" + readFile(root, "scripts/apploader.js") + "\n})(this);");
        if (m_pArea == nullptr || m_pDraw == nullptr) {
            std::fprintf(stderr, "the bundle set no command area or no draw callback\n");
            std::abort();
        }
        // The records of the start (the canvas's type) are the engine's business: the
        // canvas here is made a screen canvas directly.
        JCMemClass discard(1024, 1024);
        flushInto(discard);
    }

    ~BundleScript() {
        if (m_pArea) JSValueUnprotect(m_ctx, m_pArea);
        if (m_pDraw) JSValueUnprotect(m_ctx, m_pDraw);
        s_pCurrent = nullptr;
        JSGlobalContextRelease(m_ctx);
    }

    JSValueRef eval(const std::string& text) {
        JSStringHolder script(text.c_str());
        JSValueRef exception = nullptr;
        JSValueRef value = JSEvaluateScript(m_ctx, script.get(), nullptr, nullptr, 1, &exception);
        if (exception != nullptr) {
            JSStringHolder message(JSValueToStringCopy(m_ctx, exception, nullptr));
            std::string utf8(JSStringGetMaximumUTF8CStringSize(message.get()) + 1, '\0');
            JSStringGetUTF8CString(message.get(), utf8.data(), utf8.size());
            std::fprintf(stderr, "script error: %s\n", utf8.c_str());
            std::abort();
        }
        return value;
    }
    // A function value made by the text, kept for calls.
    JSObjectRef function(const std::string& text) { return protect(JSValueToObject(m_ctx, eval(text), nullptr)); }
    void call(JSObjectRef fn) { JSObjectCallAsFunction(m_ctx, fn, nullptr, 0, nullptr, nullptr); }

    // The draw callback: the sprites move and their records go into the area.
    void draw() { call(m_pDraw); }
    // What the engine's flush does: the area's records are appended to the frame's
    // buffer and the area is rewound.
    void flushInto(JCMemClass& frame) {
        auto* area = static_cast<char*>(JSObjectGetArrayBufferBytesPtr(m_ctx, m_pArea, nullptr));
        int32_t fill = 0;
        std::memcpy(&fill, area, 4);
        if (fill > 4) frame.append(area + 4, fill - 4);
        const int32_t empty = 4;
        std::memcpy(area, &empty, 4);
    }

private:
    static JSObjectRef protect(JSObjectRef object) {
        if (object != nullptr) JSValueProtect(s_pCurrent->m_ctx, object);
        return object;
    }
    void addFunction(const char* name, JSObjectCallAsFunctionCallback fn) {
        JSStringHolder n(name);
        JSObjectSetProperty(m_ctx, JSContextGetGlobalObject(m_ctx), n.get(),
                            JSObjectMakeFunctionWithCallback(m_ctx, n.get(), fn), 0, nullptr);
    }

    static BundleScript* s_pCurrent;
    JSGlobalContextRef m_ctx = nullptr;
    JSObjectRef m_pArea = nullptr;
    JSObjectRef m_pDraw = nullptr;
};

BundleScript* BundleScript::s_pCurrent = nullptr;

// ---- Frames ----

void BM_CanvasSprites(benchmark::State& state) {
    const int sprites = static_cast<int>(state.range(0));
    RenderSide& render = RenderSide::get();
    BundleScript script(sprites);
    JCMemClass records(256000, 59392);
    records.setAlign(true);
    double scriptSeconds = 0;
    // Two frames first, as every figure of the comparison is taken after a warm-up. Each
    // must draw one quad per sprite: records the canvas does not take whole would make
    // the figure one of something else.
    for (int i = 0; i < 2; ++i) {
        records.m_nDataSize = records.m_nReadPos = 0;
        script.draw();
        script.flushInto(records);
        JCBrennMesh::s_nCurrentFrameVertextNum = 0;
        render.frame(records);
        if (JCBrennMesh::s_nCurrentFrameVertextNum != 4 * sprites) {
            state.SkipWithError("the frame did not draw one quad per sprite");
            return;
        }
    }
    for (auto _ : state) {
        records.m_nDataSize = records.m_nReadPos = 0;
        const Clock::time_point s0 = Clock::now();
        script.draw();
        script.flushInto(records);
        const Clock::time_point t0 = Clock::now();
        render.frame(records);
        const Clock::time_point t1 = Clock::now();
        scriptSeconds += std::chrono::duration<double>(t0 - s0).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["script_ns_per_sprite"] =
        benchmark::Counter(scriptSeconds * 1e9 / (static_cast<double>(state.iterations()) * sprites));
}
BENCHMARK(BM_CanvasSprites)->Arg(1000)->Arg(10000)->Arg(50000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The engine's share of BM_CanvasSprites: from the hand-over to a mesh ready to send,
// per sprite ("ns_per_sprite").
void BM_CanvasBatching(benchmark::State& state) {
    const int sprites = static_cast<int>(state.range(0));
    RenderSide& render = RenderSide::get();
    BundleScript script(sprites);
    JCMemClass records(256000, 59392);
    records.setAlign(true);
    script.draw();
    script.flushInto(records);
    for (auto _ : state) {
        records.m_nReadPos = 0;
        render.batch(records);
    }
    state.counters["ns_per_sprite"] = benchmark::Counter(
        static_cast<double>(sprites), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CanvasBatching)->Arg(10000)->Unit(benchmark::kMicrosecond);

// ---- One record on the script side ----

// warmUp runs first, so that the functions the loop calls are compiled in their
// steady state before the loop's own compilation decides whether to inline them.
void runLoop(benchmark::State& state, const std::string& maker, const std::string& warmUp = "") {
    BundleScript script(1);
    if (!warmUp.empty()) script.eval(warmUp);
    JSObjectRef loop = script.function(maker);
    for (auto _ : state) script.call(loop);
    state.counters["ns_per_record"] =
        benchmark::Counter(static_cast<double>(kRecordsPerRun), benchmark::Counter::kIsIterationInvariantRate |
                                                                    benchmark::Counter::kInvert);
}

const std::string kN = std::to_string(kRecordsPerRun);

// The encoder is warmed from a caller of its own first: the script engine compiles a
// loop that calls a method still cold without inlining it, and keeps that code (some
// 13 ns a record here); warmed, the record costs about what the bare writes cost.
void BM_ScriptDrawRecord(benchmark::State& state) {
    const std::string call = "e.drawImage9(1, 0, i, 2, 32, 32, i, 3, 32, 32)";
    runLoop(state,
            "(function (n) { var e = new bench.CanvasEncoder(64 + 48 * n);"
            " return function () { e.i32[0] = 4; for (var i = 0; i < n; i++) " + call + "; }; })(" + kN + ")",
            "(function (n) { var e = new bench.CanvasEncoder(64 + 48 * n);"
            " var warm = function () { e.i32[0] = 4; for (var i = 0; i < n; i++) " + call + "; };"
            " for (var r = 0; r < 1000; r++) warm(); })(" + kN + ")");
}
BENCHMARK(BM_ScriptDrawRecord);

void BM_ScriptBareRecordWrite(benchmark::State& state) {
    runLoop(state, "(function (n) { var ab = new ArrayBuffer(64 + 48 * n), i32 = new Int32Array(ab),"
                   " f32 = new Float32Array(ab); return function () { var p = 1;"
                   "  for (var i = 0; i < n; i++, p += 11) { i32[p] = 1; i32[p + 1] = 5; i32[p + 2] = 0;"
                   "   f32[p + 3] = i; f32[p + 4] = 2; f32[p + 5] = 32; f32[p + 6] = 32; f32[p + 7] = i;"
                   "   f32[p + 8] = 3; f32[p + 9] = 32; f32[p + 10] = 32; } i32[0] = p << 2; }; })(" +
                       kN + ")");
}
BENCHMARK(BM_ScriptBareRecordWrite);

void BM_ScriptNativeCall5(benchmark::State& state) {
    runLoop(state, "(function (n) { return function () { for (var i = 0; i < n; i++) __native5(i, 2, 3, 4, 5); }; })(" +
                       kN + ")");
}
BENCHMARK(BM_ScriptNativeCall5);

}  // namespace
