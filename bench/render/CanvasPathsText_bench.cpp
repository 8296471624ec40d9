// The canvas's path and text figures: one frame of a 1024 x 768 screen canvas on Mesa,
// timed from the first draw call to the finished pixels (glFinish).
//   Arcs: 2,000 filled circles (beginPath, arc of a full turn, fill), each a path of 33
//   points triangulated by the path library.
//   FillText: 2,000 single-line texts ("Score 1234" and the like) in a 16-pixel font, each
//   glyph a quad from the glyph atlas (glyphs are rasterised once, in the first frame).
// Five untimed frames go before the timed ones, as the browser's page drops its first five.
// Beside the mean, "median_ms" is the median frame, the figure the bare GL program
// (paths_text_gl) prints: a loaded machine's slow spells move a mean far more.
// bench/canvas/run_paths_text_bench.py runs this together with headless Chromium's canvas
// drawing the same scene and prints both and the ratios (goal: ahead of Chromium).
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/Median.h"
#include "common/JCSystemConfig.h"
#include "oskit/GlView.h"
#include "render/canvas/JCHtml5Context.h"
#include "render/canvas/JCHtml5Render.h"
#include "render/gpu/JCDepthStencilDetach.h"
#include "render/gpu/JC2DShaderManager.h"
#include "render/images/JCAtlas.h"
#include "render/images/JCAtlasManager.h"
#include "render/text/JCFontManager.h"
#include "render/text/JCFreeTypeFontRender.h"
#include "render/images/JCImageManager.h"
#include "render/gpu/JCResManager.h"
#include "render/text/JCTextManager.h"
#include "support/SamplePrograms.h"

namespace {

using omsa_test::loadSamplePrograms;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kCount = 2000;
constexpr int kWarmUpFrames = 5;
const char* const kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A screen canvas with the built-in programs, a glyph atlas and the default font.
struct Scene {
    explicit Scene(benchmark::State& state) {
        omsa::g_nDebugLevel = 1;
        std::string error;
        view = oskit::GlView::create({.width = kWidth, .height = kHeight}, &error);
        if (!view) {
            state.SkipWithError(error.c_str());
            return;
        }
        view->bindDrawable();
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        omsa::g_nInnerHeight = kHeight;
        if (const char* missing = loadSamplePrograms(programs)) state.SkipWithError(missing);
        if (!freeType.initDefaultFont(kSans)) state.SkipWithError("no default font");
        text.setFreeTypeRender(&freeType);
        canvas = std::make_unique<omsa::JCHtml5Render>(1, &resources, &images, &programs, nullptr, &text, &fonts);
        canvas->setCanvasSize(kWidth, kHeight);
        canvas->setCanvasType(omsa::CANVAS_TYPE_MAIN);
        canvas->getContext()->setViewDepthStencil(&depthStencil);
    }
    ~Scene() {
        if (!view) return;
        canvas->invalidGLRes();
        canvas.reset();
        text.clearAll();
        atlases.freeGLResource();
        for (int slot = 0; slot < omsa::JC2DShaderManager::kSlotCount; ++slot) programs.deleteProgram(slot);
    }

    // Draws one frame with draw, sends it to the GPU and waits for the pixels; the
    // frame's time goes to the state. The first frames of a scene compile its programs,
    // fill the glyph atlas and grow the buffers: like the browser's page, which drops its
    // first five frames, five untimed frames go first.
    template <class Draw>
    void frames(benchmark::State& state, Draw&& draw) {
        omsa::JCHtml5Context& ctx = *canvas->getContext();
        auto frame = [&] {
            // As the renderer's frame: the view's depth and stencil buffers stay off.
            depthStencil.beginFrame();
            depthStencil.clear(GL_COLOR_BUFFER_BIT);
            draw(ctx);
            ctx.renderToGpu();
            ctx.onRenderEnd();
            glFinish();
        };
        for (int i = 0; i < kWarmUpFrames; ++i) frame();
        std::vector<double> times;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            frame();
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            state.SetIterationTime(seconds);
            times.push_back(seconds * 1e3);
        }
        state.counters["median_ms"] = omsa_bench::median(times);
    }

    std::unique_ptr<oskit::GlView> view;
    omsa::JCDepthStencilDetach depthStencil;
    omsa::JCResManager resources{0};
    omsa::JCImageManager images;
    omsa::JC2DShaderManager programs;
    omsa::JCFreeTypeFontRender freeType;
    omsa::JCFontManager fonts;
    omsa::JCAtlasManager atlases{2048, 2048, 16, 2};
    omsa::JCTextManager text{&atlases};
    std::unique_ptr<omsa::JCHtml5Render> canvas;
};

void BM_CanvasArcs(benchmark::State& state) {
    Scene scene(state);
    if (!scene.view) return;
    scene.frames(state, [](omsa::JCHtml5Context& ctx) {
        for (int i = 0; i < kCount; ++i) {
            ctx.setFillStyle(0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8));
            ctx.beginPath();
            ctx.arc(static_cast<float>(20 + (i * 37) % 984), static_cast<float>(20 + (i * 53) % 728),
                    static_cast<float>(5 + i % 15), 0, 6.2831855f, false);
            ctx.fill();
        }
    });
    scene.images.resetRenderThread();
}

void BM_CanvasFillText(benchmark::State& state) {
    Scene scene(state);
    if (!scene.view) return;
    // The lines are made once: formatting them is the benchmark's work, not the canvas's,
    // and the bare GL program has none either.
    std::vector<std::string> lines;
    for (int i = 0; i < kCount; ++i) lines.push_back("Score " + std::to_string((i * 7919) % 10000));
    scene.frames(state, [&lines](omsa::JCHtml5Context& ctx) {
        ctx.setFont("16px Arial");
        ctx.setFillStyle(0xFFFFFFFFu);
        for (int i = 0; i < kCount; ++i) {
            ctx.fillText(lines[static_cast<size_t>(i)].c_str(), static_cast<float>((i * 37) % 944),
                         static_cast<float>((i * 53) % 740));
        }
    });
    scene.images.resetRenderThread();
}

BENCHMARK(BM_CanvasArcs)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CanvasFillText)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
