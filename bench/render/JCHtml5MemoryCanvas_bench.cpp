// A 128 x 128 memory canvas holding 50 images of 16 x 16, drawn 200 times a frame into a
// 256 x 256 screen canvas, on Mesa's GL, with the built-in 2D programs of the sample
// bundle:
//   MemoryCanvas: 200 drawCanvas of the memory canvas (its records replay once, then its
//   mesh is re-drawn with each draw's world matrix), then the screen's flush.
//   DirectImages: the reference, the same 10,000 images drawn with drawImage straight
//   into the screen canvas, then the flush.
// Both end each frame with glFinish. The memory canvas should cost no more than 1.5
// times the direct draws.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/JCMemClass.h"
#include "common/JCSystemConfig.h"
#include "common/util/Log.h"
#include "oskit/GlView.h"
#include "render/codecs/BitmapData.h"
#include "render/canvas/JCHtml5Context.h"
#include "render/canvas/JCHtml5Render.h"
#include "render/gpu/JC2DShaderManager.h"
#include "render/canvas/JCHtml5RenderManager.h"
#include "render/images/JCImage.h"
#include "render/images/JCImageManager.h"
#include "render/gpu/JCResManager.h"
#include "support/SamplePrograms.h"

namespace {

using omsa_test::loadSamplePrograms;

constexpr int kSide = 256;
constexpr int kCanvasSide = 128;
constexpr int kImagesPerCanvas = 50;
constexpr int kDraws = 200;
constexpr int kImageSide = 16;

// Where image i lies in the memory canvas, and where draw d puts the canvas.
float imageX(int i) { return static_cast<float>((i * 23) % (kCanvasSide - kImageSide)); }
float imageY(int i) { return static_cast<float>((i * 37) % (kCanvasSide - kImageSide)); }
float drawX(int d) { return static_cast<float>((d * 13) % (kSide - kCanvasSide)); }
float drawY(int d) { return static_cast<float>((d * 29) % (kSide - kCanvasSide)); }

struct Scene {
    explicit Scene(benchmark::State& state) {
        omsa::g_nDebugLevel = 1;  // errors only
        std::string error;
        view = oskit::GlView::create({.width = kSide, .height = kSide}, &error);
        if (!view) {
            state.SkipWithError(error.c_str());
            return;
        }
        view->bindDrawable();
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        savedInnerHeight = omsa::g_nInnerHeight.load();
        omsa::g_nInnerHeight = kSide;
        if (const char* missing = loadSamplePrograms(programs)) state.SkipWithError(missing);
        // One opaque image.
        omsa::BitmapData bitmap;
        bitmap.m_nWidth = bitmap.m_nHeight = kImageSide;
        bitmap.m_fTextureWidth = bitmap.m_fTextureHeight = kImageSide;
        bitmap.m_pImageData = new char[kImageSide * kImageSide * 4];
        for (int i = 0; i < kImageSide * kImageSide * 4; ++i)
            bitmap.m_pImageData[i] = static_cast<char>(i % 4 == 3 ? 255 : i * 11);
        auto image = std::make_unique<omsa::JCImage>();
        image->setManager(nullptr, &resources, nullptr, &images);
        image->setBitmapData(bitmap);
        imageId = images.getImageID();
        images.setImage(imageId, image.release());

        screen = std::make_unique<omsa::JCHtml5Render>(1, &resources, &images, &programs, &registry, nullptr, nullptr);
        screen->setCanvasSize(kSide, kSide);
        screen->setCanvasType(omsa::CANVAS_TYPE_MAIN);
        registry.pushHtml5Render(1, screen.get());
        memory = std::make_unique<omsa::JCHtml5Render>(2, &resources, &images, &programs, &registry, nullptr, nullptr);
        memory->setCanvasSize(kCanvasSide, kCanvasSide);
        registry.pushHtml5Render(2, memory.get());
        // The memory canvas's records, as a script sends them: 50 drawImage3.
        omsa::JCMemClass records(1024, 1024);
        records.setAlign(true);
        for (int i = 0; i < kImagesPerCanvas; ++i) {
            const int32_t words[2] = {3, imageId};
            const float at[2] = {imageX(i), imageY(i)};
            records.append(words, sizeof words);
            records.append(at, sizeof at);
        }
        while (records.m_nReadPos < records.m_nDataSize) memory->dispatchRenderCmd(records, 1);
    }
    ~Scene() {
        if (!view) return;
        memory->invalidGLRes();
        screen->invalidGLRes();
        memory.reset();
        screen.reset();
        images.resetRenderThread();
        for (int slot = 0; slot < omsa::JC2DShaderManager::kSlotCount; ++slot) programs.deleteProgram(slot);
        omsa::g_nInnerHeight = savedInnerHeight;
    }

    omsa::JCHtml5Context& ctx() { return *screen->getContext(); }
    void flush() {
        ctx().renderToGpu();
        glFinish();
    }

    std::unique_ptr<oskit::GlView> view;
    omsa::JCResManager resources{0};
    omsa::JCImageManager images;
    omsa::JC2DShaderManager programs;
    omsa::JCHtml5RenderManager registry;
    std::unique_ptr<omsa::JCHtml5Render> screen;
    std::unique_ptr<omsa::JCHtml5Render> memory;
    int imageId = 0;
    int savedInnerHeight = 0;
};

void MemoryCanvas(benchmark::State& state) {
    Scene scene(state);
    if (!scene.view) return;
    auto frame = [&] {
        for (int d = 0; d < kDraws; ++d) scene.ctx().drawCanvas(2, drawX(d), drawY(d));
        scene.flush();
    };
    frame();  // the replay, the GL buffers and the links
    for (auto _ : state) frame();
    state.SetItemsProcessed(state.iterations() * kDraws * kImagesPerCanvas);
}

void DirectImages(benchmark::State& state) {
    Scene scene(state);
    if (!scene.view) return;
    auto frame = [&] {
        for (int d = 0; d < kDraws; ++d)
            for (int i = 0; i < kImagesPerCanvas; ++i)
                scene.ctx().drawImage(scene.imageId, drawX(d) + imageX(i), drawY(d) + imageY(i));
        scene.flush();
    };
    frame();
    for (auto _ : state) frame();
    state.SetItemsProcessed(state.iterations() * kDraws * kImagesPerCanvas);
}

// The fastest of the repetitions: on a shared machine the least disturbed run.
double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

}  // namespace

BENCHMARK(MemoryCanvas)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ComputeStatistics("min", fastest);
BENCHMARK(DirectImages)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ComputeStatistics("min", fastest);
