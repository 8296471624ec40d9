// One 2D particle template with 10,000 living particles drawn into a 1024 x 768 screen
// canvas every frame, on Mesa's GL: the template's frame step, the copy of its live
// range into the canvas's mesh and the flush, ending with glFinish. The particles are
// 32 x 32 squares of the anchors' sprite texture (one row of its cells each), spread
// over the canvas, drawn by a particle program that moves, sizes and colours them from
// their start values and the template's time, as game particle programs do.
//
// The reference is the anchors' gl_quads "batched" mode at 10,000 quads of the same
// size and texture, run beside this benchmark by bench/particles_vs_anchor.sh; the goal
// is at most 1.5 times its time per frame.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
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
#include "render/JCCmdDispathManager.h"
#include "render/canvas/JCHtml5RenderManager.h"
#include "render/images/JCImage.h"
#include "render/images/JCImageManager.h"
#include "render/particles/JCParticleSetting2D.h"
#include "render/particles/JCParticleTemplate2D.h"
#include "render/particles/JCParticleTemplate2DCmdDispath.h"
#include "render/gpu/JCRenderer.h"
#include "render/gpu/JCResManager.h"
#include "render/gpu/JCShaderManager.h"
#include "support/CmdRecords.h"
#include "support/SamplePrograms.h"

#ifdef OMSA_ANCHORS_SPRITES
#include OMSA_ANCHORS_SPRITES

namespace {

using namespace omsa;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kCanvasId = 1;
constexpr int kTemplateId = 2;
// The program below is registered in m_kShaders under this id, apart from the sample bundle's
// programs, which m_kPrograms keeps by slot.
constexpr int kParticleShader = 1024;

// Nothing per particle is rewritten as time passes: age is u_CurrentTime minus the birth time
// a_Time, and position, size, rotation and colour all follow from it. The last step turns canvas
// pixels, with y downwards, into clip space: for g_DevInfo.xy of 1024 x 768, pixel (0, 0) becomes
// (-1, 1) and (1024, 768) becomes (1, -1).
const char* const kParticleVertex =
    "attribute vec4 a_CornerTextureCoordinate;\n"
    "attribute vec3 a_Position;\n"
    "attribute vec3 a_Velocity;\n"
    "attribute vec4 a_StartColor;\n"
    "attribute vec4 a_EndColor;\n"
    "attribute vec3 a_SizeRotation;\n"
    "attribute float a_Time;\n"
    "uniform mat4 mmat;\n"
    "uniform vec4 g_DevInfo;\n"
    "uniform float u_CurrentTime;\n"
    "uniform float u_Duration;\n"
    "uniform float u_EndVelocity;\n"
    "uniform vec3 u_Gravity;\n"
    "varying vec2 v_texcoord;\n"
    "varying vec4 v_color;\n"
    "void main() {\n"
    "  float age = u_CurrentTime - a_Time;\n"
    "  float n = clamp(age / u_Duration, 0.0, 1.0);\n"
    "  vec3 p = a_Position + a_Velocity * age * mix(1.0, u_EndVelocity, n) + 0.5 * u_Gravity * age * age;\n"
    "  float half_size = mix(a_SizeRotation.x, a_SizeRotation.y, n) * 0.5;\n"
    "  float angle = a_SizeRotation.z * age;\n"
    "  vec2 c = a_CornerTextureCoordinate.xy * half_size;\n"
    "  c = vec2(c.x * cos(angle) - c.y * sin(angle), c.x * sin(angle) + c.y * cos(angle));\n"
    "  vec4 pos = mmat * vec4(p.xy + c, 0.0, 1.0);\n"
    "  gl_Position = vec4(pos.x / g_DevInfo.x * 2.0 - 1.0, 1.0 - pos.y / g_DevInfo.y * 2.0, 0.0, 1.0);\n"
    "  v_texcoord = a_CornerTextureCoordinate.zw;\n"
    "  v_color = mix(a_StartColor, a_EndColor, n);\n"
    "}\n";
// g_Alpha scales all four channels, not alpha alone, because the GL_ONE source factor set in Scene
// adds the colour without multiplying it by alpha again.
const char* const kParticleFragment =
    "precision mediump float;\n"
    "uniform sampler2D g_Tex0;\n"
    "uniform float g_Alpha;\n"
    "varying vec2 v_texcoord;\n"
    "varying vec4 v_color;\n"
    "void main() { gl_FragColor = texture2D(g_Tex0, v_texcoord) * v_color * g_Alpha; }\n";

// Owns the view, the managers and the dispatcher table for one run. When no view can be made the
// constructor stops early and m_pCanvas and m_pTemplate stay null, so a caller must check ok()
// before living() or frame().
class Scene {
public:
    Scene(benchmark::State& state, int particles) {
        g_nDebugLevel = 1;
        std::string error;
        m_pView = oskit::GlView::create({.width = kWidth, .height = kHeight}, &error);
        if (!m_pView) {
            state.SkipWithError(error.c_str());
            return;
        }
        // The GL calls from here on need a current context, so the view is bound before any of
        // them.
        m_pView->bindDrawable();
        JCRenderer::init();
        // g_nInnerHeight is a global that outlives the scene; the old value is kept for the
        // destructor to put back.
        m_nSavedInnerHeight = g_nInnerHeight.load();
        g_nInnerHeight = kHeight;
        if (const char* missing = omsa_test::loadSamplePrograms(m_kPrograms)) {
            std::fprintf(stderr, "cannot read %s of the sample bundle\n", missing);
            std::abort();
        }
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // The fragment source goes before the vertex source. Both are plain strings, so swapping
        // them would still compile.
        m_kShaders.createOrUpdateShader(kParticleShader, kParticleFragment, kParticleVertex);

        // The anchors' sprite texture as the particles' image.
        const std::vector<uint8_t> atlas = bench::make_atlas_premultiplied();
        BitmapData bitmap;
        bitmap.m_nWidth = bitmap.m_nHeight = bench::kTex;
        bitmap.m_fTextureWidth = bitmap.m_fTextureHeight = bench::kTex;
        // The pixels go into an array of their own because atlas is a local vector; the array is
        // handed on with the bitmap and not freed here.
        bitmap.m_pImageData = new char[atlas.size()];
        std::memcpy(bitmap.m_pImageData, atlas.data(), atlas.size());
        auto image = std::make_unique<JCImage>();
        image->setManager(nullptr, &m_kResources, nullptr, &m_kImages);
        image->setBitmapData(bitmap);
        const int imageId = m_kImages.getImageID();
        // release() ends the unique_ptr's ownership, so from here the image is reached through the
        // manager by imageId, which the setImage record below carries.
        m_kImages.setImage(imageId, image.release());

        JCRenderManagers managers;
        managers.m_pResManager = &m_kResources;
        managers.m_pImageManager = &m_kImages;
        managers.m_p2DShaderManager = &m_kPrograms;
        managers.m_pHtml5RenderManager = &m_kCanvases;
        managers.m_pShaderManager = &m_kShaders;
        m_pTable = std::make_unique<JCCmdDispathManager>(nullptr, managers);

        // A ring one larger than the particles: it is full when they all live.
        JCParticleSetting2D s;
        s.m_nTextureCount = bench::kTex / bench::kCell;
        s.m_nMaxParticles = particles + 1;
        // A life this long keeps particles from expiring during the run, so every timed frame
        // draws the same number.
        s.m_fDuration = 1e6f;
        // Equal minimum and maximum leave no random spread, and equal start and end sizes mean a
        // square does not grow or shrink with age.
        s.m_fMinStartSize = s.m_fMaxStartSize = s.m_fMinEndSize = s.m_fMaxEndSize = bench::kCell;
        s.m_fEndVelocity = 1.f;
        for (int k = 0; k < 4; ++k) {
            s.m_vMinStartColor[k] = s.m_vMinEndColor[k] = 0.8f;
            s.m_vMaxStartColor[k] = s.m_vMaxEndColor[k] = 1.f;
        }
        // Half the canvas less one cell: 496 across and 368 down. Around the centre (512, 384)
        // that puts particle centres at 16 to 1008 and 16 to 752, so a 32-pixel square starts
        // wholly inside the canvas.
        s.m_vPositionVariance[0] = (kWidth - bench::kCell) / 2.f;
        s.m_vPositionVariance[1] = (kHeight - bench::kCell) / 2.f;
        omsa_test::CmdRecords setup(omsa_test::CmdRecords::kNoId, true, 1 << 12);
        setup.cmd(JCPublicCmd::createHtml5Context, 0).i(kCanvasId);
        setup.cmd(JCPublicCmd::setHtml5CanvasSize, 0).i(kCanvasId).i(kWidth).i(kHeight);
        setup.cmd(JCPublicCmd::setContextType, 0).i(kCanvasId).i(0);
        // This record must precede those addressed to kTemplateId, since it creates the dispatcher
        // that receives them.
        setup.cmd(JCPublicCmd::createParticalTemplate2D, 0).i(kTemplateId);
        setup.cmd(JCParticleTemplate2DCmd::setImage, kTemplateId).i(imageId);
        setup.cmd(JCParticleTemplate2DCmd::play, kTemplateId);
        setup.cmd(JCParticleTemplate2DCmd::setSetting, kTemplateId).counted(&s, JCParticleSetting2D::kByteSize);
        m_pTable->dispatchRenderCmd(setup.stream(), 1);
        // The dispatchers exist only once the records have run, so the lookups come after the
        // dispatch.
        m_pCanvas = dynamic_cast<JCHtml5Render*>(m_pTable->getDispath(kCanvasId));
        m_pTemplate =
            dynamic_cast<JCParticleTemplate2DCmdDispath*>(m_pTable->getDispath(kTemplateId))->getTemplate();
        // Every particle born, one per frame, as the canvas would see them over time.
        std::srand(1);
        const float unit[4] = {0.f, 0.f, 1.f, 1.f};
        // This makes 10,001 steps for 10,000 particles. The extra step cannot raise the count
        // further, as a ring of 10,001 slots counts at most 10,000 living.
        for (int i = 0; i <= particles; ++i) m_pTemplate->loop(kWidth / 2.f, kHeight / 2.f, unit);
    }
    ~Scene() {
        // Without a view nothing was set up, and m_pCanvas is null.
        if (!m_pView) return;
        // The canvas belongs to the table, so its GL resources are dropped before the table goes.
        // All of this runs while the view still exists, as members are destroyed after this body.
        m_pCanvas->invalidGLRes();
        m_pTable.reset();
        m_kShaders.clear();
        m_kImages.resetRenderThread();
        for (int slot = 0; slot < JC2DShaderManager::kSlotCount; ++slot) m_kPrograms.deleteProgram(slot);
        g_nInnerHeight = m_nSavedInnerHeight;
    }
    bool ok() const { return m_pView != nullptr; }
    int living() const {
        const int n = m_pTemplate->getCapacity();
        // Adding n keeps the difference from going negative once the free index has wrapped. With
        // n = 10001, active 5 and free 4, (4 - 5 + 10001) % 10001 gives 10000; equal indices give
        // 0, an empty ring.
        return (m_pTemplate->m_nFirstFreeElement - m_pTemplate->m_nFirstActiveElement + n) % n;
    }

    void frame() {
        glClearColor(0.f, 0.f, 0.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT);
        m_pCanvas->getContext()->drawParticle(kTemplateId, kWidth / 2.f, kHeight / 2.f);
        m_pCanvas->getContext()->renderToGpu();
        glFinish();
    }

private:
    // Members are destroyed in reverse order, so the view, declared first, outlasts the managers,
    // and they outlast the table that holds pointers to them.
    std::unique_ptr<oskit::GlView> m_pView;
    JCResManager m_kResources{0};
    JCImageManager m_kImages;
    JC2DShaderManager m_kPrograms;
    JCHtml5RenderManager m_kCanvases;
    JCShaderManager m_kShaders;
    std::unique_ptr<JCCmdDispathManager> m_pTable;
    // This pointer and m_pTemplate are borrowed from the table's dispatchers and are valid only
    // until m_pTable is reset.
    JCHtml5Render* m_pCanvas = nullptr;
    JCParticleTemplate2D* m_pTemplate = nullptr;
    int m_nSavedInnerHeight = 0;
};

void BM_Particles(benchmark::State& state) {
    Scene scene(state, static_cast<int>(state.range(0)));
    if (!scene.ok()) return;
    // Checked before timing, so that a partly filled ring cannot pass as a faster result.
    if (scene.living() != state.range(0)) {
        state.SkipWithError("the template does not hold the particles asked for");
        return;
    }
    // Two untimed frames keep first-use work, such as uploads, out of the measurement.
    for (int i = 0; i < 2; ++i) scene.frame();
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        scene.frame();
        // SetIterationTime expects seconds, which duration<double> holds by default; the report
        // converts them to milliseconds.
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    state.counters["living"] = scene.living();
}
BENCHMARK(BM_Particles)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

#endif  // OMSA_ANCHORS_SPRITES
