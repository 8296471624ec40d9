#include "render/JCBrennRender.h"

#include <GLES2/gl2.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <utility>

#include "common/JCSystemConfig.h"
#include "common/util/JCTime.h"
#include "common/util/Log.h"
#include "render/JCAtlasManager.h"
#include "render/JCBufferManager.h"
#include "render/JCImageManager.h"
#include "render/JCRenderer.h"
#include "render/JCResManager.h"
#include "render/JCTextManager.h"
#include "render/JCTextMemoryCanvas.h"
#include "render/JCWebGLRender.h"
#include "render/WebGLRenderingContext.h"

namespace omsa {

namespace {
constexpr int kRenderCmdSize = 256000;
constexpr int kRenderCmdStep = 59392;
}  // namespace

JCBrennRender::JCBrennRender(std::unique_ptr<JCIOSFTInterface> systemFont)
    : m_pCmdDispathManager(std::make_unique<JCCmdDispathManager>()),
      m_pRenderCmd(std::make_unique<JCMemClass>(kRenderCmdSize, kRenderCmdStep)),
      m_pFreeTypeRender(std::make_unique<JCFreeTypeFontRender>()),
      m_pIOSFreeType(std::move(systemFont)),
      m_pResManager(std::make_unique<JCResManager>(g_kSystemConfig.m_nMaxTextureMemSize)),
      m_pAtlasManager(std::make_unique<JCAtlasManager>(g_kSystemConfig.m_nAtlasWidth, g_kSystemConfig.m_nAtlasHeight,
                                                       static_cast<float>(g_kSystemConfig.m_nAtlasGridSize),
                                                       g_kSystemConfig.m_nAtlasNum)),
      m_pTextManager(std::make_unique<JCTextManager>(m_pAtlasManager.get())),
      m_pTextMemoryCanvas(std::make_unique<JCTextMemoryCanvas>()),
      m_pImageManager(std::make_unique<JCImageManager>()),
      m_pWebGLContext(std::make_unique<WebGLRenderingContext>()),
      m_pBufferManager(std::make_unique<JCBufferManager>()) {
    m_pRenderCmd->setAlign(true);
    m_pFreeTypeRender->setIOSFTInterface(m_pIOSFreeType.get());
    m_pTextManager->setFreeTypeRender(m_pFreeTypeRender.get());
}

JCBrennRender::~JCBrennRender() {
    m_pCurrentWebGL = nullptr;
    // The dispatchers go first: the WebGL ones use the GL layer.
    m_pCmdDispathManager.reset();
    m_pWebGLContext->deleteAllGPURes();
    m_pBufferManager->clear();
}

void JCBrennRender::onGLReady() {
    JCRenderer::init();
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
}

// Every render manager that holds GL objects drops them here; their owners rebuild them
// at their next use.
void JCBrennRender::invalidGLRes() { m_pAtlasManager->freeGLResource(); }

void JCBrennRender::setRenderData(std::unique_ptr<JCMemClass>& buffer, int& groups, int& vertices, int& nodes) {
    // Released: the renderer is exiting and the frame is never drawn. The render side may
    // still be inside its last frame, so the buffers must not change places.
    if (m_kRenderSemaphore.waitUntilNoData()) return;
    if (buffer) m_pRenderCmd.swap(buffer);
    m_kRenderSemaphore.setDataNum(FrameReady);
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

bool JCBrennRender::waitForFrame() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFrameWaitMs);
    for (;;) {
        if (m_kRenderSemaphore.waitUntilHasDataUntil(deadline)) return false;
        const int n = m_kRenderSemaphore.getDataNum();
        if (n == InterruptWaiting) {
            runInterruptFunc();
            continue;
        }
        return n == FrameReady;
    }
}

bool JCBrennRender::renderFrame(long, bool) {
    if (m_bExit) return false;
    const double t0 = tmGetCurms();
    // Whether this frame owns a handed-over buffer (FrameReady). Only then may it read
    // and rewind the render-side buffer and give the count back to the script thread.
    bool handedOver = false;
    if (!m_bReloadPause) {
        if (!waitForFrame()) return false;
        handedOver = true;
    } else {
        // Paused for a reload or a stop: no waiting, but a script thread blocked in
        // setInterruptFunc is served, or it could never be joined.
        while (m_kRenderSemaphore.getDataNum() == InterruptWaiting) runInterruptFunc();
        handedOver = m_kRenderSemaphore.getDataNum() == FrameReady;
    }
    ++m_nFrameCount;

    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (m_pCurrentWebGL != nullptr) m_pCurrentWebGL->setIosViewport();
    if (handedOver) {
        m_pCmdDispathManager->dispatchRenderCmd(*m_pRenderCmd, static_cast<int>(m_nFrameCount));
        m_pRenderCmd->m_nDataSize = 0;
        m_pRenderCmd->m_nReadPos = 0;
        m_kRenderSemaphore.setDataNum(Idle);
    }
    // Buffers deleted during the frame were usable by its drawing until here.
    m_pBufferManager->update();
    m_pWebGLContext->releasePending();

    const JCSystemConfig::FrameLimit limit = g_kSystemConfig.m_kFrameLimit.get();
    const int sleepMs = frameLimitSleepMs(limit.m_nFrameMode, limit.m_dMouseFrameTime, limit.m_nFrameInterval, t0,
                                          m_dLastTouchTime, tmGetCurms());
    if (sleepMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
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
