/*
 * Ties the main thread, the script thread and the renderer together and fixes the order in which
 * they start, restart and stop. Render results return through callbacks set in the constructor,
 * which look up the script runtime when they are called. A reload request passes through
 * postCmdToMainThread to the platform bridge and comes back in onRunCmdInMainThread. A history
 * move first stores the chosen URL in the system configuration and then posts that same reload.
 * Shutdown ends the script runtime before the download manager is deleted.
 */
#include "brenn/JCBrenn.h"

#include <filesystem>
#include <utility>

#include "brenn/JCBrennBridge.h"
#include "brenn/JCPlatformBridge.h"
#include "brenn/JCProcessPaths.h"
#include "brenn/JCScriptRuntime.h"
#include "common/JCFileResManager.h"
#include "common/JCSystemConfig.h"
#include "common/JCWorkerThread.h"
#include "common/downloadMgr/JCDownloadMgr.h"
#include "common/util/Log.h"
#include "render/JCBrennRender.h"
#include "render/canvas/JCHtml5RenderManager.h"

namespace omsa {

std::atomic<bool> g_bGLCanvasSizeChanged{false};
// Null before the engine object is built and again after onAppDestory.
JCWorkerThread* g_DecThread = nullptr;

JCBrenn* JCBrenn::s_pBrenn = nullptr;
std::shared_ptr<JCBrennRender> JCBrenn::s_pBrennRender;
JCFileSource* JCBrenn::s_pAssetsFiles = nullptr;

// gRedistPath, the canvas size and s_pAssetsFiles are read here, so the host must have set them
// before.
JCBrenn::JCBrenn(int nDownloadThreadNum, std::unique_ptr<JCIOSFTInterface> systemFont) {
    s_pBrenn = this;
    m_sAppCachePath = joinPath(gRedistPath, "appCache");

    g_DecThread = new JCWorkerThread();
    g_DecThread->setThreadName("image decode");
    g_DecThread->start();

    JCDownloadMgr* downloadMgr = JCDownloadMgr::getInstance();
    LOGI("download thread num = %d", nDownloadThreadNum);
    downloadMgr->init(nDownloadThreadNum);

    m_pFileResManager = std::make_unique<JCFileResManager>(downloadMgr);
    // Borrowed by the manager. Members are destroyed in reverse order of declaration, which would
    // end m_kThreadCmdMgr first; the destructor therefore resets the manager by hand.
    m_pFileResManager->m_pThreadCmdMgr = &m_kThreadCmdMgr;

    s_pBrennRender = std::make_shared<JCBrennRender>(std::move(systemFont));
    s_pBrennRender->setSize(g_nInnerWidth.load(), g_nInnerHeight.load());
    s_pBrennRender->setAssetRes(s_pAssetsFiles);
    // The renderer goes before this object and calls what it is given here on the main
    // thread only. The script's handler hears of dropped GL objects on the script thread.
    s_pBrennRender->setOnInvalidGLRes([this] {
        // Looked up at call time, since the runtime does not exist yet when this callback is
        // installed and is gone after endScriptRuntime.
        if (JCScriptRuntime* runtime = m_pScriptRuntime.get()) runtime->onInvalidGLRes();
    });
    // Canvas read-back results go to the script objects "context" on the script thread.
    s_pBrennRender->getHtml5RenderManager()->setReadBackReceivers(
        [this](int id, std::unique_ptr<unsigned char[]> pixels, int byteLength, int width, int height) {
            JCBrennBridge::getPixelsRenderToJS(m_pScriptRuntime.get(), std::move(pixels), byteLength, id, width,
                                               height);
        },
        [this](int id, const char* text) { JCBrennBridge::toBaseRenderToJS(m_pScriptRuntime.get(), text, id); });
    m_pAssetSource = s_pAssetsFiles;
    m_sStartScript = "scripts/apploader.js";

    // The file-resource manager and s_pBrenn are in place before the script runtime.
    m_pScriptRuntime = std::make_unique<JCScriptRuntime>();
    // Takes the renderer's FreeType object, so the renderer has to be built before this call.
    m_pScriptRuntime->init(m_pFileResManager.get(), m_pAssetSource, &m_kThreadCmdMgr,
                           s_pBrennRender->getFreeTypeRender());
}

// Also works after onAppDestory: the runtime pointer is then null, and deleting null does nothing.
JCBrenn::~JCBrenn() {
    s_pBrennRender.reset();
    s_pBrenn = nullptr;
    endScriptRuntime();
    // The server file cache installed into the manager goes with it; the manager goes
    // while the thread-command manager its resources post through still exists.
    m_pFileResManager.reset();
}

void JCBrenn::onAppStart() {
    m_sLocalStoragePath = joinPath(gRedistPath, "localstorage/");
    // The error_code form does not throw. A directory that already exists is no error, and a
    // failure is only logged, so the script starts either way.
    std::error_code error;
    std::filesystem::create_directories(m_sLocalStoragePath, error);
    if (error) {
        LOGE("JCBrenn::onAppStart cannot create %s: %s", m_sLocalStoragePath.c_str(), error.message().c_str());
    }
    // Registered before the start, so the slot already names the script thread when the script
    // begins to run.
    m_kThreadCmdMgr.regThread(JCThreadCmdMgr::SLOT_JS, &m_pScriptRuntime->scriptThread());
    m_pScriptRuntime->start(m_sStartScript.c_str());
}

void JCBrenn::reload() {
    LOGI("JCBrenn::reload start...");
    // Command passing rests while the script thread is replaced. The slot is registered again
    // afterwards because it must name the new thread.
    m_kThreadCmdMgr.stop();
    m_pScriptRuntime->reload();
    m_kThreadCmdMgr.start();
    m_kThreadCmdMgr.regThread(JCThreadCmdMgr::SLOT_JS, &m_pScriptRuntime->scriptThread());
    LOGI("JCBrenn::reload end.");
}

void JCBrenn::onRunCmdInMainThread(int cmd, int, int) {
    switch (cmd) {
        case CMD_RELOAD:
            reload();
            break;
        case CMD_URL_BACK:
            // Does not reload at once: urlGo posts CMD_RELOAD, which arrives here as a command of
            // its own.
            urlGo(-1);
            break;
        default:
            break;
    }
}

void JCBrenn::postCmdToMainThread(int cmd, int param1, int param2) {
    if (cmd == CMD_RELOAD) {
        JCScriptRuntime* runtime = m_pScriptRuntime.get();
        // Only reloads are subject to the claim; other commands are passed on unconditionally.
        if (runtime != nullptr && !runtime->claimReload()) return;
    }
    platformBridge().postMainThread(cmd, param1, param2);
}

void JCBrenn::onAppDestory() {
    m_kThreadCmdMgr.stop();
    // The renderer is told to exit here but is released only by the destructor.
    if (s_pBrennRender) s_pBrennRender->willExit();
    delete g_DecThread;
    g_DecThread = nullptr;
    endScriptRuntime();
    if (JCDownloadMgr* downloadMgr = JCDownloadMgr::getInstance()) {
        downloadMgr->stopCurTask();
        downloadMgr->clearAllAsyncTask();
    }
    JCDownloadMgr::delInstance();
}

void JCBrenn::endScriptRuntime() {
    // Deleted before the pointer is cleared: the destructor ends the script thread, whose
    // last steps may still reach the runtime through this object (a reload request).
    delete m_pScriptRuntime.get();
    (void)m_pScriptRuntime.release();
}

// ---- URL history ----

void JCBrenn::urlHistoryPush(const char* url) {
    std::lock_guard<std::mutex> lock(m_kUrlHistoryLock);
    ++m_nUrlHistoryPos;
    // Cuts off the entries ahead of the position: with A, B, C at position 0, pushing D gives
    // position 1 and the list A, D. The first push moves -1 to 0 and makes one entry.
    m_vUrlHistory.resize(static_cast<size_t>(m_nUrlHistoryPos) + 1);
    m_vUrlHistory[m_nUrlHistoryPos] = url ? url : "";
    const size_t n = m_vUrlHistory.size();
    // Pushing the current URL again adds nothing: A, B, B shrinks back to A, B. Entries ahead of
    // the position are lost even so.
    if (n >= 2 && m_vUrlHistory[n - 1] == m_vUrlHistory[n - 2]) {
        m_vUrlHistory.pop_back();
        --m_nUrlHistoryPos;
    }
}

void JCBrenn::urlGo(int n) {
    platformBridge().stopScriptLoop();
    {
        std::lock_guard<std::mutex> lock(m_kUrlHistoryLock);
        const int count = static_cast<int>(m_vUrlHistory.size());
        int pos = m_nUrlHistoryPos + n;
        // Moves past either end stop at the end: with three entries at position 2, going forward
        // stays at 2 and still reloads.
        if (pos > count - 1) pos = count - 1;
        if (pos < 0) pos = 0;
        m_nUrlHistoryPos = pos;
        if (pos < count) g_kSystemConfig.m_sPresetUrl = m_vUrlHistory[pos];
    }
    // Posted after the preset URL is set, so the restart finds it, and outside the lock, so the
    // platform bridge is not called with the history held.
    postCmdToMainThread(CMD_RELOAD, 0, 0);
}

int JCBrenn::urlHistoryLength() {
    std::lock_guard<std::mutex> lock(m_kUrlHistoryLock);
    return static_cast<int>(m_vUrlHistory.size());
}

int JCBrenn::urlHistoryPos() {
    std::lock_guard<std::mutex> lock(m_kUrlHistoryLock);
    return m_nUrlHistoryPos;
}

}  // namespace omsa
