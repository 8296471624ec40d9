/*
 * Starts downloads for the script and carries their results back from the download threads. Each
 * request gets a heap-allocated wrapper that holds the script's callbacks. The functions given to
 * the download manager capture its address, but use it only inside closures posted to the script
 * thread and guarded by a weak liveness token. The completion closure calls the script and then
 * deletes the wrapper. Wrappers still waiting are kept in a set per script thread, which
 * releaseAll empties when that thread ends.
 */
#include "brenn/JSWrapper/OmsaWrap/JSFuncWrapper.h"

#include <cstdint>
#include <string>
#include <unordered_set>
#include <utility>

#include "brenn/JCScriptRuntime.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCTlsData.h"
#include "common/IBrennThreadCmdMgr.h"
#include "common/JCBuffer.h"
#include "common/downloadMgr/JCDownloadMgr.h"

namespace omsa {

const JSClassInfo JSFuncWrapper::JSCLSINFO = makeJSClassInfo("JSFuncWrapper");

namespace {

// The wrappers of the calling script thread whose requests have not completed.
thread_local std::unordered_set<JSFuncWrapper*> tls_liveWrappers;

// Null when the calling thread has no script runtime. Both request functions take the poster
// before the transfer starts, because the lookup goes by the current thread and would not find the
// script's runtime from a download thread.
IBrennThreadCmdMgr* scriptPoster() {
    JCScriptRuntime* runtime = JCScriptRuntime::current();
    return runtime ? runtime->threadCmdMgr() : nullptr;
}

// The request number handed to the script.
long requestNumber(const JSFuncWrapper* wrapper) { return static_cast<long>(reinterpret_cast<intptr_t>(wrapper)); }

}  // namespace

JSFuncWrapper::JSFuncWrapper(JSValueRef onProgress, JSValueRef onComplete) {
    createJSObj();
    m_kProgressHandle.set(0, this, onProgress);
    m_kCompleteHandle.set(1, this, onComplete);
    tls_liveWrappers.insert(this);
}

// Setting the flag stops a transfer that is still running at its next progress report, since the
// download thread shares ownership of the flag and can read it after the wrapper is gone.
JSFuncWrapper::~JSFuncWrapper() {
    tls_liveWrappers.erase(this);
    m_pCancel->store(true);
    m_kProgressHandle.Reset();
    m_kCompleteHandle.Reset();
}

void JSFuncWrapper::releaseAll() {
    std::unordered_set<JSFuncWrapper*> unfinished;
    // Each destructor erases its wrapper from tls_liveWrappers. Looping over that set directly
    // would invalidate the iterator at the first delete, so the loop runs over a swapped-out copy.
    unfinished.swap(tls_liveWrappers);
    for (JSFuncWrapper* wrapper : unfinished) delete wrapper;
}

long _downloadBigFile(const char* url, const char* localPath, JSValueRef onProgress, JSValueRef onComplete, int extra,
                      int timeout) {
    JCDownloadMgr* downloadMgr = JCDownloadMgr::getInstance();
    auto* wrapper = new JSFuncWrapper(onProgress, onComplete);
    IBrennThreadCmdMgr* poster = scriptPoster();
    std::weak_ptr<int> alive = wrapper->liveness();
    std::shared_ptr<std::atomic<bool>> cancel = wrapper->m_pCancel;

    // Download thread, for every progress report: abort once cancelled, else report.
    auto progress = [poster, alive, cancel, wrapper](unsigned int total, unsigned int received, float speed) -> int {
        if (cancel->load()) return 1;
        if (poster == nullptr) return 0;
        poster->postToJS(whileAlive(alive, [wrapper, total, received, speed] {
            // A report that was already on its way when the script asked to stop is dropped.
            if (wrapper->m_pCancel->load() || wrapper->m_kProgressHandle.Empty()) return;
            wrapper->m_kProgressHandle.Call(static_cast<int>(total), static_cast<int>(received), speed);
            JSValueRef result = wrapper->m_kProgressHandle.getLastResult();
            // The report behind this call has already returned 0 to the download thread, so the
            // transfer goes on until a later report finds the flag set.
            if (result != nullptr && JSValueToBoolean(__TlsData::GetCurContext(), result)) wrapper->m_pCancel->store(true);
        }));
        return 0;
    };
    // Download thread, once at the end: deliver the result, then the wrapper goes.
    auto complete = [poster, alive, wrapper](JCBuffer&, const std::string&, const std::string&, int result, int status,
                                             const std::string&) {
        if (poster == nullptr) return;
        poster->postToJS(whileAlive(alive, [wrapper, result, status] {
            if (!wrapper->m_kCompleteHandle.Empty()) wrapper->m_kCompleteHandle.Call(result, status);
            delete wrapper;
        }));
    };
    downloadMgr->downloadBigFile(url, localPath, std::move(progress), std::move(complete), extra, timeout);
    return requestNumber(wrapper);
}

long _downloadGetHeader(const char* url, JSValueRef onComplete, int extra, int timeout) {
    JCDownloadMgr* downloadMgr = JCDownloadMgr::getInstance();
    // The constructor fills both handles, but a header request passes no progress function to the
    // manager, so only the completion handle is called.
    auto* wrapper = new JSFuncWrapper(onComplete, onComplete);
    IBrennThreadCmdMgr* poster = scriptPoster();
    std::weak_ptr<int> alive = wrapper->liveness();

    auto complete = [poster, alive, wrapper](JCBuffer& buffer, const std::string&, const std::string&, int result,
                                             int status, const std::string&) {
        if (poster == nullptr) return;
        // The buffer lives only during this call: the header text is copied.
        std::shared_ptr<std::string> header;
        if (buffer.m_pPtr != nullptr && buffer.length() > 0) {
            header = std::make_shared<std::string>(buffer.m_pPtr, static_cast<size_t>(buffer.length()));
        }
        poster->postToJS(whileAlive(alive, [wrapper, result, status, header] {
            if (!wrapper->m_kCompleteHandle.Empty()) {
                if (header) {
                    // The closure shares ownership of the copied text, so this pointer stays valid
                    // throughout the call. A null header selects the two-argument form below.
                    wrapper->m_kCompleteHandle.Call(result, status, header->c_str());
                } else {
                    wrapper->m_kCompleteHandle.Call(result, status);
                }
            }
            delete wrapper;
        }));
    };
    downloadMgr->getHeader(url, std::move(complete), extra, timeout);
    return requestNumber(wrapper);
}

}  // namespace omsa
