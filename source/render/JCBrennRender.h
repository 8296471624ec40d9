#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "common/JCMemClass.h"
#include "common/JCWorkSemaphore.h"
#include "render/JCCmdDispathManager.h"
#include "render/JCFreeTypeFontRender.h"
#include "render/JCIGLRender.h"
#include "render/JCIOSFTInterface.h"

namespace omsa {

class JCAtlasManager;
class JCBufferManager;
class JCImageManager;
class JCResManager;
class JCTextManager;
class JCTextMemoryCanvas;
class JCWebGLRender;
class WebGLRenderingContext;

// The renderer: takes each frame's command buffer from the script thread and draws the
// frame on the render thread, which is the platform's main (GL) thread.
//
// Hand-over through m_kRenderSemaphore's count, one of the HandOver states:
//   Idle              the script thread may hand over a frame or ask for an interrupt
//                     function;
//   FrameReady        a frame is handed over: the render side owns the render-side
//                     buffer until it sets the count back to Idle;
//   InterruptWaiting  the script thread waits for one interrupt function to run on the
//                     render side.
// The two command buffers change places by pointer; nothing is copied.
class JCBrennRender : public JCIGLRender {
public:
    // How long one renderFrame waits for a frame before it returns without drawing, so
    // that a script which hands over no frames never blocks the render thread for good.
    static constexpr int kFrameWaitMs = 100;

    enum HandOver : int { Idle = 0, FrameReady = 1, InterruptWaiting = 2 };

    // systemFont is the platform's source of its system font for the font renderer; the
    // renderer keeps it as long as the font renderer. Null: no system font.
    explicit JCBrennRender(std::unique_ptr<JCIOSFTInterface> systemFont = nullptr);
    ~JCBrennRender();
    JCBrennRender(const JCBrennRender&) = delete;
    JCBrennRender& operator=(const JCBrennRender&) = delete;

    void onGLReady() override;
    // One frame on the render thread; both arguments are ignored. False when nothing was
    // drawn: after willExit, or when no frame was handed over within kFrameWaitMs.
    bool renderFrame(long, bool) override;
    void invalidGLRes() override;

    // Script thread: hands over the filled buffer and gets back the one the render side
    // emptied. A null buffer exchanges nothing but still marks a frame as waiting.
    void setRenderData(std::unique_ptr<JCMemClass>& buffer, int& groups, int& vertices, int& nodes);
    // Script thread: runs fn on the render thread and returns once it has run.
    void setInterruptFunc(std::function<void()> fn);
    // Any thread: later frames return at once and nobody stays blocked in the hand-over.
    void willExit();
    // Input layer: the time of the last touch in milliseconds, for the frame limiter.
    void onTouchStart(double ms);
    // A simulated loss of the GL device; nothing in the renderer depends on it.
    void onGLDeviceLosted() {}

    // Milliseconds the limiter sleeps after a frame that began at t0 and ends at now, for
    // limiter mode `mode` (0 always limit, 2 limit outside the touch window, any other
    // value never); 0 when it does not sleep.
    static int frameLimitSleepMs(int mode, double touchWindow, int interval, double t0,
                                 double lastTouch, double now);

    uint64_t getFrameCount() const { return m_nFrameCount; }
    JCMemClass* getRenderCmdBuffer() const { return m_pRenderCmd.get(); }
    JCCmdDispathManager& getCmdDispathManager() { return *m_pCmdDispathManager; }
    // The font renderer shared by the script thread (fonts, measuring) and the render
    // thread (glyphs); it lives as long as the renderer.
    JCFreeTypeFontRender* getFreeTypeRender() const { return m_pFreeTypeRender.get(); }
    // The manager of the GPU resources (textures, render targets), under the texture
    // memory limit the system configuration had when the renderer was built.
    JCResManager* getResManager() const { return m_pResManager.get(); }
    // The atlas pages of glyphs and small images, in the page size and count the system
    // configuration had when the renderer was built.
    JCAtlasManager* getAtlasManager() const { return m_pAtlasManager.get(); }
    // Image ids (drawn by the script thread) and the images registered under them.
    JCImageManager* getImageManager() const { return m_pImageManager.get(); }
    // The glyphs of canvas text, drawn by the font renderer into the atlas pages.
    JCTextManager* getTextManager() const { return m_pTextManager.get(); }
    // The text scripts draw into their own textures.
    JCTextMemoryCanvas* getTextMemoryCanvas() const { return m_pTextMemoryCanvas.get(); }
    // The one GL layer of every WebGL context; the GL objects it made live until the
    // renderer clears its data or goes.
    WebGLRenderingContext* getWebGLRenderingContext() const { return m_pWebGLContext.get(); }
    // The vertex and index bytes scripts upload by id; deletions wait for the frame's end.
    JCBufferManager* getBufferManager() const { return m_pBufferManager.get(); }
    // The WebGL dispatcher created last (not owned); its viewport starts every frame.
    JCWebGLRender* m_pCurrentWebGL = nullptr;

    JCWorkSemaphore m_kRenderSemaphore;
    // Whether the performance display is drawn at the end of each frame; the script's
    // PerfShow sets it from the script thread.
    std::atomic<bool> m_bShowPerfHUD{false};
    // Set by the script runtime while it reloads: frames neither wait nor draw a scene.
    std::atomic<bool> m_bReloadPause{false};
    std::atomic<bool> m_bExit{false};

private:
    // Runs the pending interrupt function and gives the script thread back the count.
    void runInterruptFunc();
    // Waits for a handed-over frame, serving interrupt functions meanwhile; true when
    // the count is 1.
    bool waitForFrame();

    uint64_t m_nFrameCount = 0;
    std::unique_ptr<JCCmdDispathManager> m_pCmdDispathManager;
    std::unique_ptr<JCMemClass> m_pRenderCmd;
    std::unique_ptr<JCFreeTypeFontRender> m_pFreeTypeRender;
    // The platform's system-font source handed to the font renderer; goes before it.
    std::unique_ptr<JCIOSFTInterface> m_pIOSFreeType;
    std::unique_ptr<JCResManager> m_pResManager;
    std::unique_ptr<JCAtlasManager> m_pAtlasManager;
    // Its word resources sit in the atlas pages: it goes before them.
    std::unique_ptr<JCTextManager> m_pTextManager;
    std::unique_ptr<JCTextMemoryCanvas> m_pTextMemoryCanvas;
    // Its images hold textures and atlas entries: it goes before both managers.
    std::unique_ptr<JCImageManager> m_pImageManager;
    std::unique_ptr<WebGLRenderingContext> m_pWebGLContext;
    std::unique_ptr<JCBufferManager> m_pBufferManager;
    std::atomic<double> m_dLastTouchTime{0.0};
    // The pending interrupt function. The lock is held while it runs, so that a script
    // thread released by willExit cannot return while its function still runs.
    std::mutex m_kInterruptLock;
    std::function<void()> m_kInterruptFunc;
};

}  // namespace omsa
