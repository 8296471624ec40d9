#pragma once
// The room a script's files may take: the files under the writable root (the home's
// Library/Caches/) hold at most kLimitBytes, by their sizes. A script's write into the
// root that would take them past it is refused, with a log line; a write that does not
// grow the file, and every write outside the root, passes. The files are counted once,
// at the first write that asks, and from then on by what the script's writes and
// removals change; what other writers (downloads) add meanwhile is counted at the next
// run. Script thread; the count is locked.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace omsa {

class JCStorageQuota {
public:
    static constexpr uint64_t kLimitBytes = uint64_t{1} << 30;

    // The quota of the process's writable root (gRedistPath).
    static JCStorageQuota& shared();

    // Whether a file of `bytes` bytes may take the place of what `path` holds now; when
    // it may, the count takes it. `call` names the script's function in the refusal's line.
    bool admit(const char* call, const std::string& path, uint64_t bytes);
    // A write of at most `bytes` bytes to path: run when admit lets it, and the file then
    // counted as it is (the old one when the write failed). False when refused or failed.
    bool write(const char* call, const std::string& path, uint64_t bytes, const std::function<bool()>& writer);
    // The file or tree at path is about to be removed: the count lets go of it.
    void removing(const std::string& path);
    // The writes of this run: the files are counted again at the next write.
    void reset();

    // The bytes counted now (0 before the first count), for tests.
    uint64_t used();

private:
    // The root, as a canonical path ending in '/'; empty when there is none.
    static std::string root();
    // The bytes of the regular files under path (links not followed).
    static uint64_t bytesUnder(const std::string& path);

    std::mutex m_kLock;
    std::string m_sRoot;     // guarded by m_kLock: the root counted
    bool m_bCounted = false;  // guarded by m_kLock
    uint64_t m_nUsed = 0;     // guarded by m_kLock
};

}  // namespace omsa
