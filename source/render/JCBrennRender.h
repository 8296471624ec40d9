#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "common/JCMemClass.h"
#include "common/JCSystemConfig.h"
#include "common/JCWorkSemaphore.h"
#include "render/JCCmdDispathManager.h"
#include "render/text/JCFreeTypeFontRender.h"
#include "render/JCIGLRender.h"
#include "render/text/JCIOSFTInterface.h"
#include "render/hud/JCPerfDataRender.h"

namespace omsa {

class JC2DShaderManager;
class JCAtlasManager;
class JCBufferManager;
class JCDepthStencilDetach;
class JCFileSource;
class JCFontManager;
class JCGpuProgram;
class JCHtml5Render;
class JCHtml5RenderManager;
class JCImageManager;
class JCLiveImages;
class JCNode2D;
class JCResManager;
class JCShaderManager;
class JCTextManager;
class JCTextMemoryCanvas;
class JCWebGLRender;
class WebGLRenderingContext;

// The renderer: takes each frame's command buffer from the script thread and draws the
// frame on the render thread, which is the platform's main (GL) thread. It owns every
// render-side manager: resources, atlases, fonts and text, the built-in 2D programs, the
// canvas registry, the custom 2D shaders, the performance display and the dispatcher
// table, and clears them all when a new script run starts (clearAllData).
//
// Hand-over through m_kRenderSemaphore's count, one of the HandOver states:
//   Idle              the script thread may hand over a frame or ask for an interrupt
//                     function;
//   FrameReady        a frame is handed over: the render side owns the render-side
//                     buffer until it sets the count back to Idle;
//   InterruptWaiting  the script thread waits for one interrupt function to run on the
//                     render side.
// The two command buffers change places by pointer; nothing is copied.
class JCBrennRender final : public JCIGLRender {
public:
    // How long one renderFrame waits for a frame before it returns without drawing, so
    // that a script which hands over no frames never blocks the render thread for good.
    static constexpr int kFrameWaitMs = 100;
    // Every this many frames the images that wait for their upload too long lose their
    // pixels.
    static constexpr int kImageUpdateFrames = 5;
    static constexpr const char* kTransparentDefine = "#define TRANSPARENT_MODE\n";

    enum HandOver : int { Idle = 0, FrameReady = 1, InterruptWaiting = 2 };

    // systemFont is the platform's source of its system font for the font renderer; the
    // renderer keeps it as long as the font renderer. Null: no system font.
    explicit JCBrennRender(std::unique_ptr<JCIOSFTInterface> systemFont = nullptr);
    ~JCBrennRender();
    JCBrennRender(const JCBrennRender&) = delete;
    JCBrennRender& operator=(const JCBrennRender&) = delete;

    // Reads the GL capabilities, sets premultiplied blending (ONE,
    // ONE_MINUS_SRC_ALPHA), enabled, and prepares the first frame.
    void onGLReady() override;
    // One frame on the render thread; both arguments are ignored. False when nothing was
    // drawn: after willExit, or when no frame was handed over within kFrameWaitMs.
    bool renderFrame(long, bool) override;
    // Any thread: whether a frame is handed over and not drawn yet.
    bool hasFrameWaiting() { return m_kRenderSemaphore.getDataNum() == FrameReady; }
    // Drops every GL object the render side holds, keeping their owners, which build
    // them again at their next use; then tells the script (setOnInvalidGLRes).
    void invalidGLRes() override;

    // The canvas size in pixels.
    void setSize(int width, int height);
    int getWidth() const { return m_nCanvasWidth; }
    int getHeight() const { return m_nCanvasHeight; }
    // Keeps the asset source and loads the eight built-in 2D programs from it.
    void setAssetRes(JCFileSource* assets);
    // The transparent mode (1.0 at start): the built-in programs are built with
    // kTransparentDefine while it is below 1. A change rebuilds them; the same value
    // again changes nothing.
    void setTransparentMode(float mode);
    float getTransparentMode() const { return m_fTransparentMode; }
    // The main canvas: the canvas dispatcher whose type was last set to 0, by its id (0:
    // none). It is looked up in the dispatcher table at each use, so a canvas deleted or
    // replaced in its slot is never used; a canvas that is no screen canvas (any more)
    // is none.
    // The main canvas draws into the view: it shares the keeper of the view's depth and
    // stencil buffers.
    void setMainCanvasID(int id);
    int getMainCanvasID() const { return m_nMainCanvasID; }
    JCHtml5Render* getMainCanvas() const;
    // Draws the root, loading-view and FPS nodes, those that are set, into the main
    // canvas at (0, 0); nothing without a main canvas.
    void renderNodes();
    // Sends the main canvas's batched 2D mesh to the GPU and ends its frame.
    void render2DMeshToGPU();
    // A new script run: drops the GL objects (without telling the script) and everything
    // of the run before: the dispatchers but the public one, canvases, nodes, fonts,
    // words, resources, custom shaders and shader defines.
    void clearAllData();
    // What invalidGLRes runs last: the script runtime posts the script's handler.
    void setOnInvalidGLRes(std::function<void()> fn) { m_fnOnInvalidGLRes = std::move(fn); }

    // Marks "no script delay" (no delay is negative).
    static constexpr float kNoScriptDelay = -1.f;
    // Script thread: hands over the filled buffer and gets back the one the render side
    // emptied, and the mesh groups and vertices the last drawn frame sent. A null buffer
    // exchanges nothing but still marks a frame as waiting. scriptDelay, the time the
    // script took over the frame, goes to the performance display with the frame's own
    // samples when the frame is drawn.
    void setRenderData(std::unique_ptr<JCMemClass>& buffer, int& groups, int& vertices, int& nodes,
                       float scriptDelay = kNoScriptDelay);
    // Script thread: runs fn on the render thread and returns once it has run.
    void setInterruptFunc(std::function<void()> fn);
    // Any thread: later frames return at once and nobody stays blocked in the hand-over.
    void willExit();
    // Input layer: the time of the last touch in milliseconds, for the frame limiter.
    void onTouchStart(double ms);
    // A simulated loss of the GL device; nothing in the renderer depends on it.
    void onGLDeviceLosted() { m_bDeviceLost = true; }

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
    // The fonts the render thread draws with, one per font string.
    JCFontManager* getFontManager() const { return m_pFontManager.get(); }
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
    // The WebGL dispatcher created last (not owned; the public dispatcher sets and clears
    // it); its viewport starts every frame.
    JCWebGLRender* m_pCurrentWebGL = nullptr;
    // The canvases by id.
    JCHtml5RenderManager* getHtml5RenderManager() const { return m_pHtml5RenderManager.get(); }
    // The eight built-in 2D programs.
    JC2DShaderManager* get2DShaderManager() const { return m_p2DShaderManager.get(); }
    // The 2D shaders scripts register.
    JCShaderManager* getShaderManager() const { return m_pShaderManager.get(); }
    // The images the script side hands over by address (the image manager's).
    JCLiveImages& getLiveImages();
    JCPerfDataRender& getPerfDataRender() { return m_kPerfDataRender; }

    JCWorkSemaphore m_kRenderSemaphore;
    // Whether the performance display is drawn at the end of each frame; the script's
    // PerfShow sets it from the script thread.
    std::atomic<bool> m_bShowPerfHUD{false};
    // Set by the script runtime while it reloads: frames neither wait nor draw a scene.
    std::atomic<bool> m_bReloadPause{false};
    std::atomic<bool> m_bExit{false};
    std::atomic<bool> m_bDeviceLost{false};

    // The nodes drawn on the main canvas each frame, in this order (owned by their node
    // dispatchers); the root and FPS nodes are set once a script run, the loading view
    // toggles.
    JCNode2D* m_pRootNode = nullptr;
    JCNode2D* m_pLoadingViewNode = nullptr;
    JCNode2D* m_pFPSNode = nullptr;

private:
    // Runs the pending interrupt function and gives the script thread back the count.
    void runInterruptFunc();
    // Waits for a handed-over frame, serving interrupt functions meanwhile; true when
    // the count is 1. waited tells whether it had to block.
    bool waitForFrame(bool& waited);
    // Before the first frame: what drawing it would start with (the first atlas page's
    // storage, the colour and image programs, the driver's code for drawing with them),
    // done while the script thread starts.
    void prepareFirstFrame();
    // One draw that covers no pixel with each of the programs (built), with the canvas's
    // blending and the first atlas page: the driver builds its code for them.
    void primeFirstDraws(const std::vector<JCGpuProgram*>& programs);
    // invalidGLRes without telling the script.
    void dropGLObjects();
    // Builds the eight built-in 2D programs with the define text unless they are built.
    void load2DShader(const char* defineText);
    const char* transparentDefine() const { return m_fTransparentMode < 1.f ? kTransparentDefine : ""; }

    // The view's depth and stencil buffers, off across frames until something tests them.
    // Declared first: the canvases and WebGL contexts that use it go before it.
    std::unique_ptr<JCDepthStencilDetach> m_pViewDepthStencil;
    int32_t m_nMainCanvasID = 0;
    // Whether a script run has started: its GL objects go when the next one starts.
    bool m_bScriptRunStarted = false;
    // Whether the built-in programs' files the bundle lacks were said.
    bool m_bSaidMissingPrograms = false;
    // The script delay of the frame handed over, written before the hand-over.
    std::atomic<float> m_fScriptDelay{kNoScriptDelay};
    int32_t m_nCanvasWidth = 0;
    int32_t m_nCanvasHeight = 0;
    uint64_t m_nFrameCount = 0;
    // The frame limiter's settings as the last frame read them, and their version.
    JCSystemConfig::FrameLimit m_kFrameLimit;
    uint64_t m_nFrameLimitVersion = 0;
    std::unique_ptr<JCImageManager> m_pImageManager;
    std::unique_ptr<JCCmdDispathManager> m_pCmdDispathManager;
    std::unique_ptr<JCTextMemoryCanvas> m_pTextMemoryCanvas;
    std::unique_ptr<JCFreeTypeFontRender> m_pFreeTypeRender;
    std::unique_ptr<JCFontManager> m_pFontManager;
    std::unique_ptr<JCTextManager> m_pTextManager;
    std::unique_ptr<JCHtml5RenderManager> m_pHtml5RenderManager;
    JCPerfDataRender m_kPerfDataRender;
    std::unique_ptr<JCAtlasManager> m_pAtlasManager;
    std::unique_ptr<JCResManager> m_pResManager;
    std::unique_ptr<JC2DShaderManager> m_p2DShaderManager;
    std::unique_ptr<JCShaderManager> m_pShaderManager;
    std::unique_ptr<WebGLRenderingContext> m_pWebGLContext;
    std::unique_ptr<JCBufferManager> m_pBufferManager;
    float m_fTransparentMode = 1.f;
    std::unique_ptr<JCMemClass> m_pRenderCmd;
    JCFileSource* m_pAssetSource = nullptr;
    // The platform's system-font source handed to the font renderer.
    std::unique_ptr<JCIOSFTInterface> m_pIOSFreeType;
    std::function<void()> m_fnOnInvalidGLRes;
    std::atomic<double> m_dLastTouchTime{0.0};
    // The pending interrupt function. The lock is held while it runs, so that a script
    // thread released by willExit cannot return while its function still runs.
    std::mutex m_kInterruptLock;
    std::function<void()> m_kInterruptFunc;
};

}  // namespace omsa
