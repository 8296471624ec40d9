// 200,000 small textured quads a frame into a 256 x 256 screen canvas, on Mesa's GL:
//   ScriptMeshes: 200 setIBVB draws of one script buffer of 1,000 quads (uploaded once),
//   each at its own place, with a custom program built from the bundle's draw-image
//   texts, then the flush.
//   DrawImageQuads: the reference, the same 200,000 quads drawn with drawImage, then the
//   flush.
// Both end each frame with glFinish. The script meshes should cost no more than the
// direct draws.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/JCSystemConfig.h"
#include "common/util/Log.h"
#include "oskit/GlView.h"
#include "render/codecs/BitmapData.h"
#include "render/canvas/JCHtml5Context.h"
#include "render/canvas/JCHtml5Render.h"
#include "render/gpu/JC2DShaderManager.h"
#include "render/gpu/JCBufferManager.h"
#include "render/images/JCImage.h"
#include "render/images/JCImageManager.h"
#include "render/gpu/JCResManager.h"
#include "render/gpu/JCShaderManager.h"
#include "support/SamplePrograms.h"

namespace {

using omsa_test::loadSamplePrograms;
using omsa_test::bundleText;

constexpr int kSide = 256;
constexpr int kDraws = 200;
// Four vertices a quad give 4,000 vertices, the highest index being 3,999, so the 16-bit indices
// built in Scene can reach them all. Past 16,384 quads they would wrap.
constexpr int kQuads = 1000;
// Side of the image in pixels and also of each quad in canvas units, so a texel covers one canvas
// pixel in both benchmarks.
constexpr int kImageSide = 4;
constexpr int kShaderId = 1;
constexpr int kVertexBuffer = 1;
constexpr int kIndexBuffer = 2;

// Where quad q of the buffer lies, and where draw d moves the buffer.
float quadX(int q) { return static_cast<float>((q * 7) % 128); }
float quadY(int q) { return static_cast<float>((q * 11) % 128); }
// The largest quad offset is 127 and the largest draw offset 119, so with the side of 4 the far
// edge is at most 127 + 119 + 4 = 250: inside the 256 canvas, with nothing clipped on either side
// of the comparison.
float drawX(int d) { return static_cast<float>((d * 13) % 120); }
float drawY(int d) { return static_cast<float>((d * 29) % 120); }

// Set up afresh for every run of either benchmark. A failed view leaves `screen` null, so callers
// must test `view` before they use ctx() or flush().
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
        // Blending for colours already multiplied by their alpha. The image's alpha bytes are all
        // 255.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // This global outlives the scene, so the destructor puts the old value back for the next
        // run.
        savedInnerHeight = omsa::g_nInnerHeight.load();
        omsa::g_nInnerHeight = kSide;
        if (const char* missing = loadSamplePrograms(programs)) state.SkipWithError(missing);
        const std::string vs = bundleText(omsa::JC2DShaderManager::kVertexFile);
        const std::string imageFs =
            bundleText(omsa::JC2DShaderManager::kFragmentFiles[omsa::JCQuadEmitter::kProgramDrawImage]);
        // The fragment text goes before the vertex text; both are plain C strings, so a swap would
        // still compile.
        shaders.createOrUpdateShader(kShaderId, imageFs.c_str(), vs.c_str());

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
        // release() gives up the local ownership: from here the image is reached through its id in
        // the manager.
        images.setImage(imageId, image.release());

        // The script's buffer: layout-1 quads of the image's size.
        std::vector<float> v;
        std::vector<uint16_t> idx;
        const float s = kImageSide;
        for (int q = 0; q < kQuads; ++q) {
            const float x = quadX(q), y = quadY(q);
            // Corners as x, y, u, v, going round from the top left. Quad 1 starts at (7, 11) and
            // ends at (11, 15).
            const float c[4][4] = {{x, y, 0, 0}, {x + s, y, 1, 0}, {x + s, y + s, 1, 1}, {x, y + s, 0, 1}};
            for (const auto& p : c) v.insert(v.end(), {p[0], p[1], p[2], p[3], 1.f, 1.f, 1.f, 1.f});
            const auto b = static_cast<uint16_t>(4 * q);
            // Two triangles sharing the diagonal from b to b + 2; quad 1 gives 4, 5, 6 and 4, 6,
            // 7.
            idx.insert(idx.end(), {b, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 2), b,
                                   static_cast<uint16_t>(b + 2), static_cast<uint16_t>(b + 3)});
        }
        // Sizes are in bytes: 1,000 quads of 4 vertices of 8 floats make 128,000, and the 6,000
        // indices below 12,000.
        buffers.createOrUpdateBuffer(kVertexBuffer, static_cast<int32_t>(v.size() * 4),
                                     reinterpret_cast<const char*>(v.data()));
        buffers.createOrUpdateBuffer(kIndexBuffer, static_cast<int32_t>(idx.size() * 2),
                                     reinterpret_cast<const char*>(idx.data()));

        screen = std::make_unique<omsa::JCHtml5Render>(1, &resources, &images, &programs, nullptr, nullptr, nullptr);
        screen->setCanvasSize(kSide, kSide);
        screen->setCanvasType(omsa::CANVAS_TYPE_MAIN);
        screen->setScriptMeshSources(&buffers, &shaders);
    }
    ~Scene() {
        if (!view) return;
        // GL objects are let go while the view still exists, and the screen goes before the
        // managers whose addresses it was given.
        screen->invalidGLRes();
        screen.reset();
        shaders.clear();
        images.resetRenderThread();
        for (int slot = 0; slot < omsa::JC2DShaderManager::kSlotCount; ++slot) programs.deleteProgram(slot);
        omsa::g_nInnerHeight = savedInnerHeight;
    }

    omsa::JCHtml5Context& ctx() { return *screen->getContext(); }
    void flush() {
        ctx().renderToGpu();
        // Waits for the GL work to complete, so a frame's time includes the drawing and not just
        // the queueing of commands.
        glFinish();
    }

    // Declared first so that it is destroyed last, after the members that use its context.
    std::unique_ptr<oskit::GlView> view;
    omsa::JCResManager resources{0};
    omsa::JCImageManager images;
    omsa::JC2DShaderManager programs;
    omsa::JCBufferManager buffers;
    omsa::JCShaderManager shaders;
    std::unique_ptr<omsa::JCHtml5Render> screen;
    int imageId = 0;
    int savedInnerHeight = 0;
};

void ScriptMeshes(benchmark::State& state) {
    Scene scene(state);
    if (!scene.view) return;
    auto frame = [&] {
        for (int d = 0; d < kDraws; ++d)
            scene.ctx().setIBVB(kIndexBuffer, kVertexBuffer, 1, kShaderId, scene.imageId, 0, 0, kQuads * 6, drawX(d),
                                drawY(d), nullptr);
        scene.flush();
    };
    frame();  // the program, the GL buffers and the links
    for (auto _ : state) frame();
    state.SetItemsProcessed(state.iterations() * kDraws * kQuads);
}

void DrawImageQuads(benchmark::State& state) {
    Scene scene(state);
    if (!scene.view) return;
    auto frame = [&] {
        // Adds both offsets per quad, landing where the script mesh does: draw 1, quad 1 is at (13
        // + 7, 29 + 11) = (20, 40).
        for (int d = 0; d < kDraws; ++d)
            for (int q = 0; q < kQuads; ++q)
                scene.ctx().drawImage(scene.imageId, drawX(d) + quadX(q), drawY(d) + quadY(q));
        scene.flush();
    };
    // An untimed first frame, so one-time set-up stays out of the figures, as in ScriptMeshes.
    frame();
    for (auto _ : state) frame();
    state.SetItemsProcessed(state.iterations() * kDraws * kQuads);
}

// The fastest of the repetitions: on a shared machine the least disturbed run.
double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

}  // namespace

BENCHMARK(ScriptMeshes)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", fastest);
BENCHMARK(DrawImageQuads)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", fastest);
