#pragma once
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/IBrennThreadCmdMgr.h"

namespace omsa {

class JCDownloadMgr;
class JCFileRes;
class JCServerFileCache;

// Maps URL texts (exactly as requested) to their file resources, which it owns, and
// holds what they share: the server file cache, the URL case rule, the extensions whose
// downloads are always cached and the thread-command manager that brings results to
// the script thread (null: results are delivered on the thread that produces them).
class JCFileResManager {
public:
    explicit JCFileResManager(JCDownloadMgr* downloadMgr);
    ~JCFileResManager();
    JCFileResManager(const JCFileResManager&) = delete;
    JCFileResManager& operator=(const JCFileResManager&) = delete;

    // The resource of a URL text, created and started on first request. A timeout above
    // 0 replaces the resource's. The first load runs after the map lock is released, so
    // callbacks it runs may ask for other resources. A new resource takes ignoreError
    // before its first load, whose failure may be logged at once.
    JCFileRes* getRes(const std::string& url, int connTimeout = 0, int optTimeout = 0, bool ignoreError = false);
    // Deletes every resource (script reload). Must not overlap getRes on another thread.
    void clear();
    // Forgets a URL without deleting its resource.
    bool delRes(const std::string& url);

    // Installs the server file cache the resources resolve URLs through (null: none).
    // The manager shares it with the loads that use it: the cache installed before is
    // released here and deleted once the last load still using it (a download thread
    // storing into it, a translation hook that installs a newer cache) has let it go.
    void setFileCache(std::shared_ptr<JCServerFileCache> cache);
    // The installed cache, shared for as long as the caller holds it; null when none.
    std::shared_ptr<JCServerFileCache> getFileCache() const;

    std::atomic<bool> m_bIgnoreCase{false};
    std::vector<std::string> m_vCacheExts;
    IBrennThreadCmdMgr* m_pThreadCmdMgr = nullptr;
    JCDownloadMgr* m_pDownloadMgr;

private:
    mutable std::mutex m_kFileCacheLock;  // guards m_pFileCache
    std::shared_ptr<JCServerFileCache> m_pFileCache;
    std::mutex m_resLock;
    std::map<std::string, JCFileRes*> m_mapRes;
};

}  // namespace omsa
