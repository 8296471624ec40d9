#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "common/JCBuffer.h"
#include "common/JCResStateDispatcher.h"
#include "common/JCUrl.h"
#include "common/fileSystem/JCSharedBuffer.h"

namespace omsa {

class JCDownloadMgr;
class JCFileResManager;
class JCServerFileCache;

// The file-data handler: may replace loaded bytes. Returns a new block (array new; the
// resource then owns it) with len set to its length, or null to keep the bytes. It is
// set on one thread and called on the threads that load files.
using FileDataHandler = char* (*)(char* data, int& len);
extern std::atomic<FileDataHandler> gHandleDataFunc;
void setFileDataHandler(FileDataHandler func);
// A fresh block of len bytes (array new), for handlers that return replacement blocks.
char* _brenn_mallocData(int len);
// A handler that returns a fresh copy of the bytes with the same length.
char* tttt(char* data, int& len);

// The liveness token of a file resource. Closures that the resource posts or hands to
// the download manager keep a weak reference; they take the lock and act only while the
// resource is alive, so a resource deleted on another thread is never touched.
struct JCFileResToken {
    std::recursive_mutex m_lock;
    bool m_bAlive = true;
};

// The loader of one URL: a local file for a file URL; otherwise the manager's server
// file cache (which also falls back to packaged assets); otherwise a download, verified
// against the expected checksum and stored in the cache. The bytes are delivered to the
// ready callbacks on the script thread (on the producing thread without a thread-command
// manager) and dropped afterwards: the resource holds bytes only while its ready
// callbacks run, and loads them again when a consumer asks later.
//
// Every step that touches the resource's state holds its token lock, the callbacks
// included; consumers register callbacks through this class so that they take it too.
class JCFileRes final : public JCResStateDispatcher {
public:
    JCFileRes(JCDownloadMgr* downloadMgr, JCFileResManager* manager);
    ~JCFileRes();

    // The version parameter name followed by "=", or empty for none.
    static std::string s_strExtVersion;

    void load(const char* url, JCSharedBuffer* out = nullptr);
    // Loads again from the normalised URL.
    int restoreRes() override;
    // A synchronous read of the bytes without callbacks: the local file, or the cache.
    bool loadFromCache(JCBuffer& out, bool check);
    // The same, handing over the block the bytes were read into rather than a copy.
    bool loadFromCache(JCSharedBuffer& out, bool check);

    void setOnReadyCB(const ReadyCB& fn);
    void setOnErrorCB(const ErrorCB& fn);
    void setOnFreeCB(const FreeCB& fn);

    // Read by consumers inside their ready callbacks.
    std::shared_ptr<char[]> m_spData;
    int m_nLen = 0;

    int m_nLoadStage = 0;  // 0 new, 2 cache hit, 3 downloading, 4 downloaded, 5 stored
    std::string m_strUrl;
    std::string m_strSvIP;
    uint32_t m_nFileID = 0;
    uint32_t m_nVerChksum = 0;
    bool m_bVerMode = false;
    int m_nHttpCode = 0;
    std::atomic<int> m_nConnTimeout{0};
    std::atomic<int> m_nOptTimeout{0};
    std::atomic<bool> m_bIgnoreError{false};
    std::atomic<bool> m_bDownloading{false};
    std::atomic<bool> m_bOkPosted{false};

private:
    using WeakToken = std::weak_ptr<JCFileResToken>;

    // m_strUrl from m_url: path and file name (lowercased when lower), then the query
    // of an address that is not a local file.
    void normalizeUrl(bool lower);
    void verifyDownload(const std::string& url, uint32_t expectedChksum);
    void onDownloaded(JCBuffer& data, const std::string& localIP, const std::string& serverIP, int code, int status,
                      const std::string& headers, uint32_t expectedChksum);
    void onDownloadError(int code, int status);
    void onResDownloadOK_JSThread();
    void onResDownloadErr_JSThread(int code, int status);
    // Posts the delivery to the script thread, or runs it here without a manager.
    void deliver(bool onlyOnce);
    // Verifies a download, keeps a copy for delivery and writes it into the cache.
    void storeDownload(JCServerFileCache& cache, const char* data, int len, uint32_t expectedChksum);
    std::string localPath() const;
    // The file a file URL names: false for any other URL.
    bool localFileOfUrl(std::string& path) const;
    // The synchronous read of a URL that is not a file: the cache's bytes, shared.
    bool loadCachedBytes(JCSharedBuffer& out, bool check);
    void releaseData();
    // Runs fn with the resource when the token is still alive, under its lock.
    template <class F>
    static void withLive(const WeakToken& token, F&& fn) {
        if (auto t = token.lock()) {
            std::lock_guard<std::recursive_mutex> lock(t->m_lock);
            if (t->m_bAlive) fn();
        }
    }

    std::shared_ptr<JCFileResToken> m_spToken;
    JCDownloadMgr* m_pDownloadMgr;
    JCFileResManager* m_pResManager;
    JCUrl m_url;
    // The address m_url was parsed from and the case rule m_strUrl was made with: a
    // resource that loads again from the same address (a restore after its data was
    // freed) is not parsed again.
    std::string m_strParsedFrom;
    bool m_bParsedLower = false;
};

}  // namespace omsa
