#include "common/JCFileResManager.h"

#include <utility>

#include "common/JCFileRes.h"
#include "common/fileSystem/JCServerFileCache.h"

namespace omsa {

JCFileResManager::JCFileResManager(JCDownloadMgr* downloadMgr)
    : m_vCacheExts{".png", ".jpg", ".wav", ".ogg"}, m_pDownloadMgr(downloadMgr) {}

JCFileResManager::~JCFileResManager() { clear(); }

void JCFileResManager::setFileCache(std::shared_ptr<JCServerFileCache> cache) {
    std::shared_ptr<JCServerFileCache> before;
    {
        std::lock_guard<std::mutex> lock(m_kFileCacheLock);
        before = std::exchange(m_pFileCache, std::move(cache));
    }
    // The one before goes here, outside the lock, unless a load still holds it.
}

std::shared_ptr<JCServerFileCache> JCFileResManager::getFileCache() const {
    std::lock_guard<std::mutex> lock(m_kFileCacheLock);
    return m_pFileCache;
}

JCFileRes* JCFileResManager::getRes(const std::string& url, int connTimeout, int optTimeout, bool ignoreError) {
    JCFileRes* res = nullptr;
    bool created = false;
    {
        std::lock_guard<std::mutex> lock(m_resLock);
        auto it = m_mapRes.find(url);
        if (it == m_mapRes.end()) {
            res = new JCFileRes(m_pDownloadMgr, this);
            res->m_bIgnoreError = ignoreError;
            m_mapRes.emplace(url, res);
            created = true;
        } else {
            res = it->second;
        }
        if (connTimeout > 0) res->m_nConnTimeout = connTimeout;
        if (optTimeout > 0) res->m_nOptTimeout = optTimeout;
    }
    if (created) res->load(url.c_str(), nullptr);
    return res;
}

void JCFileResManager::clear() {
    std::map<std::string, JCFileRes*> resources;
    {
        std::lock_guard<std::mutex> lock(m_resLock);
        resources.swap(m_mapRes);
    }
    // Deleted outside the map lock: a resource's destructor waits for a completion that
    // may be running its callbacks, and those may ask the manager for resources.
    for (auto& [url, res] : resources) delete res;
}

bool JCFileResManager::delRes(const std::string& url) {
    std::lock_guard<std::mutex> lock(m_resLock);
    return m_mapRes.erase(url) != 0;
}

}  // namespace omsa
