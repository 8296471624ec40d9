#include "render/JCBrennRender.h"

#include <GLES2/gl2.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/JCSystemConfig.h"
#include "common/fileSystem/JCFileSource.h"
#include "common/util/JCTime.h"
#include "common/util/Log.h"
#include "render/canvas/JCHtml5Render.h"
#include "render/canvas/JCHtml5RenderManager.h"
#include "render/gpu/JC2DShaderManager.h"
#include "render/gpu/JCBrennMesh.h"
#include "render/gpu/JCBrennMesh2D.h"
#include "render/gpu/JCBufferManager.h"
#include "render/gpu/JCDepthStencilDetach.h"
#include "render/gpu/JCGpuProgram.h"
#include "render/gpu/JCGpuProgramTemplate.h"
#include "render/gpu/JCMaterial.h"
#include "render/gpu/JCRenderer.h"
#include "render/gpu/JCResManager.h"
#include "render/gpu/JCShaderDefine.h"
#include "render/gpu/JCShaderLink.h"
#include "render/gpu/JCShaderManager.h"
#include "render/gpu/JCTexture.h"
#include "render/gpu/JCVertexDesc.h"
#include "render/hud/JCPerfHUD.h"
#include "render/images/JCAtlas.h"
#include "render/images/JCAtlasManager.h"
#include "render/images/JCImageManager.h"
#include "render/nodes/JCNode2D.h"
#include "render/nodes/JCNode2DRenderer.h"
#include "render/text/JCFontManager.h"
#include "render/text/JCTextManager.h"
#include "render/text/JCTextMemoryCanvas.h"
#include "render/webgl/JCWebGLRender.h"
#include "render/webgl/WebGLRenderingContext.h"

namespace omsa {

namespace {
constexpr int kRenderCmdSize = 256000;
constexpr int kRenderCmdStep = 59392;
// The order the built-in programs are built in.
constexpr int kProgramLoadOrder[JC2DShaderManager::kSlotCount] = {0, 1, 2, 7, 3, 4, 5, 6};

// The text of an asset file; empty when it cannot be read.
std::string readAsset(JCFileSource* assets, const char* name) {
    if (assets == nullptr) return {};
    char* data = nullptr;
    int length = 0;
    std::string text;
    if (assets->loadFileContent(name, data, length) && data != nullptr && length > 0) {
        text.assign(data, static_cast<size_t>(length));
    }
    delete[] data;
    return text;
}
}  // namespace

JCBrennRender::JCBrennRender(std::unique_ptr<JCIOSFTInterface> systemFont) : m_pIOSFreeType(std::move(systemFont)) {
    JCPerfHUD::init();
    m_pHtml5RenderManager = std::make_unique<JCHtml5RenderManager>();
    m_p2DShaderManager = std::make_unique<JC2DShaderManager>();
    m_pImageManager = std::make_unique<JCImageManager>();
    m_pRenderCmd = std::make_unique<JCMemClass>(kRenderCmdSize, kRenderCmdStep);
    m_pRenderCmd->setAlign(true);
    m_pTextMemoryCanvas = std::make_unique<JCTextMemoryCanvas>();
    m_pResManager = std::make_unique<JCResManager>(g_kSystemConfig.m_nMaxTextureMemSize);
    m_pAtlasManager = std::make_unique<JCAtlasManager>(g_kSystemConfig.m_nAtlasWidth, g_kSystemConfig.m_nAtlasHeight,
                                                       static_cast<float>(g_kSystemConfig.m_nAtlasGridSize),
                                                       g_kSystemConfig.m_nAtlasNum);
    m_pFontManager = std::make_unique<JCFontManager>();
    m_pFreeTypeRender = std::make_unique<JCFreeTypeFontRender>();
    m_pFreeTypeRender->setIOSFTInterface(m_pIOSFreeType.get());
    m_pTextManager = std::make_unique<JCTextManager>(m_pAtlasManager.get());
    m_pTextManager->setFreeTypeRender(m_pFreeTypeRender.get());
    JCNode2DRenderer::initAll();
    m_pShaderManager = std::make_unique<JCShaderManager>();
    m_pViewDepthStencil = std::make_unique<JCDepthStencilDetach>();
    m_pWebGLContext = std::make_unique<WebGLRenderingContext>();
    m_pWebGLContext->setViewDepthStencil(m_pViewDepthStencil.get());
    m_pBufferManager = std::make_unique<JCBufferManager>();

    JCRenderManagers managers;
    managers.m_pResManager = m_pResManager.get();
    managers.m_pImageManager = m_pImageManager.get();
    managers.m_pTextMemoryCanvas = m_pTextMemoryCanvas.get();
    managers.m_p2DShaderManager = m_p2DShaderManager.get();
    managers.m_pHtml5RenderManager = m_pHtml5RenderManager.get();
    managers.m_pTextManager = m_pTextManager.get();
    managers.m_pFontManager = m_pFontManager.get();
    managers.m_pShaderManager = m_pShaderManager.get();
    managers.m_pWebGLContext = m_pWebGLContext.get();
    managers.m_pBufferManager = m_pBufferManager.get();
    managers.m_pLiveImages = &m_pImageManager->getLiveImages();
    m_pCmdDispathManager = std::make_unique<JCCmdDispathManager>(this, managers);
}

JCBrennRender::~JCBrennRender() {
    m_pRootNode = m_pLoadingViewNode = m_pFPSNode = nullptr;
    // Users before what they use: the dispatchers use every manager, words and images sit
    // in atlas pages, images' textures are accounted by the resource manager, and the
    // font renderer reads the platform's font source.
    m_pCurrentWebGL = nullptr;
    m_pCmdDispathManager.reset();
    JCNode2DRenderer::clearAll();
    // What every WebGL context made goes with the renderer.
    m_pWebGLContext->deleteAllGPURes();
    m_pWebGLContext.reset();
    m_pBufferManager.reset();
    m_pTextMemoryCanvas.reset();
    m_pTextManager.reset();
    m_pFontManager.reset();
    m_pImageManager.reset();
    m_pRenderCmd.reset();
    m_p2DShaderManager.reset();
    m_pHtml5RenderManager.reset();
    m_pShaderManager.reset();
    m_pAtlasManager.reset();
    m_pResManager.reset();
    m_pFreeTypeRender.reset();
    m_pIOSFreeType.reset();
}

JCLiveImages& JCBrennRender::getLiveImages() { return m_pImageManager->getLiveImages(); }

void JCBrennRender::onGLReady() {
    JCRenderer::init();
    glEnable(GL_BLEND);
    // Canvas clips that are not axis-aligned count nested masks in the stencil buffer.
    GLint stencilBits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    if (stencilBits < 8)
        LOGE("JCBrennRender::onGLReady the drawable has %d stencil bits; turned canvas clips need 8",
             static_cast<int>(stencilBits));
    // The script thread is starting now: the first frame's preparation fills the time it
    // takes to run the start scripts and make that frame.
    prepareFirstFrame();
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void JCBrennRender::setSize(int width, int height) {
    m_nCanvasWidth = width;
    m_nCanvasHeight = height;
}

void JCBrennRender::setAssetRes(JCFileSource* assets) {
    m_pAssetSource = assets;
    load2DShader(transparentDefine());
}

void JCBrennRender::load2DShader(const char* defineText) {
    if (m_p2DShaderManager->getProgram(0) != nullptr) return;
    // A file that cannot be read leaves its text empty: the program then fails to
    // compile where it is used. Which files the bundle lacks is said once, here: the
    // compile's own line names only the stage.
    std::vector<std::string> missing;
    const auto source = [&](const char* name) {
        std::string text = readAsset(m_pAssetSource, name);
        if (text.empty()) missing.emplace_back(name);
        return text;
    };
    const std::string vertex = source(JC2DShaderManager::kVertexFile);
    for (int slot : kProgramLoadOrder) {
        const std::string fragment = source(JC2DShaderManager::kFragmentFiles[slot]);
        m_p2DShaderManager->setProgram(slot, std::make_unique<JCGpuProgramTemplate>(vertex.c_str(), fragment.c_str()),
                                       defineText);
    }
    if (missing.empty() || m_pAssetSource == nullptr || m_bSaidMissingPrograms) return;
    m_bSaidMissingPrograms = true;
    std::string names;
    for (const std::string& name : missing) names += (names.empty() ? "" : ", ") + name;
    LOGE(
        "JCBrennRender: the bundle lacks %s (missing or empty), the GLSL of the built-in 2D programs: a program "
        "without its files does not compile, and the canvas and the nodes draw nothing with it; a bundle gets them "
        "by copying the folder shaders/ of examples/hello into it",
        names.c_str());
}

void JCBrennRender::setTransparentMode(float mode) {
    if (mode == m_fTransparentMode) return;
    m_fTransparentMode = mode;
    for (int slot = 0; slot < JC2DShaderManager::kSlotCount; ++slot) {
        if (JCGpuProgram* program = m_p2DShaderManager->getProgram(slot)) program->freeGLResource();
        m_p2DShaderManager->deleteProgram(slot);
    }
    load2DShader(transparentDefine());
}

JCHtml5Render* JCBrennRender::getMainCanvas() const {
    if (m_nMainCanvasID <= 0) return nullptr;
    auto* canvas = dynamic_cast<JCHtml5Render*>(m_pCmdDispathManager->getDispath(m_nMainCanvasID));
    return canvas != nullptr && canvas->getContext()->getCanvasType() == CANVAS_TYPE_MAIN ? canvas : nullptr;
}

void JCBrennRender::setMainCanvasID(int id) {
    m_nMainCanvasID = id;
    if (JCHtml5Render* main = getMainCanvas()) main->getContext()->setViewDepthStencil(m_pViewDepthStencil.get());
}

void JCBrennRender::renderNodes() {
    JCHtml5Render* main = getMainCanvas();
    if (main == nullptr) return;
    JCHtml5Context* context = main->getContext();
    for (JCNode2D* node : {m_pRootNode, m_pLoadingViewNode, m_pFPSNode}) {
        if (node != nullptr) node->render(context, 0.f, 0.f);
    }
}

void JCBrennRender::render2DMeshToGPU() {
    JCHtml5Render* main = getMainCanvas();
    if (main == nullptr) return;
    main->getContext()->renderToGpu();
    main->getContext()->onRenderEnd();
}

void JCBrennRender::invalidGLRes() {
    dropGLObjects();
    if (m_fnOnInvalidGLRes) m_fnOnInvalidGLRes();
}

void JCBrennRender::dropGLObjects() {
    m_pResManager->freeAll();
    for (int slot = 0; slot < JC2DShaderManager::kSlotCount; ++slot) {
        if (JCGpuProgram* program = m_p2DShaderManager->getProgram(slot)) program->freeGLResource();
    }
    m_pAtlasManager->freeGLResource();
    m_pHtml5RenderManager->invalidGLRes();
    m_pShaderManager->invalidGLRes();
    m_kPerfDataRender.invalidGLRes();
}

void JCBrennRender::clearAllData() {
    // The GL objects go as in a loss, but the script is not told: they belong to the run
    // before, and the new script has made nothing yet that it would have to restore. The
    // first run has no run before it: what was made ready for its first frame (the first
    // atlas page's storage, the built-in programs) stays.
    if (m_bScriptRunStarted) dropGLObjects();
    m_bScriptRunStarted = true;
    m_pTextMemoryCanvas->reset();
    m_pWebGLContext->deleteAllGPURes();
    m_pImageManager->resetRenderThread();
    m_pCurrentWebGL = nullptr;
    m_pCmdDispathManager->reset();
    m_pHtml5RenderManager->clearAll();
    // The render targets of the canvases just deleted wait for the frame's end; they go
    // now, before the resource manager deletes every texture it knows (theirs too).
    m_pHtml5RenderManager->releaseRetired();
    m_nMainCanvasID = 0;
    m_pRootNode = m_pLoadingViewNode = m_pFPSNode = nullptr;
    JCNode2D::m_nCreateCacheCanvasID = JCNode2D::kFirstCacheCanvasID;
    m_pFontManager->clearAllData();
    m_pTextManager->clearAll();
    m_pFreeTypeRender->clearCustomFont();
    m_pResManager->destroyAll(true);
    m_pShaderManager->clear();
    m_pBufferManager->clear();
    JCShaderDefine::destory();
}

void JCBrennRender::setRenderData(std::unique_ptr<JCMemClass>& buffer, int& groups, int& vertices, int& nodes,
                                  float scriptDelay) {
    // Released: the renderer is exiting and the frame is never drawn. The render side may
    // still be inside its last frame, so the buffers must not change places.
    if (m_kRenderSemaphore.waitUntilNoData()) return;
    // The render side reads the delay only while it owns the frame: the count's change
    // below orders the store before that read, and the read before the next store.
    m_fScriptDelay.store(scriptDelay, std::memory_order_relaxed);
    if (buffer) m_pRenderCmd.swap(buffer);
    m_pTextMemoryCanvas->swapMemoryCanvasData();
    m_kRenderSemaphore.setDataNum(FrameReady);
    groups = JCBrennMesh::s_nCurrentFrameGroupNum.load(std::memory_order_relaxed);
    vertices = JCBrennMesh::s_nCurrentFrameVertextNum.load(std::memory_order_relaxed);
    // The render side adds to the node count: it is taken only when there is something
    // to take, since a load costs less than an exchange.
    nodes = JCNode::s_nNodeCount.load(std::memory_order_relaxed) == 0 ? 0 : JCNode::s_nNodeCount.exchange(0);
}

void JCBrennRender::setInterruptFunc(std::function<void()> fn) {
    if (m_kRenderSemaphore.waitUntilNoData()) return;
    {
        std::lock_guard<std::mutex> hold(m_kInterruptLock);
        m_kInterruptFunc = std::move(fn);
    }
    m_kRenderSemaphore.setDataNum(InterruptWaiting);
    if (m_kRenderSemaphore.waitUntilNoData()) {
        // Released by willExit: the function may be running on the render thread right
        // now, and it may use the caller's data. Wait for it to end, or take it back
        // when it has not started; a render side that has exited never runs it.
        std::lock_guard<std::mutex> hold(m_kInterruptLock);
        m_kInterruptFunc = nullptr;
    }
}

void JCBrennRender::runInterruptFunc() {
    {
        std::lock_guard<std::mutex> hold(m_kInterruptLock);
        std::function<void()> fn = std::move(m_kInterruptFunc);
        m_kInterruptFunc = nullptr;
        if (fn) fn();
    }
    m_kRenderSemaphore.setDataNum(Idle);
}

void JCBrennRender::prepareFirstFrame() {
    // The page that images and glyphs go to first gets its storage, and the colour and
    // image programs (fills, images, text: nearly every canvas frame) are built.
    if (m_pAtlasManager->getPageCount() > 0) {
        m_pAtlasManager->getPage(m_pAtlasManager->getCurrentPage())->getTexture()->prepareStorage();
    }
    // A program without sources (a bundle without its shader files) is left to fail
    // where it is first used, and to say so there, if it ever is.
    std::vector<JCGpuProgram*> built;
    for (int slot : {0, 1}) {
        JCGpuProgram* program = m_p2DShaderManager->getProgram(slot);
        const JCGpuProgramTemplate* sources = program != nullptr ? program->getTemplate() : nullptr;
        if (sources != nullptr && !sources->getVertexSource().empty() && !sources->getFragmentSource().empty() &&
            program->getGpuProgram() != 0) {
            built.push_back(program);
        }
    }
    primeFirstDraws(built);
}

void JCBrennRender::primeFirstDraws(const std::vector<JCGpuProgram*>& programs) {
    if (programs.empty()) return;
    // A software rasteriser builds machine code for a program the first time a draw uses
    // it with a given blending, target and texture: some 10 ms for the first frame's
    // fills, images and texts, which would otherwise be spent drawing that frame, after
    // the start scripts. Three equal vertices make a triangle without pixels.
    const JCMaterial canvasMaterial;
    glBlendFuncSeparate(canvasMaterial.m_nSrcColor, canvasMaterial.m_nDstColor, canvasMaterial.m_nSrcAlpha,
                        canvasMaterial.m_nDstAlpha);
    const JCVertexDesc& layout = JCBrennMesh2D::quadLayout();
    const std::vector<char> vertices(3 * static_cast<size_t>(layout.m_vDescs.front().m_nStride), 0);
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size()), vertices.data(), GL_STREAM_DRAW);
    // The image program's sampler is unit 0, where images and glyphs are drawn from.
    glActiveTexture(GL_TEXTURE0);
    if (m_pAtlasManager->getPageCount() > 0) {
        glBindTexture(GL_TEXTURE_2D,
                      m_pAtlasManager->getPage(m_pAtlasManager->getCurrentPage())->getTexture()->getGpuTexture());
    }
    for (JCGpuProgram* program : programs) {
        JCShaderLink_Vertex link;
        if (!JCRenderer::link_shader_vertex(link, &layout, program)) continue;
        program->useProgram();
        JCRenderer::enableVertexAttribs(link, 0);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        JCRenderer::disableVertexAttribs(link);
    }
    glUseProgram(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &buffer);
}

bool JCBrennRender::waitForFrame(bool& waited) {
    // One span for the whole wait, interrupt functions served on the way included.
    std::optional<std::chrono::steady_clock::time_point> deadline;
    for (;;) {
        int n = Idle;
        if (m_kRenderSemaphore.waitUntilHasDataWithin(std::chrono::milliseconds(kFrameWaitMs), deadline, n)) {
            return false;
        }
        if (n == InterruptWaiting) {
            runInterruptFunc();
            continue;
        }
        waited = deadline.has_value();
        return n == FrameReady;
    }
}

bool JCBrennRender::renderFrame(long, bool) {
    if (m_bExit) return false;
    // One clock read per step of the frame: reads a few instructions apart give the same
    // time, and each costs as much as the rest of an empty frame's bookkeeping.
    const double t0 = tmGetCurms();
    // The start of the script's latest update: the bars of this frame are placed by it.
    const double tJs = JCPerfHUD::m_tmVSYNC.load(std::memory_order_relaxed);
    const double t1 = t0;
    // Whether this frame owns a handed-over buffer (FrameReady). Only then may it read
    // and rewind the render-side buffer and give the count back to the script thread.
    bool handedOver = false;
    bool waited = true;
    if (!m_bReloadPause) {
        waited = false;
        if (!waitForFrame(waited)) return false;
        handedOver = true;
    } else {
        // Paused for a reload or a stop: no waiting, but a script thread blocked in
        // setInterruptFunc is served, or it could never be joined.
        while (m_kRenderSemaphore.getDataNum() == InterruptWaiting) runInterruptFunc();
        handedOver = m_kRenderSemaphore.getDataNum() == FrameReady;
    }
    // A frame that was there already took no time to wait for.
    const double t2 = waited ? tmGetCurms() : t0;
    const double waitTime = t2 - tJs;
    ++m_nFrameCount;

    const double now = t2;
    // The frame's samples are plain values that order nothing: relaxed loads and stores
    // keep them whole without the cost of a fence per store.
    double previous = JCPerfHUD::m_tmCurRender.load(std::memory_order_relaxed);
    if (previous == 0) previous = now;
    const double frameDelay = now - previous;
    JCPerfHUD::m_tmCurRender.store(now, std::memory_order_relaxed);

    const double t3 = t2;
    JCBrennMesh::s_nCurrentFrameGroupNum.store(0, std::memory_order_relaxed);
    JCBrennMesh::s_nCurrentFrameVertextNum.store(0, std::memory_order_relaxed);

    // The view's depth and stencil buffers stay off unless the last frame tested them:
    // the clear and the drawing after it are then one pass over colour alone.
    m_pViewDepthStencil->beginFrame();
    glClearColor(0.f, 0.f, 0.f, 1.f);
    m_pViewDepthStencil->clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Framebuffer 0 of the script's WebGL is the screen canvas, at the screen's top left.
    m_pWebGLContext->setCanvasArea(g_nInnerWidth.load(std::memory_order_relaxed),
                                   g_nInnerHeight.load(std::memory_order_relaxed), screenColumns(), screenRows());
    if (m_pCurrentWebGL != nullptr) m_pCurrentWebGL->setIosViewport();
    if (handedOver) {
        m_pCmdDispathManager->dispatchRenderCmd(*m_pRenderCmd, static_cast<int>(m_nFrameCount));
        m_pRenderCmd->m_nDataSize = 0;
        m_pRenderCmd->m_nReadPos = 0;
    }
    // The scene: the special nodes are drawn into the main canvas, whose batched 2D mesh
    // then goes to the GPU (not while reloading).
    if (!m_bReloadPause) {
        renderNodes();
        render2DMeshToGPU();
    }

    // Buffers deleted during the frame were usable by its drawing until here.
    m_pBufferManager->update();
    m_pHtml5RenderManager->releaseRetired();
    m_pWebGLContext->releasePending();
    m_pTextMemoryCanvas->clearRenderThreadData();
    if (m_nFrameCount % kImageUpdateFrames == 0) m_pImageManager->update();
    m_pAtlasManager->toGarbageCollection();
    // The script's delay is taken while the frame is still this side's: the script
    // thread writes the next one only after the count is back to Idle.
    float scriptDelay = kNoScriptDelay;
    if (handedOver) {
        scriptDelay = m_fScriptDelay.load(std::memory_order_relaxed);
        m_fScriptDelay.store(kNoScriptDelay, std::memory_order_relaxed);
        m_kRenderSemaphore.setDataNum(Idle);
    }

    double end = tmGetCurms();
    // The limiter's settings change seldom: the copy is renewed only when they did.
    g_kSystemConfig.m_kFrameLimit.refresh(m_kFrameLimit, m_nFrameLimitVersion);
    const JCSystemConfig::FrameLimit& limit = m_kFrameLimit;
    auto sleepMsAt = [&](double now) {
        return frameLimitSleepMs(limit.m_nFrameMode, limit.m_dMouseFrameTime, limit.m_nFrameInterval, t0,
                                 m_dLastTouchTime, now);
    };
    int sleepMs = m_bShowPerfHUD ? 0 : sleepMsAt(end);
    // The GL wait and the frame delay were known before the frame was drawn; the samples
    // go in together, before the display draws them, with the script's delay handed over
    // with the frame.
    JCPerfHUD::FrameSamples samples;
    samples.time = tJs;
    samples.waitStart = static_cast<float>(t1 - tJs);
    samples.waitEnd = static_cast<float>(waitTime);
    samples.frameDelay = static_cast<float>(frameDelay);
    samples.renderDelay = static_cast<float>(end - t3);
    if (scriptDelay != kNoScriptDelay) samples.scriptDelay = scriptDelay;
    // Neither a display to draw nor a sleep comes between them and the render bar: it
    // goes in with them.
    if (!m_bShowPerfHUD && sleepMs <= 0) {
        samples.renderEnd = static_cast<float>(end - tJs);
        JCPerfHUD::addFrameData(samples);
        return true;
    }
    JCPerfHUD::addFrameData(samples);
    if (m_bShowPerfHUD) {
        m_kPerfDataRender.drawData();
        end = tmGetCurms();
        sleepMs = sleepMsAt(end);
    }
    if (sleepMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
        end = tmGetCurms();
    }

    JCPerfHUD::addBarData(JCPerfHUD::kRenderBar, tJs, static_cast<float>(waitTime), static_cast<float>(end - tJs));
    return true;
}

int JCBrennRender::frameLimitSleepMs(int mode, double touchWindow, int interval, double t0,
                                     double lastTouch, double now) {
    if (mode == 2 && t0 - lastTouch < touchWindow) return 0;
    if (mode != 0 && mode != 2) return 0;
    const double sleep = interval + t0 - now;
    return sleep >= 1.0 ? static_cast<int>(sleep) : 0;
}

void JCBrennRender::willExit() {
    LOGI("render will exit");
    m_bExit = true;
    m_kRenderSemaphore.notifyAllWait();
}

void JCBrennRender::onTouchStart(double ms) { m_dLastTouchTime = ms; }

}  // namespace omsa
