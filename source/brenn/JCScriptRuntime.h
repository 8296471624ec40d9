#pragma once
// The script runtime: starts, stops and reloads the script thread, runs what the thread
// does at its start and end, and runs the frame loop. Once per 0.016 s tick the frame
// update calls the script's draw callback, hands the frame's render commands over to the
// render side and calls the script's frame callback.
//
// The frame hand-over swaps the filled command buffer with the one the render side
// emptied (JCBrennRender::setRenderData); nothing is copied. The script writes most of
// its commands into a shared command area, an ArrayBuffer whose first word is the fill
// position in bytes (4 when empty); the area is flushed into the command buffer before
// every native write (appendRenderCmd, the one writer of native records) and at the
// hand-over, so records stay in the order the script made them. Records that must come
// after the whole frame (deletes of collected objects, appendDeferredCmd) wait in a
// delete buffer that the hand-over appends last.
//
// Created and owned by the engine object, which hands it to the host and to what it
// builds; code running on the script thread reaches it through current(). A script-
// thread generation lasts from start() to the end of the following stop(): it has its own
// OS thread and script context; the runtime, its buffers and its URL outlive it.
#include <JavaScriptCore/JavaScript.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "brenn/JCInputEvent.h"
#include "brenn/JSThread.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsObjHandleJSC.h"
#include "common/JCEventEmitter.h"
#include "common/JCMemClass.h"
#include "common/JCUrl.h"
#include "common/util/JCLocked.h"
#include "render/JCPublicCmd.h"

namespace omsa {

class IBrennThreadCmdMgr;
class JCFileResManager;
class JSIOSEditBox;
class JCFileSource;
class JCFontManager;
class JCFreeTypeFontRender;
class JCMeasureTextManager;
class JSMarket;

// The script's current edit box with its liveness token: the "BrennInput" object that
// called focus last, until blur or its end.
struct CurrentEditBox {
    JSIOSEditBox* box = nullptr;
    std::weak_ptr<int> token;
};

class JCScriptRuntime {
public:
    enum ThreadState { THREAD_STOPPED = 0, THREAD_STARTING = 1, THREAD_RUNNING = 2 };

    static constexpr unsigned kRenderCmdBufferSize = 256000;
    static constexpr unsigned kDeferredCmdBufferSize = 1024;
    // The native copies of the script's shared areas when the typed-array interface is
    // not in use.
    static constexpr int kSharedCmdBufferSize = 20480;
    static constexpr int kSharedDataBufferSize = 40;

    JCScriptRuntime();
    ~JCScriptRuntime();
    JCScriptRuntime(const JCScriptRuntime&) = delete;
    JCScriptRuntime& operator=(const JCScriptRuntime&) = delete;

    // The font renderer is the renderer's; the runtime only borrows it.
    void init(JCFileResManager* fileRes, JCFileSource* assets, IBrennThreadCmdMgr* cmdMgr,
              JCFreeTypeFontRender* fontRender);

    // ---- The runtime of the calling thread ----
    // The runtime whose script thread calls: the script's objects and functions reach
    // their runtime through it. Null on every other thread. The script thread takes it
    // at its start and keeps it to its end, past its exit event, since the generation's
    // script objects are finalised after that.
    static JCScriptRuntime* current() { return s_tls_pCurrent; }
    // Makes this the calling thread's runtime, as the script thread does at its start,
    // for a host that runs scripts on a thread of its own; the destructor, run on that
    // thread, lets go of it.
    void bindToCallingThread() { s_tls_pCurrent = this; }

    // ---- What it holds ----
    // The script thread of the generations.
    JSThread& scriptThread() { return m_kScriptThread; }
    // The engine's file resources, asset files and poster to its threads; null until init.
    JCFileResManager* fileResManager() const { return m_pFileResManager; }
    JCFileSource* assetSource() const { return m_pAssetSource; }
    IBrennThreadCmdMgr* threadCmdMgr() const { return m_pThreadCmdMgr; }
    // The renderer's font renderer (not owned): fonts the script registers, text it measures.
    JCFreeTypeFontRender* freeTypeRender() const { return m_pFreeTypeRender; }
    // Script thread: text measuring over that font renderer, and the fonts the script names.
    JCMeasureTextManager& measureTextManager() { return *m_pMeasureTextManager; }
    JCFontManager& fontManager() { return *m_pFontManager; }
    // The frame's command buffer and the delete buffer, as filled so far (script thread).
    const JCMemClass& renderCmdBuffer() const { return *m_pRenderCmdBuffer; }
    const JCMemClass& deferredCmdBuffer() const { return *m_pDeferredCmdBuffer; }
    // The frame updates run since the runtime was made (script thread).
    int frameCount() const { return m_nFrameCount; }

    // Main thread. Starts a new generation with startScript (kept when null).
    void start(const char* startScript);
    // Main thread: raises the host's stop flag, serves the render side until the script
    // thread has finished its last tick and exit, then joins it.
    void stop();
    // Main thread: stop, reset the downloads and file resources, and start a new
    // generation with the same start script.
    void reload();
    // Any thread: claims the one reload of the running generation. True for the first
    // request; false (the first of them logged) for every later one until the next
    // generation starts, so that a burst of requests restarts the script once.
    bool claimReload();

    // Script thread: one frame update; the thread's loop function.
    bool onUpdate();
    void onUpdateDraw(double frameTime);
    // Hands the frame to the render side, with the script's delay over it when known.
    void runBrennCmd(float scriptDelay = -1.f);  // -1: none, JCBrennRender::kNoScriptDelay
    void flushSharedCmdBuffer();
    // Script thread: the one way native code writes into the frame's command buffer. The
    // shared command area is flushed first, so the bytes follow everything the script
    // wrote before them.
    void appendRenderCmd(const void* bytes, int length);
    // A public record: dispatcher 0, the command id, then the 32-bit words as they are.
    template <class... W>
    void appendPublicCmd(JCPublicCmd cmd, W... words) {
        writePublicRecord(&JCScriptRuntime::appendRenderCmd, cmd, words...);
    }
    // Script thread: a record that must follow everything else of the frame (the delete
    // of a collected script object). It goes into the delete buffer, which the hand-over
    // appends behind the frame's commands; the shared area is not flushed.
    void appendDeferredCmd(const void* bytes, int length);
    // A public record into the delete buffer.
    template <class... W>
    void appendPublicDeferredCmd(JCPublicCmd cmd, W... words) {
        writePublicRecord(&JCScriptRuntime::appendDeferredCmd, cmd, words...);
    }
    // Script thread: bind the script's shared command area and shared data buffer. A
    // value that cannot be used is refused with an error and the old binding stays; so is
    // a buffer whose length can change (resizable, shared, WebAssembly memory), since the
    // area is used through the pointer taken here.
    void setCmdBuffer(JSValueRef value);
    void setBuffer(JSValueRef value);
    // Script thread: lets go of both areas, as the end of a generation does: their
    // handles are emptied; the script's buffers are forgotten, a native area rewound.
    void releaseSharedAreas();
    // The areas as bound: the command area and the data buffer with their sizes in bytes.
    struct SharedAreas {
        const char* cmd;
        int cmdSize;
        const char* data;
        int dataSize;
    };
    SharedAreas sharedAreas() const {
        return {m_pSharedCmdBuffer, m_nSharedCmdBufferSize, m_pSharedDataBuffer, m_nSharedDataBufferSize};
    }
    // Script thread: copies length bytes (the device-motion values) into the shared data
    // buffer, and without the typed-array interface on into the script's array; nothing
    // when the buffer is missing or smaller.
    void writeSharedData(const void* bytes, int length);
    // Script thread: empties the frame's command buffer and the delete buffer, as the
    // start of a generation does.
    void rewindCmdBuffers();
    int getDispathGlobalID() { return ++m_nDispatchGlobalID; }

    // Listeners of the script thread's start and exit events, run on the script thread.
    void onThInit(std::shared_ptr<JCEventBase> event);
    void onThExit(std::shared_ptr<JCEventBase> event);

    int getThreadState() const { return m_nThreadState.load(); }
    // Any thread: waits until the script thread is in `state`, at most `bound`; true
    // when it is. Every change of the state wakes the waiters.
    bool waitForThreadState(int state, std::chrono::milliseconds bound);

    // ---- Notifications to the script ----
    // Callable on any thread. Each returns at once: it posts a closure to the script
    // thread (dropped while that thread does not take posts), which calls a callback
    // handle or evaluates a fixed text there. Nothing waits for the script.

    // The network state changed: 0 none, 1 Wi-Fi, 4 another connection (handle 9).
    void onNetworkChanged(int state);
    // A memory warning: "gc()" is evaluated.
    void jsGC();
    // The audio system is active again after an interruption: the music resumes unless
    // it is muted or stopped.
    void restoreAudio();
    // The renderer has freed its GL resources (handle 7).
    void onInvalidGLRes();
    // The assistant button's refresh: "reloadJS(true)" is evaluated.
    void jsReloadUrl();
    // The assistant button's back: "history.back()" is evaluated.
    void jsUrlback();
    // Calls the named script function with the two texts as string arguments.
    void callJC(const std::string& function, const std::string& first, const std::string& second);
    // Evaluates the text.
    void callJSString(const std::string& text);
    // The platform's back button: false when the script has never stored a back-button
    // handle (the caller handles the button itself); otherwise the handle is called on
    // the script thread and true returned.
    bool onBackPressed();
    // A vertical-sync time: recorded, and one extra frame update posted unless one is
    // still waiting for its draw step.
    void onVSyncEvent(double time);
    // Any thread: the last time given to onVSyncEvent, and whether a frame update it
    // posted has not run its draw step yet.
    double vsyncTime() const { return m_dVSyncTime.load(); }
    bool framePending() const { return m_bFramePending.load(); }
    // Hand a copy of the record to the input dispatcher; its result.
    bool dispatchInputEvent(const inputEvent& e);
    bool dispatchInputEvent(const DeviceOrientationEvent& e);
    bool dispatchInputEvent(const DeviceMotionEvent& e);

    // ---- The current edit box ----
    // Set by focus, cleared by blur and by the box's destruction (script thread); read on
    // the main thread when the user changes the text, which then posts to the box
    // through its token and never touches the box itself. Any thread.
    void setCurrentEditBox(JSIOSEditBox* box, std::weak_ptr<int> token);
    void clearCurrentEditBox();
    // Clears it only while it is box.
    void clearCurrentEditBoxIf(const JSIOSEditBox* box);
    CurrentEditBox currentEditBox() const;

    // The script-thread halves of the notifications.
    void onNetworkChangedCallJSFunction(int state);
    void jsGCCallJSFunction();
    void jsRestoreAudioFunction();
    void onInvalidGLResCallJSFunction();
    void jsReloadUrlJSFunction();
    void jsUrlbackJSFunction();
    void callJSFuncton(const std::string& function, const std::string& first, const std::string& second);
    void callJSStringFunction(const std::string& text);

    // ---- The page URL ----
    // Script thread: the page's URL, against which the script's URLs resolve.
    const JCUrl& pageUrl() const { return *m_pUrl; }
    // Script thread: the URL becomes the page's, and its path the one other threads read.
    void setPageUrl(const std::string& url);
    // Any thread: the page URL's path.
    std::string pagePath() const { return m_kPagePath.get(); }

    // The render side's counts of groups, vertices and nodes, as of the last frame handed
    // over (script thread).
    int groupCount() const { return m_nGroupCount; }
    int vertexCount() const { return m_nVertexCount; }
    int nodeCount() const { return m_nNodeCount; }

    // ---- The platform channel's script object ----
    // The market object of the running generation: created on the script thread at its
    // start, before the globals are exported (which hand it to its script wrapper), and
    // let go of when the generation ends or the object dies. The platform's results
    // arrive on the main thread, so the slot is read under its lock.
    void setMarket(JSMarket* market);
    // Empties the slot when it still names market.
    void clearMarket(JSMarket* market);
    // Script thread: the running generation's market object, or null.
    JSMarket* getMarket();
    // Any thread: calls fn with the market object while the slot holds one, under the
    // slot's lock, so that the object cannot go meanwhile; false when it holds none. fn
    // must not wait for the script thread.
    template <class F>
    bool withMarket(F&& fn) {
        std::lock_guard<std::mutex> lock(m_kMarketLock);
        if (m_pMarket == nullptr) return false;
        fn(*m_pMarket);
        return true;
    }

    // The script's callback handles, numbered as the "brenn" setters store them and
    // called with "brenn" as this, then the two that keep the shared areas alive.
    enum class Handle : int {
        OnFrame = 0,        // setOnFrame
        OnDraw = 1,         // setOnDraw
        OnResize = 2,       // setOnResize
        TouchEvt = 3,       // setTouchEvtFunction
        DeviceMotion = 4,   // setDeviceMotionEvtFunction
        KeyEvt = 5,         // setKeyEvtFunction
        MouseEvt = 6,       // setMouseEvtFunction
        InvalidGLRes = 7,   // setOnInvalidGLRes
        CaptureScreen = 8,  // captureScreen
        NetworkEvt = 9,     // setNetworkEvtFunction
        BackPressed = 10,   // setOnBackPressedFunction (under m_kBackPressedLock)
        CmdBuffer = 11,     // setCmdBuffer: keeps the command area alive
        DataBuffer = 12,    // setBuffer: keeps the data buffer alive
        Count
    };
    JsObjHandleJSC& handle(Handle which) { return m_vHandles[static_cast<size_t>(which)]; }
    // Holds value under its handle's number, with owner as the this of its calls.
    void setHandle(Handle which, JSObjBaseJSC* owner, JSValueRef value) {
        handle(which).set(static_cast<int>(which), owner, value);
    }
    // The back-button handle, stored on the script thread and read by onBackPressed on
    // the main thread: set under its lock, and from then on the button is the script's.
    void setBackPressedHandle(JSObjBaseJSC* owner, JSValueRef value);
    bool backPressedSet();

private:
    template <class... W>
    void writePublicRecord(void (JCScriptRuntime::*sink)(const void*, int), JCPublicCmd cmd, W... words) {
        static_assert(((sizeof(W) == 4) && ...), "public records are made of 32-bit words");
        const int32_t head[2] = {0, static_cast<int32_t>(cmd)};
        char record[sizeof head + sizeof...(W) * 4];
        std::memcpy(record, head, sizeof head);
        size_t at = sizeof head;
        ((std::memcpy(record + at, &words, 4), at += 4), ...);
        (this->*sink)(record, static_cast<int>(sizeof record));
    }

    static constinit thread_local JCScriptRuntime* s_tls_pCurrent;

    JSThread m_kScriptThread;
    std::string m_sStartScript;
    JCFileResManager* m_pFileResManager = nullptr;
    JCFileSource* m_pAssetSource = nullptr;
    // The command buffer of the frame being built; the hand-over puts the one the render
    // side emptied in its place. Written only through appendRenderCmd.
    std::unique_ptr<JCMemClass> m_pRenderCmdBuffer;
    // Commands that must follow everything else of the frame (destructors' deletes).
    std::unique_ptr<JCMemClass> m_pDeferredCmdBuffer;
    IBrennThreadCmdMgr* m_pThreadCmdMgr = nullptr;
    JCFreeTypeFontRender* m_pFreeTypeRender = nullptr;
    // The script thread's text measuring over that font renderer, and the fonts the
    // script names; the measured sizes are forgotten when the script thread exits.
    std::unique_ptr<JCMeasureTextManager> m_pMeasureTextManager;
    std::unique_ptr<JCFontManager> m_pFontManager;

    // The shared data buffer (ten 32-bit motion values) and the shared command area: the
    // script's ArrayBuffers with the typed-array interface, else native copies. Pointers
    // into script buffers live no longer than the generation that made them.
    char* m_pSharedDataBuffer = nullptr;
    int m_nSharedDataBufferSize = 0;
    char* m_pSharedCmdBuffer = nullptr;
    int m_nSharedCmdBufferSize = 0;

    int m_nFrameCount = 0;
    // A frame update posted by a vsync event has not run its draw step yet.
    std::atomic<bool> m_bFramePending{false};
    // The last vertical-sync time given to onVSyncEvent, milliseconds.
    std::atomic<double> m_dVSyncTime{0};

    std::unique_ptr<JCUrl> m_pUrl;
    // The page URL's path, copied for the threads that name files after it (the platform
    // channel's data files are read and written from the main thread too); written with
    // the page URL, on the script thread.
    JCLocked<std::string> m_kPagePath;
    // The render side's counts, as of the last frame handed over.
    int m_nGroupCount = 0;
    int m_nVertexCount = 0;
    int m_nNodeCount = 0;
    int m_nDispatchGlobalID = 0;

    // Every handle, in the order of their numbers; all are emptied at the end of a
    // generation.
    std::array<JsObjHandleJSC, static_cast<size_t>(Handle::Count)> m_vHandles;

    void setThreadState(int state);
    // Evaluates an asset file's text, wrapped in prefix and suffix, under the file's
    // name (its exceptions name it); nothing when the file cannot be read. False when
    // the text threw or did not parse.
    bool runAssetScript(const char* name, const char* prefix, const char* suffix);

    // Written under m_kStateLock, so that a waiter on m_kStateChanged misses no change;
    // read without it.
    std::atomic<int> m_nThreadState{THREAD_STOPPED};
    std::mutex m_kStateLock;
    std::condition_variable m_kStateChanged;
    std::mutex m_kBackPressedLock;  // guards the back-button handle and m_bBackPressedSet
    bool m_bBackPressedSet = false;
    std::mutex m_kMarketLock;
    JSMarket* m_pMarket = nullptr;  // guarded by m_kMarketLock
    mutable std::mutex m_kEditBoxLock;
    CurrentEditBox m_kCurEditBox;  // guarded by m_kEditBoxLock
    // The native areas used without the typed-array interface.
    std::unique_ptr<char[]> m_pNativeCmdBuffer;
    std::unique_ptr<char[]> m_pNativeDataBuffer;
    // stop() was called for the running generation.
    std::atomic<bool> m_bStopRequested{false};
    // The reload requests made since the running generation was started.
    std::atomic<int> m_nReloadRequests{0};
};

}  // namespace omsa
