#include "brenn/JCScriptRuntime.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "brenn/JCBrenn.h"
#include "brenn/JCPlatformBridge.h"
#include "brenn/JCStorageQuota.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCArrayBuffer.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCGlobal.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCHolders.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCRun.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCTlsData.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCTypedArrayEJ.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSClassMgr.h"
#include "brenn/JSWrapper/OmsaWrap/JSGlobalExportC.h"
#include "brenn/JSWrapper/OmsaWrap/JSInput.h"
#include "brenn/JSWrapper/OmsaWrap/JSMarket.h"
#include "brenn/JSWrapper/OmsaWrap/JsFile.h"
#include "brenn/JSWrapper/OmsaWrap/JsFileReader.h"
#include "brenn/audio/JCAudioManager.h"
#include "common/JCFileResManager.h"
#include "common/downloadMgr/JCDownloadMgr.h"
#include "common/fileSystem/JCFileSource.h"
#include "common/util/JCScriptLiteral.h"
#include "common/util/JCTime.h"
#include "common/util/Log.h"
#include "render/JCBrennRender.h"
#include "render/hud/JCPerfHUD.h"
#include "render/images/JCImageManager.h"
#include "render/text/JCFontManager.h"
#include "render/text/JCMeasureTextManager.h"

namespace omsa {

constinit thread_local JCScriptRuntime* JCScriptRuntime::s_tls_pCurrent = nullptr;

namespace {

constexpr const char* kRuntimeInitScript = "scripts/runtimeInit.js";
// The start script runs in strict mode as the body of a function of the global window.
// The wrapper's opening shares the file's first line, so that the lines of exceptions
// are the file's own.
constexpr const char* kStartScriptPrefix = "(function(window){'use strict';";
constexpr const char* kStartScriptSuffix = "\n})(window);\n//@ sourceURL=apploader.js";

JCBrennRender* renderer() { return JCBrenn::s_pBrennRender.get(); }

void rewind(JCMemClass& buffer) {
    buffer.m_nDataSize = 0;
    buffer.m_nReadPos = 0;
}

// The fill position of a shared command area (its first word).
int32_t readFillPosition(const char* area) {
    int32_t n;
    std::memcpy(&n, area, sizeof n);
    return n;
}

void writeFillPosition(char* area, int32_t n) { std::memcpy(area, &n, sizeof n); }

// The shared areas are kept and used through the pointer taken when they were named: a
// buffer whose length can change is refused, and the area named before stays.
bool refusedAsKept(const char* call, JSValueRef value) {
    const char* why = unkeepableJSAB(value);
    if (why == nullptr) return false;
    LOGE("JCScriptRuntime::%s refused a buffer that %s: the engine keeps the area, so its length must not change",
         call, why);
    return true;
}

}  // namespace

JCScriptRuntime::JCScriptRuntime()
    : m_pRenderCmdBuffer(std::make_unique<JCMemClass>(kRenderCmdBufferSize, kRenderCmdBufferSize)),
      m_pDeferredCmdBuffer(std::make_unique<JCMemClass>(kDeferredCmdBufferSize, kDeferredCmdBufferSize)),
      m_pMeasureTextManager(std::make_unique<JCMeasureTextManager>()),
      m_pFontManager(std::make_unique<JCFontManager>()),
      m_pUrl(std::make_unique<JCUrl>()) {
    JCAudioManager::GetInstance();
    m_pRenderCmdBuffer->setAlign(true);
    m_pDeferredCmdBuffer->setAlign(true);
    m_kScriptThread.on(JCWorkerThread::EVENT_THREAD_START, [this](std::shared_ptr<JCEventBase> e) { onThInit(e); });
    m_kScriptThread.on(JCWorkerThread::EVENT_THREAD_EXIT, [this](std::shared_ptr<JCEventBase> e) { onThExit(e); });
    if (!isSupportTypedArrayAPI()) {
        // Without the typed-array interface the areas are native copies, kept for good.
        m_pNativeCmdBuffer = std::make_unique<char[]>(kSharedCmdBufferSize);
        m_pNativeDataBuffer = std::make_unique<char[]>(kSharedDataBufferSize);
        m_pSharedCmdBuffer = m_pNativeCmdBuffer.get();
        m_nSharedCmdBufferSize = kSharedCmdBufferSize;
        m_pSharedDataBuffer = m_pNativeDataBuffer.get();
        m_nSharedDataBufferSize = kSharedDataBufferSize;
        writeFillPosition(m_pSharedCmdBuffer, 4);
    }
}

JCScriptRuntime::~JCScriptRuntime() {
    m_bStopRequested = true;
    m_kScriptThread.setEndScripts(true);
    m_kScriptThread.stop();
    m_pFreeTypeRender = nullptr;
    JSInput::getInstance()->clearThreadCmdMgr(m_pThreadCmdMgr);
    if (s_tls_pCurrent == this) s_tls_pCurrent = nullptr;
    m_pFileResManager = nullptr;
    m_pAssetSource = nullptr;
}

void JCScriptRuntime::init(JCFileResManager* fileRes, JCFileSource* assets, IBrennThreadCmdMgr* cmdMgr,
                           JCFreeTypeFontRender* fontRender) {
    m_pFileResManager = fileRes;
    m_pAssetSource = assets;
    m_pThreadCmdMgr = cmdMgr;
    // Input records from other threads reach the script thread through it.
    JSInput::getInstance()->setThreadCmdMgr(cmdMgr);
    m_pFreeTypeRender = fontRender;
    m_pMeasureTextManager->setFreeTypeFontRender(fontRender);
}

void JCScriptRuntime::setThreadState(int state) {
    {
        std::lock_guard<std::mutex> lock(m_kStateLock);
        m_nThreadState.store(state);
    }
    m_kStateChanged.notify_all();
}

bool JCScriptRuntime::waitForThreadState(int state, std::chrono::milliseconds bound) {
    std::unique_lock<std::mutex> lock(m_kStateLock);
    return m_kStateChanged.wait_for(lock, bound, [&] { return m_nThreadState.load() == state; });
}

// ---- Generations ----

void JCScriptRuntime::start(const char* startScript) {
    LOGI("Start js %s", startScript ? startScript : "");
    if (startScript != nullptr) m_sStartScript = startScript;
    m_bStopRequested = false;
    m_kScriptThread.setEndScripts(false);
    // The generation before has stopped: a reload asked for from here on is this one's.
    m_nReloadRequests = 0;
    m_kScriptThread.setLoopFunc([this] { return onUpdate(); });
    setThreadState(THREAD_STARTING);
    m_kScriptThread.start();
}

void JCScriptRuntime::stop() {
    LOGI("Stop js start...");
    // The thread leaves its run loop only once the host's stop flag is up, and its loop
    // clears that flag when it begins. A flag raised for this generation before its loop
    // began (a second reload posted together with the first, a reload asked for while
    // the start scripts run) would be lost and the join would never return: the request
    // is kept here as well, and the next frame update raises the flag again.
    m_bStopRequested = true;
    m_kScriptThread.setEndScripts(true);
    platformBridge().stopScriptLoop();
    {
        std::unique_lock<std::mutex> lock(m_kStateLock);
        while (m_nThreadState.load() == THREAD_STARTING) {
            LOGI("stop: wait for thread to start...");
            m_kStateChanged.wait(lock);
        }
    }
    // Until the script thread has passed its exit, its last tick may hand over a frame or
    // wait for an interrupt function: serve both here, or the join below never returns.
    if (JCBrennRender* render = renderer()) {
        JCWorkSemaphore& sem = render->m_kRenderSemaphore;
        for (;;) {
            const bool released =
                sem.waitUntilHasDataOr([this] { return m_nThreadState.load() == THREAD_STOPPED; });
            if (released) break;
            if (sem.getDataNum() != JCBrennRender::Idle) {
                render->renderFrame(0, false);
            } else if (m_nThreadState.load() == THREAD_STOPPED) {
                break;
            }
        }
    }
    m_kScriptThread.stop();
    m_kScriptThread.uninitialize();
    LOGI("Stop js end.");
}

void JCScriptRuntime::reload() {
    if (JCBrennRender* render = renderer()) render->m_bReloadPause = true;
    stop();
    // Transfers of the finished generation end, and its URL rewriting with them.
    if (JCDownloadMgr* downloadMgr = JCDownloadMgr::getInstance()) {
        downloadMgr->stopCurTask();
        downloadMgr->clearAllAsyncTask();
        downloadMgr->clearUrlRewriting();
    }
    if (m_pFileResManager != nullptr) m_pFileResManager->clear();
    const std::string script = m_sStartScript;
    start(script.c_str());
}

bool JCScriptRuntime::claimReload() {
    const int before = m_nReloadRequests.fetch_add(1);
    if (before == 1) LOGI("JCScriptRuntime: a reload is already pending; further requests are dropped until it runs");
    return before == 0;
}

// ---- Script thread start and exit ----

void JCScriptRuntime::onThInit(std::shared_ptr<JCEventBase>) {
    bindToCallingThread();
    LOGI("js thread started.");
    setThreadState(THREAD_RUNNING);
    // The files of the writable root are counted again for this run's writes.
    JCStorageQuota::shared().reset();
    JCPerfHUD::resetFrame();
    // The new run's images take ids from 0 again.
    if (JCBrennRender* render = renderer()) render->getImageManager()->resetJSThread();
    m_nDispatchGlobalID = 0;
    // The first record of every generation: public dispatcher, start of a script thread.
    rewindCmdBuffers();
    appendPublicCmd(JCPublicCmd::startJSThread);

    // This generation's platform-channel object, exported with the other globals.
    setMarket(new JSMarket(*this));
    // "File" and "FileReader" come first, before the rest of the script interface.
    JsFile::RegisterToJS();
    JsFileReader::RegisterToJS();
    JSGlobalExportC(*this);

    // The prelude's getExePath stands in for a native one; a native one is read-only and
    // cannot be redeclared, so the prelude is skipped when the name exists.
    JSContextRef ctx = __TlsData::GetCurContext();
    JSStringHolder exePath("getExePath");
    if (!JSObjectHasProperty(ctx, JSContextGetGlobalObject(ctx), exePath.get())) {
        __JSRun::Run("function getExePath(){return null;}");
    }
    // Both run even when the first fails, so that each one's errors are reported.
    const bool initRan = runAssetScript(kRuntimeInitScript, "", "");
    const bool startRan = runAssetScript(m_sStartScript.c_str(), kStartScriptPrefix, kStartScriptSuffix);
    if (!initRan || !startRan) platformBridge().startScriptFailed();

    if (JCBrennRender* render = renderer()) render->m_bReloadPause = false;
}

bool JCScriptRuntime::runAssetScript(const char* name, const char* prefix, const char* suffix) {
    if (m_pAssetSource == nullptr) return true;
    char* text = nullptr;
    int length = 0;
    if (!m_pAssetSource->loadFileContent(name, text, length)) {
        delete[] text;
        return true;
    }
    std::string source;
    source.reserve(std::strlen(prefix) + static_cast<size_t>(length) + std::strlen(suffix));
    source.append(prefix).append(text).append(suffix);
    delete[] text;
    return __JSRun::Run(source.c_str(), nullptr, name);
}

void JCScriptRuntime::onThExit(std::shared_ptr<JCEventBase>) {
    LOGI("js thread exiting...");
    m_pMeasureTextManager->clearAll();
    // The market object dies with the context; results from now on find no object, and
    // its functions are let go of while the context is still current.
    if (JSMarket* market = getMarket()) {
        clearMarket(market);
        market->releaseHandles();
    }
    // The music of this generation ends with it.
    JCAudioManager::ClearAllWork();
    JCAudioManager::GetInstance()->stopMp3();
    JCAudioManager::GetInstance()->pauseMp3();
    // The handles and the shared areas point into this generation's script context, which
    // is released after this: none of them may survive it.
    for (JsObjHandleJSC& held : m_vHandles) held.set(0, nullptr, nullptr);
    releaseSharedAreas();
    JSClassMgr::resetAllRegisteredClasses();
    JSCGlobal::getInstance()->reset();
    // From here on this thread no longer touches the render side: a stop() serving it
    // may join.
    setThreadState(THREAD_STOPPED);
    if (JCBrennRender* render = renderer()) render->m_kRenderSemaphore.wakeAll();
}

// ---- The platform channel's script object ----

void JCScriptRuntime::setMarket(JSMarket* market) {
    std::lock_guard<std::mutex> lock(m_kMarketLock);
    m_pMarket = market;
}

void JCScriptRuntime::clearMarket(JSMarket* market) {
    std::lock_guard<std::mutex> lock(m_kMarketLock);
    if (m_pMarket == market) m_pMarket = nullptr;
}

JSMarket* JCScriptRuntime::getMarket() {
    std::lock_guard<std::mutex> lock(m_kMarketLock);
    return m_pMarket;
}

// ---- Frame loop ----

bool JCScriptRuntime::onUpdate() {
    // This update is the last one of a generation that is being stopped.
    if (m_bStopRequested.load()) platformBridge().stopScriptLoop();
    ++m_nFrameCount;
    const double frameTime = tmGetCurms();
    // The render side places this frame's bars of the performance display by it. A
    // sample for the display: it orders nothing else, so a plain store does.
    JCPerfHUD::m_tmVSYNC.store(frameTime, std::memory_order_relaxed);
    onUpdateDraw(frameTime);
    // Touch mode: the touches collected since the last frame, in arrival order.
    JSInput* input = JSInput::getInstance();
    if (input->getTouchMode()) input->deliverTouchEvents();
    // Read first: the flag is nearly always clear, and a load costs less than taking it.
    if (g_bGLCanvasSizeChanged.load(std::memory_order_relaxed) && g_bGLCanvasSizeChanged.exchange(false)) {
        handle(Handle::OnResize).Call(g_nInnerWidth.load(), g_nInnerHeight.load());
    }
    // Every third frame the sound effects are polled for their end, and, in another of
    // the three, clips unplayed for too long are dropped.
    JCAudioManager::onFrame(m_nFrameCount);
    handle(Handle::OnFrame).Call();
    return true;
}

void JCScriptRuntime::onUpdateDraw(double frameTime) {
    m_bFramePending.store(false, std::memory_order_release);
    if (handle(Handle::OnDraw).Empty()) return;
    const double start = frameTime;  // read just before, in onUpdate
    handle(Handle::OnDraw).Call(frameTime);
    runBrennCmd(static_cast<float>(tmGetCurms() - start));
}

void JCScriptRuntime::runBrennCmd(float scriptDelay) {
    flushSharedCmdBuffer();
    JCBrennRender* render = renderer();
    if (render == nullptr) {
        if (scriptDelay != JCBrennRender::kNoScriptDelay) JCPerfHUD::updateData(JCPerfHUD::kJSDelay, scriptDelay);
        return;
    }
    if (m_pDeferredCmdBuffer->m_nDataSize > 0) {
        m_pRenderCmdBuffer->append(m_pDeferredCmdBuffer->m_pBuffer, static_cast<int>(m_pDeferredCmdBuffer->m_nDataSize));
        rewind(*m_pDeferredCmdBuffer);
    }
    // The script delay goes to the display with the render side's samples of the frame,
    // under one lock.
    render->setRenderData(m_pRenderCmdBuffer, m_nGroupCount, m_nVertexCount, m_nNodeCount, scriptDelay);
}

void JCScriptRuntime::appendRenderCmd(const void* bytes, int length) {
    flushSharedCmdBuffer();
    if (length > 0) m_pRenderCmdBuffer->append(bytes, length);
}

void JCScriptRuntime::appendDeferredCmd(const void* bytes, int length) {
    if (length > 0) m_pDeferredCmdBuffer->append(bytes, length);
}

void JCScriptRuntime::flushSharedCmdBuffer() {
    const bool typedArrays = isSupportTypedArrayAPI();
    if (!typedArrays) {
        // The script's array is copied into the native area. One that does not fit is
        // not, and the area then reads as empty since its last flush.
        JSValueRef array = handle(Handle::CmdBuffer).getFunction();
        if (array == nullptr) return;
        JSContextRef ctx = __TlsData::GetCurContext();
        JSObjectGetTypedArrayDataNoAlloc(ctx, JSValueToObject(ctx, array, nullptr), m_pSharedCmdBuffer,
                                         m_nSharedCmdBufferSize);
    }
    if (m_pSharedCmdBuffer == nullptr || m_nSharedCmdBufferSize < 4) return;
    const int32_t n = readFillPosition(m_pSharedCmdBuffer);
    if (n <= 4) return;
    if (n > m_nSharedCmdBufferSize) {
        // The fill position lies beyond the area: its records cannot be trusted.
        LOGE("JCScriptRuntime::flushSharedCmdBuffer the command area's length %d is beyond its size %d", n,
             m_nSharedCmdBufferSize);
    } else {
        m_pRenderCmdBuffer->append(m_pSharedCmdBuffer + 4, n - 4);
    }
    writeFillPosition(m_pSharedCmdBuffer, 4);
    if (!typedArrays) __JSRun::Run("brenn.bf.initPos(4);");
}

// ---- Shared areas ----

void JCScriptRuntime::setCmdBuffer(JSValueRef value) {
    JSContextRef ctx = __TlsData::GetCurContext();
    char* bytes = nullptr;
    int length = 0;
    JsArrayBufferData data(false);
    if (isSupportTypedArrayAPI()) {
        if (extractJSAB(value, data)) {
            if (refusedAsKept("setCmdBuffer", value)) return;
            bytes = data.m_pBuffer;
            length = data.m_nLen;
        }
    } else if (JSValueIsObject(ctx, value) &&
               JSObjectGetTypedArrayDataNoAlloc(ctx, JSValueToObject(ctx, value, nullptr), m_pNativeCmdBuffer.get(),
                                                kSharedCmdBufferSize)) {
        bytes = m_pNativeCmdBuffer.get();
        length = kSharedCmdBufferSize;
    }
    if (bytes == nullptr) {
        LOGE("JCScriptRuntime::setCmdBuffer param is not an ArrayBuffer!");
        return;
    }
    // The new area is held before the old one is let go, and pointed to only then.
    setHandle(Handle::CmdBuffer, nullptr, value);
    m_pSharedCmdBuffer = bytes;
    m_nSharedCmdBufferSize = length;
}

void JCScriptRuntime::setBuffer(JSValueRef value) {
    if (!isSupportTypedArrayAPI()) {
        // The native 40 bytes stay; the script's array is kept for copying into.
        setHandle(Handle::DataBuffer, nullptr, value);
        return;
    }
    JsArrayBufferData data(false);
    if (!extractJSAB(value, data)) {
        LOGE("JCScriptRuntime::setBuffer param is not an ArrayBuffer!");
        return;
    }
    if (refusedAsKept("setBuffer", value)) return;
    setHandle(Handle::DataBuffer, nullptr, value);
    m_pSharedDataBuffer = data.m_pBuffer;
    m_nSharedDataBufferSize = data.m_nLen;
}

void JCScriptRuntime::releaseSharedAreas() {
    setHandle(Handle::CmdBuffer, nullptr, nullptr);
    setHandle(Handle::DataBuffer, nullptr, nullptr);
    if (isSupportTypedArrayAPI()) {
        m_pSharedCmdBuffer = nullptr;
        m_nSharedCmdBufferSize = 0;
        m_pSharedDataBuffer = nullptr;
        m_nSharedDataBufferSize = 0;
    } else {
        writeFillPosition(m_pSharedCmdBuffer, 4);
    }
}

void JCScriptRuntime::writeSharedData(const void* bytes, int length) {
    if (m_pSharedDataBuffer == nullptr || m_nSharedDataBufferSize < length) return;
    std::memcpy(m_pSharedDataBuffer, bytes, static_cast<size_t>(length));
    if (isSupportTypedArrayAPI()) return;
    JSContextRef ctx = __TlsData::GetCurContext();
    JSValueRef array = handle(Handle::DataBuffer).getFunction();
    if (ctx != nullptr && array != nullptr && JSValueIsObject(ctx, array)) {
        JSObjectSetTypedArrayData(ctx, JSValueToObject(ctx, array, nullptr), m_pSharedDataBuffer,
                                  m_nSharedDataBufferSize);
    }
}

void JCScriptRuntime::rewindCmdBuffers() {
    rewind(*m_pRenderCmdBuffer);
    rewind(*m_pDeferredCmdBuffer);
}

// ---- Notifications to the script ----

void JCScriptRuntime::onNetworkChanged(int state) {
    m_kScriptThread.post([this, state] { onNetworkChangedCallJSFunction(state); });
}

void JCScriptRuntime::onNetworkChangedCallJSFunction(int state) { handle(Handle::NetworkEvt).Call(state); }

void JCScriptRuntime::jsGC() {
    m_kScriptThread.post([this] { jsGCCallJSFunction(); });
}

void JCScriptRuntime::jsGCCallJSFunction() { __JSRun::Run("gc()"); }

void JCScriptRuntime::restoreAudio() {
    m_kScriptThread.post([this] { jsRestoreAudioFunction(); });
}

void JCScriptRuntime::jsRestoreAudioFunction() {
    JCAudioManager* audio = JCAudioManager::GetInstance();
    if (!audio->getMp3Mute() && !audio->getMp3Stopped()) audio->resumeMp3();
}

void JCScriptRuntime::onInvalidGLRes() {
    m_kScriptThread.post([this] { onInvalidGLResCallJSFunction(); });
}

void JCScriptRuntime::onInvalidGLResCallJSFunction() { handle(Handle::InvalidGLRes).Call(); }

void JCScriptRuntime::jsReloadUrl() {
    m_kScriptThread.post([this] { jsReloadUrlJSFunction(); });
}

void JCScriptRuntime::jsReloadUrlJSFunction() { __JSRun::Run("reloadJS(true)"); }

void JCScriptRuntime::jsUrlback() {
    m_kScriptThread.post([this] { jsUrlbackJSFunction(); });
}

void JCScriptRuntime::jsUrlbackJSFunction() { __JSRun::Run("history.back()"); }

void JCScriptRuntime::callJC(const std::string& function, const std::string& first, const std::string& second) {
    m_kScriptThread.post([this, function, first, second] { callJSFuncton(function, first, second); });
}

void JCScriptRuntime::callJSFuncton(const std::string& function, const std::string& first, const std::string& second) {
    // The arguments are platform text: they go in as string literals, never as code.
    std::string text = function;
    text.append("(").append(toScriptStringLiteral(first)).append(",").append(toScriptStringLiteral(second)).append(");");
    // The arguments may be login or payment results: the log shows their lengths only.
    if (g_nDebugLevel > 2) {
        const std::string shown =
            function + "([" + std::to_string(first.size()) + " bytes],[" + std::to_string(second.size()) + " bytes]);";
        LOGI("JCScriptRuntime::callJSFuncton buffer=%s", shown.c_str());
    }
    __JSRun::Run(text.c_str());
}

void JCScriptRuntime::callJSString(const std::string& text) {
    m_kScriptThread.post([this, text] { callJSStringFunction(text); });
}

void JCScriptRuntime::callJSStringFunction(const std::string& text) { __JSRun::Run(text.c_str()); }

void JCScriptRuntime::setBackPressedHandle(JSObjBaseJSC* owner, JSValueRef value) {
    std::lock_guard<std::mutex> lock(m_kBackPressedLock);
    m_bBackPressedSet = true;
    setHandle(Handle::BackPressed, owner, value);
}

bool JCScriptRuntime::backPressedSet() {
    std::lock_guard<std::mutex> lock(m_kBackPressedLock);
    return m_bBackPressedSet;
}

void JCScriptRuntime::setPageUrl(const std::string& url) {
    m_pUrl->parse(url.c_str());
    m_kPagePath.set(m_pUrl->m_strPath);
}

bool JCScriptRuntime::onBackPressed() {
    std::lock_guard<std::mutex> lock(m_kBackPressedLock);
    if (!m_bBackPressedSet) return false;
    if (m_pThreadCmdMgr != nullptr) {
        // The handle itself is stored and called on the script thread only.
        m_pThreadCmdMgr->postToJS([this] { handle(Handle::BackPressed).Call(); });
    }
    return true;
}

void JCScriptRuntime::onVSyncEvent(double time) {
    m_dVSyncTime.store(time);
    JCPerfHUD::m_tmVSYNC = time;
    if (m_bFramePending.exchange(true)) return;
    m_kScriptThread.post([this] { onUpdate(); });
}

bool JCScriptRuntime::dispatchInputEvent(const inputEvent& e) { return JSInput::getInstance()->activeCall(e); }

bool JCScriptRuntime::dispatchInputEvent(const DeviceOrientationEvent& e) {
    return JSInput::getInstance()->activeCall(e);
}

bool JCScriptRuntime::dispatchInputEvent(const DeviceMotionEvent& e) { return JSInput::getInstance()->activeCall(e); }

// ---- The current edit box ----

void JCScriptRuntime::setCurrentEditBox(JSIOSEditBox* box, std::weak_ptr<int> token) {
    std::lock_guard<std::mutex> lock(m_kEditBoxLock);
    m_kCurEditBox = {box, std::move(token)};
}

void JCScriptRuntime::clearCurrentEditBox() {
    std::lock_guard<std::mutex> lock(m_kEditBoxLock);
    m_kCurEditBox = {};
}

void JCScriptRuntime::clearCurrentEditBoxIf(const JSIOSEditBox* box) {
    std::lock_guard<std::mutex> lock(m_kEditBoxLock);
    if (m_kCurEditBox.box == box) m_kCurEditBox = {};
}

CurrentEditBox JCScriptRuntime::currentEditBox() const {
    std::lock_guard<std::mutex> lock(m_kEditBoxLock);
    return m_kCurEditBox;
}

}  // namespace omsa
