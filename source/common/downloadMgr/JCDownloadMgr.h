#pragma once
// The process-wide download service: a fixed set of download threads, each with its own
// transfer handle and queue. Requests come from any thread; every queued request ends in
// exactly one call of its completion on its download thread, a request cancelled or
// cleared before it starts with CURLE_ABORTED_BY_CALLBACK (no transfer is made), so that
// no requester is left waiting. Nothing is retried.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/JCBuffer.h"
#include "common/downloadMgr/Curl.h"
#include "common/downloadMgr/JCThreadPool.h"
#include "common/downloadMgr/_QueryBase.h"
#include "common/util/JCLocked.h"

namespace omsa {

class JCDownloadMgr;

// The singleton; null until getInstance creates it and after delInstance.
extern std::atomic<JCDownloadMgr*> gDownloadMgr;

class JCDownloadMgr final {
public:
    using ProgressFunc = std::function<int(unsigned int, unsigned int, float)>;
    using CompleteFunc =
        std::function<void(JCBuffer&, const std::string&, const std::string&, int, int, const std::string&)>;
    using ThreadFunc = std::function<int(void*, unsigned char**, unsigned long*)>;

    // XOR mask of the first len bytes of a download with the low 8 bits of key.
    struct maskinfo {
        int key = 0;
        int len = 0;
    };

    // Settings read by the download threads at the start of each transfer.
    inline static std::atomic<bool> m_bCancelTask{false};
    inline static std::atomic<bool> s_bEncodeURI{true};
    inline static std::atomic<int> s_nNoResponseTimeout{15000};  // milliseconds; below 1: off
    inline static JCLocked<std::string> s_curlProxyString;       // proxy of handles created later
    inline static std::atomic<int> s_nOptTimeout{0};              // seconds; 0 keeps 1800
    inline static std::atomic<int> s_nConnTimeout{0};             // seconds; 0 keeps 8
    // TLS certificate and host verification; switching it off is for development only.
    inline static std::atomic<bool> s_bVerifyTLS{true};
    // CA bundle used to verify servers; empty means the system's bundle.
    inline static JCLocked<std::string> s_strCAFile;

    static JCDownloadMgr* getInstance();
    static void delInstance();

    // Starts n download threads named "download thread" (stopping those there were).
    void init(int n);
    int getThreadNum() { return m_Pool.getThreadNum(); }

    void download(const char* url);
    virtual void download(const char* url, int priority, ProgressFunc progress, CompleteFunc complete,
                          int optTimeout);
    virtual void download(const char* url, int priority, ProgressFunc progress, CompleteFunc complete,
                          int optTimeout, int connTimeout);
    virtual void download(const char* url, int priority, ProgressFunc progress, CompleteFunc complete,
                          int optTimeout, const std::vector<std::string>& headers);
    // A null or empty URL completes at once, on the calling thread, with
    // CURLE_URL_MALFORMAT; a manager without download threads likewise with
    // CURLE_FAILED_INIT.
    void download(const char* url, int priority, ProgressFunc progress, CompleteFunc complete, const char* postData,
                  int postLen, bool onlyHeader, int optTimeout, int connTimeout, std::vector<std::string> headers,
                  const char* localFile, bool checkLocal);
    void downloadBigFile(const char* url, const char* localFile, ProgressFunc progress, CompleteFunc complete,
                         int unused, int optTimeout);
    void getHeader(const char* url, CompleteFunc complete, int unused, int optTimeout);

    void postData(const char* url, const char* data, int len, CompleteFunc complete);
    void postData(const char* url, const char* data, int len, CompleteFunc complete,
                  const std::vector<std::string>& headers);
    // A POST with an empty body (postData with a length of 0 is sent as a GET), on thread
    // 0 like every POST.
    void postEmpty(const char* url, CompleteFunc complete, const std::vector<std::string>& headers);
    void postToDownloadThread(ThreadFunc fn, int priority);

    void setCookieFile(const char* path);
    void setProxyString(const char* proxy);
    void setFinalReplacePath(const char* from, const char* to);
    void setDownloadTail(int mode, const char* text);
    void setDownloadReplaceExt(const char* from, const char* to);
    void resetDownloadReplaceExt();
    void setDownloadUnmask(const char* ext, unsigned char key, int len);
    void resetDownloadUnmask();
    // The two try counts kept for the configuration object; no transfer reads them.
    void setDownloadTryNum(unsigned short a, unsigned short b);
    // Clears the tail, the path replacement and the extension replacements, as a reload of
    // the script or a new page address does (the unmask table stays).
    void clearUrlRewriting();

    // Cancels the running transfers and the queued requests (they complete as cancelled)
    // and waits, at most 3000 ms, until every thread has reached the marker queued by
    // this call.
    void stopCurTask();
    // Takes every queued task off its queue unrun; a request with a completion stays
    // queued, marked, and completes as cancelled without a transfer.
    void clearAllAsyncTask();

    std::string getFinalUrl(const char* url);
    bool postDownload(const char* finalUrl, char* data, int len);
    maskinfo getMaskInfo(const char* ext);
    static void maskBuffer(const maskinfo& info, char* data, int len);

private:
    JCDownloadMgr() = default;
    ~JCDownloadMgr();
    JCDownloadMgr(const JCDownloadMgr&) = delete;
    JCDownloadMgr& operator=(const JCDownloadMgr&) = delete;

    // The thread for a request: 0 for priority 1 or a one-thread pool, else 1 to n-1 in turn.
    int chooseThread(int priority, std::atomic<unsigned>& turn);
    void __WorkThread();

    std::atomic<unsigned short> m_nTryNum{40};
    std::atomic<unsigned short> m_nTryNum2{80};
    JCThreadPool<_QueryPtr> m_Pool;
    std::atomic<bool> _l_ServerStop{false};
    std::atomic<unsigned> m_nDownloadTurn{0};
    std::atomic<unsigned> m_nFuncTurn{0};

    // URL rewriting, the unmask table and the cookie file, guarded by m_kSettingsLock.
    std::mutex m_kSettingsLock;
    std::string m_strFinalReplaceFrom;
    std::string m_strFinalReplaceTo;
    int m_nTailMode = 0;
    std::string m_strTail;
    std::vector<std::string> m_vReplaceExt;
    std::string m_strCookieFile;
    std::map<std::string, maskinfo> m_mapUnmask;
};

// Makes s begin and end with '/'.
void _addsplitchar(std::string& s);

// The progress function of every download task: aborts when the manager is gone or
// cancelling, else asks the task's own progress function.
int _OnProgress(unsigned int total, unsigned int received, float speed, void* task);

}  // namespace omsa
