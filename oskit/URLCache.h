#pragma once
// Stands in for NSURLCache: the process's shared cache of HTTP replies, with a capacity in
// memory and one on disk, in a directory of the application home's caches. The web engine
// is the one that caches here (web/WebEngine.h): its pages' GET loads take what their
// replies' caching headers allow from it (a script sent with "max-age=3600" is fetched
// once an hour). No cache is installed at first, and then nothing is kept. Any thread.
#include <cstddef>
#include <memory>
#include <string>

namespace oskit {

class URLCache {
public:
    // diskPath: a directory name under the home's Library/Caches.
    URLCache(size_t memoryCapacity, size_t diskCapacity, std::string diskPath);

    size_t memoryCapacity() const { return m_nMemoryCapacity; }
    size_t diskCapacity() const { return m_nDiskCapacity; }
    const std::string& diskPath() const { return m_sDiskPath; }
    // HOME/Library/Caches/diskPath; empty without a home or a path.
    std::string diskDirectory() const;

    // The cache installed for the process; null before one is.
    static std::shared_ptr<const URLCache> shared();
    static void setShared(std::shared_ptr<const URLCache> cache);

private:
    size_t m_nMemoryCapacity;
    size_t m_nDiskCapacity;
    std::string m_sDiskPath;
};

}  // namespace oskit
