/*
 * Keeps a running byte total for the files under one directory and turns down writes that would
 * push it past a limit. A write is charged at its announced size by admit, runs with the lock
 * released, and is then corrected to the size found on disk. Paths are compared as text, so both
 * the root and the file are made canonical first. Removals must be announced while the files still
 * exist, because their sizes are read from disk.
 */
#include "brenn/JCStorageQuota.h"

#include <filesystem>
#include <system_error>

#include "brenn/JCProcessPaths.h"
#include "common/util/Log.h"

namespace omsa {

namespace fs = std::filesystem;

namespace {

// Whether path lies under root (a canonical directory ending in '/').
bool isUnder(const std::string& path, const std::string& root) { return !root.empty() && path.starts_with(root); }

// path as a canonical path, its last part left as it is (it may not exist yet).
std::string canonicalOf(const std::string& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    if (error) return std::string();
    const fs::path parent = fs::weakly_canonical(absolute.parent_path(), error);
    if (error) return std::string();
    return (parent / absolute.filename()).string();
}

}  // namespace

JCStorageQuota& JCStorageQuota::shared() {
    static JCStorageQuota s_quota;
    return s_quota;
}

std::string JCStorageQuota::root() {
    if (gRedistPath.empty()) return std::string();
    std::error_code error;
    std::string canonical = fs::weakly_canonical(gRedistPath, error).string();
    if (error || canonical.empty()) return std::string();
    // The slash keeps a sibling from matching as a prefix: /a/Caches2/x does not start with
    // /a/Caches/.
    if (canonical.back() != '/') canonical.push_back('/');
    return canonical;
}

uint64_t JCStorageQuota::bytesUnder(const std::string& path) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (error) return 0;
    if (fs::is_regular_file(status)) {
        const uintmax_t size = fs::file_size(path, error);
        return error ? 0 : size;
    }
    if (!fs::is_directory(status)) return 0;
    uint64_t total = 0;
    for (fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
        // A separate error code, so that a file that vanishes during the walk is skipped without
        // ending the loop, which stops on error. The link test is needed because is_regular_file
        // follows links.
        std::error_code sizeError;
        if (it->is_regular_file(sizeError) && !it->is_symlink(sizeError)) {
            const uintmax_t size = it->file_size(sizeError);
            if (!sizeError) total += size;
        }
    }
    return total;
}

bool JCStorageQuota::admit(const char* call, const std::string& path, uint64_t bytes) {
    const std::string file = canonicalOf(path);
    std::lock_guard<std::mutex> lock(m_kLock);
    const std::string current = root();
    if (!isUnder(file, current)) return true;
    if (!m_bCounted || current != m_sRoot) {
        m_sRoot = current;
        m_nUsed = bytesUnder(current);
        m_bCounted = true;
    }
    const uint64_t old = bytesUnder(file);
    // With 1000 used, an old file of 300 and 500 new bytes, this gives 1200. The min keeps the
    // unsigned subtraction from wrapping when the file on disk has outgrown the count.
    const uint64_t after = m_nUsed - std::min(old, m_nUsed) + bytes;
    if (bytes > old && after > kLimitBytes) {
        LOGE("%s refused to write %llu bytes to %s: the files in the writable root would hold %llu bytes, past "
             "their %llu",
             call, static_cast<unsigned long long>(bytes), path.c_str(), static_cast<unsigned long long>(after),
             static_cast<unsigned long long>(kLimitBytes));
        return false;
    }
    m_nUsed = after;
    return true;
}

bool JCStorageQuota::write(const char* call, const std::string& path, uint64_t bytes,
                           const std::function<bool()>& writer) {
    if (!admit(call, path, bytes)) return false;
    const bool written = writer();
    const std::string file = canonicalOf(path);
    std::lock_guard<std::mutex> lock(m_kLock);
    // Swaps the announced size for the real one: after 1200 with 500 announced and 450 written,
    // 1150 remains. If a reset came during the writer, nothing is adjusted, since the next count
    // will find the file.
    if (m_bCounted && isUnder(file, m_sRoot)) m_nUsed = m_nUsed - std::min(bytes, m_nUsed) + bytesUnder(file);
    return written;
}

void JCStorageQuota::removing(const std::string& path) {
    const std::string file = canonicalOf(path);
    std::lock_guard<std::mutex> lock(m_kLock);
    if (!m_bCounted || !isUnder(file, m_sRoot)) return;
    m_nUsed -= std::min(bytesUnder(file), m_nUsed);
}

void JCStorageQuota::reset() {
    std::lock_guard<std::mutex> lock(m_kLock);
    // Clearing this flag is what forces the recount; m_sRoot may keep its old value.
    m_bCounted = false;
    m_nUsed = 0;
}

uint64_t JCStorageQuota::used() {
    std::lock_guard<std::mutex> lock(m_kLock);
    return m_nUsed;
}

}  // namespace omsa
