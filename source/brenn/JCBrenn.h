#pragma once
// The engine object: the root of the native engine, one per process. The platform host
// builds it once on the main thread when the GL view is ready; it creates the "image
// decode" thread, the download threads, the file-resource manager, the renderer and the
// script runtime in that order, starts the script thread with the start script, keeps
// the URL history and runs the main-thread commands (4459 reload, 4461 back).
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "brenn/JCProcessPaths.h"
#include "common/JCSystemConfig.h"
#include "common/JCThreadCmdMgr.h"

namespace omsa {

class JCBrennRender;
class JCFileResManager;
class JCFileSource;
class JCIOSFTInterface;
class JCScriptRuntime;
class JCWorkerThread;

// The canvas size g_nInnerWidth x g_nInnerHeight lives with the system configuration.
// The host changes it on rotation and raises g_bGLCanvasSizeChanged, which the frame
// loop clears after calling the script's resize callback.
extern std::atomic<bool> g_bGLCanvasSizeChanged;
// The "image decode" worker thread.
extern JCWorkerThread* g_DecThread;

class JCBrenn {
public:
    enum { CMD_RELOAD = 4459, CMD_URL_BACK = 4461 };

    // systemFont: the platform's source of its system font, handed to the renderer.
    JCBrenn(int nDownloadThreadNum, std::unique_ptr<JCIOSFTInterface> systemFont);
    ~JCBrenn();
    JCBrenn(const JCBrenn&) = delete;
    JCBrenn& operator=(const JCBrenn&) = delete;

    // Main thread: creates the local-storage directory and starts the script thread.
    void onAppStart();
    // Main thread (command 4459): restarts the script; returns once a new script thread
    // was started. Whoever leads here has raised the host's stop flag.
    void reload();
    void onRunCmdInMainThread(int cmd, int param1, int param2);
    // Any thread: queues a command to the main thread without waiting. A reload (4459)
    // is queued only when none is pending for the running generation; later requests
    // are dropped, so a burst of them restarts the script once.
    void postCmdToMainThread(int cmd, int param1, int param2);
    // A memory-pressure hook that does nothing.
    void onClearMemory() {}
    // Engine shutdown; the caller has raised the host's stop flag.
    void onAppDestory();

    // URL history. Every move raises the host's stop flag and posts a reload.
    void urlHistoryPush(const char* url);
    void urlGo(int n);
    void urlBack() { urlGo(-1); }
    void urlForward() { urlGo(1); }
    int urlHistoryLength();
    // The position in the history, -1 while it is empty.
    int urlHistoryPos();

    JCScriptRuntime* getScriptRuntime() const { return m_pScriptRuntime.get(); }

    static JCBrenn* s_pBrenn;
    // Written only by the constructor and the destructor, on the main thread.
    static std::shared_ptr<JCBrennRender> s_pBrennRender;
    // Installed by the platform host before construction; not owned.
    static JCFileSource* s_pAssetsFiles;

    JCFileSource* m_pAssetSource = nullptr;
    std::string m_sStartScript;
    std::string m_sAppCachePath;
    std::string m_sLocalStoragePath;
    // The engine object owns the manager and deletes it, with the server file cache
    // installed into it, after the script runtime; everything else borrows it.
    std::unique_ptr<JCFileResManager> m_pFileResManager;

private:
    // Deletes the script runtime, which stays reachable here until its thread has ended.
    void endScriptRuntime();

    std::unique_ptr<JCScriptRuntime> m_pScriptRuntime;
    JCThreadCmdMgr m_kThreadCmdMgr;
    // The history is moved by the script thread and by command 4461 on the main thread.
    std::mutex m_kUrlHistoryLock;
    std::vector<std::string> m_vUrlHistory;
    int m_nUrlHistoryPos = -1;
};

}  // namespace omsa
