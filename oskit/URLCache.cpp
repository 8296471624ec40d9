// The shared URL cache; see URLCache.h.
#include "oskit/URLCache.h"

#include <mutex>
#include <utility>

#include "oskit/Home.h"

namespace oskit {

namespace {

std::mutex g_kSharedLock;
std::shared_ptr<const URLCache> g_pShared;  // guarded by g_kSharedLock

}  // namespace

URLCache::URLCache(size_t memoryCapacity, size_t diskCapacity, std::string diskPath)
    : m_nMemoryCapacity(memoryCapacity), m_nDiskCapacity(diskCapacity), m_sDiskPath(std::move(diskPath)) {}

// Only builds the path, without creating the directory: home "/h" and disk path "web" give
// "/h/Library/Caches/web".
std::string URLCache::diskDirectory() const {
    const std::string home = homeDirectory();
    if (home.empty() || m_sDiskPath.empty()) return "";
    return home + "/Library/Caches/" + m_sDiskPath;
}

// The caller's copy of the pointer keeps the cache alive even if setShared replaces it afterwards.
std::shared_ptr<const URLCache> URLCache::shared() {
    std::lock_guard<std::mutex> lock(g_kSharedLock);
    return g_pShared;
}

// Passing null uninstalls the cache.
void URLCache::setShared(std::shared_ptr<const URLCache> cache) {
    std::lock_guard<std::mutex> lock(g_kSharedLock);
    g_pShared = std::move(cache);
}

}  // namespace oskit
