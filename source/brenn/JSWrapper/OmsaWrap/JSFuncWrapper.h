#pragma once
// The script's big-file downloads ("downloadBigFile", "downloadGetHeader") and the
// holder of their callbacks. A JSFuncWrapper belongs to one request: it keeps the
// script's progress and completion functions protected until the request has completed,
// so the script need not keep them, and calls them with a plain script object of its own
// as this. The download threads never touch a wrapper: their functions post closures to
// the script thread that hold a weak reference to it, and read only the request's cancel
// flag, which they share.
//
// A wrapper is deleted on the script thread right after its completion was delivered. A
// request whose completion never comes back to its script thread (it was refused, or the
// script thread ended first) has its wrapper deleted when that script thread ends: its
// callbacks are dropped, the request is marked cancelled, and nothing of it reaches a
// later script thread.
#include <JavaScriptCore/JavaScript.h>

#include <atomic>
#include <memory>

#include "brenn/JSWrapper/JSInterface/JSC/JSLiveToken.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSObjNode.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsObjBase.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsObjHandleJSC.h"

namespace omsa {

class JSFuncWrapper : public JsObjBase {
public:
    // Script thread. Makes and protects its own script object, then holds both values.
    JSFuncWrapper(JSValueRef onProgress, JSValueRef onComplete);
    // Script thread: releases both callbacks, then its script object.
    ~JSFuncWrapper() override;
    JSFuncWrapper(const JSFuncWrapper&) = delete;
    JSFuncWrapper& operator=(const JSFuncWrapper&) = delete;

    // Script thread: deletes every wrapper of the calling thread. Runs at the end of the
    // script thread (from its reset list), while its script context still exists.
    static void releaseAll();

    std::weak_ptr<int> liveness() const { return m_kLiveToken.weak(); }

    JsObjHandleJSC m_kProgressHandle;
    JsObjHandleJSC m_kCompleteHandle;
    // Set on the script thread (a progress callback returned true, or the wrapper is
    // released unfinished); read by the download thread's progress function, which
    // aborts the transfer when it is set. Shared with that function, which may outlive
    // the wrapper.
    std::shared_ptr<std::atomic<bool>> m_pCancel = std::make_shared<std::atomic<bool>>(false);

    static const JSClassInfo JSCLSINFO;

private:
    JSLiveToken m_kLiveToken;
};

// "downloadBigFile"(url, localPath, onProgress, onComplete, extra, timeout): downloads
// url into the file localPath. onProgress(total, received, speed) is called on the script
// thread for each progress report; when it returns a true value the transfer is aborted
// and no further progress call follows. onComplete(result, status) is called once at the
// end with the transfer's result code and HTTP status. timeout is the operation time-out
// in seconds (the manager's default below 1); extra is not used. The result identifies
// the request; nothing takes it back.
long _downloadBigFile(const char* url, const char* localPath, JSValueRef onProgress, JSValueRef onComplete, int extra,
                      int timeout);
// "downloadGetHeader"(url, onComplete, extra, timeout): a header-only request.
// onComplete(result, status, headerText) when a header came back, else
// onComplete(result, status).
long _downloadGetHeader(const char* url, JSValueRef onComplete, int extra, int timeout);

}  // namespace omsa
