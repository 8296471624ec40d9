#pragma once
#include <atomic>
#include <map>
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
    // callbacks it runs may ask for other resources.
    JCFileRes* getRes(const std::string& url, int connTimeout = 0, int optTimeout = 0);
    // Deletes every resource (script reload). Must not overlap getRes on another thread.
    void clear();
    // Forgets a URL without deleting its resource.
    bool delRes(const std::string& url);

    // The installed server file cache (not owned); returns the one installed before.
    JCServerFileCache* setFileCache(JCServerFileCache* cache) { return m_pFileCache.exchange(cache); }
    JCServerFileCache* getFileCache() const { return m_pFileCache.load(); }

    std::atomic<bool> m_bIgnoreCase{false};
    std::vector<std::string> m_vCacheExts;
    IBrennThreadCmdMgr* m_pThreadCmdMgr = nullptr;
    JCDownloadMgr* m_pDownloadMgr;

private:
    std::atomic<JCServerFileCache*> m_pFileCache{nullptr};
    std::mutex m_resLock;
    std::map<std::string, JCFileRes*> m_mapRes;
};

}  // namespace omsa
