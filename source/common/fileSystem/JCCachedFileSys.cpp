#include "common/fileSystem/JCCachedFileSys.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/util/Log.h"

namespace omsa {

void (*global_onCreateFileError)(int* code) = nullptr;

namespace {

void put32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
uint32_t get32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
};

void reportCreateFileError() {
    int code = -6;
    if (global_onCreateFileError) global_onCreateFileError(&code);
}

}  // namespace

void fileShell::toBytes(unsigned char out[kSize]) const {
    put32(out, m_nMagic);
    put32(out + 4, m_nFlags);
    put32(out + 8, m_nChkSum);
    std::memcpy(out + 12, m_Reserved, sizeof m_Reserved);
    const auto t = static_cast<uint64_t>(m_nTime);
    put32(out + 40, static_cast<uint32_t>(t));
    put32(out + 44, static_cast<uint32_t>(t >> 32));
}

void fileShell::fromBytes(const unsigned char in[kSize]) {
    m_nMagic = get32(in);
    m_nFlags = get32(in + 4);
    m_nChkSum = get32(in + 8);
    std::memcpy(m_Reserved, in + 12, sizeof m_Reserved);
    m_nTime = static_cast<int64_t>(uint64_t(get32(in + 40)) | uint64_t(get32(in + 44)) << 32);
}

void JCCachedFileSys::setCachePath(const char* path) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_strCachePath = path ? path : "";
    clearDirCreated();
}

std::string JCCachedFileSys::getCachePath() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_strCachePath;
}

void JCCachedFileSys::clearDirCreated() {
    for (auto& bits : m_dirCreated) bits.store(0);
}

std::string JCCachedFileSys::fileToPath(uint32_t id, std::string& dir, bool createDir) {
    char name[16];
    std::snprintf(name, sizeof name, "%08x", id);
    dir = getCachePath();
    dir.append(name, 2).push_back('/');
    if (createDir) {
        const unsigned n = id >> 24;
        const uint8_t bit = static_cast<uint8_t>(1u << (n % 8));
        if ((m_dirCreated[n / 8].load() & bit) == 0) {
            // The bit is set only once the directory is there, so a failed creation is
            // tried again by the next write.
            std::error_code ec;
            bool exists = std::filesystem::is_directory(dir, ec);
            if (!exists) {
                std::filesystem::create_directories(dir, ec);
                exists = std::filesystem::is_directory(dir, ec);
            }
            if (exists) m_dirCreated[n / 8].fetch_or(bit);
        }
    }
    return dir + (name + 2);
}

std::string JCCachedFileSys::fileToStr(uint32_t id, bool hex) {
    char text[16];
    std::snprintf(text, sizeof text, hex ? "%08x" : "%u", id);
    return text;
}

uint32_t JCCachedFileSys::hashRaw(const char* text) {
    if (text == nullptr) return 0;
    return static_cast<uint32_t>(
        ::crc32(0, reinterpret_cast<const Bytef*>(text), static_cast<uInt>(std::strlen(text))));
}

uint32_t JCCachedFileSys::getChkSum(const char* data, int len) {
    if (data == nullptr || len <= 0) return 0;
    uint64_t acc = 0;
    const int words = len / 8;
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    for (int i = 0; i < words; ++i, p += 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);  // little-endian host
        acc ^= w;
    }
    for (int i = 0; i < len % 8; ++i) acc ^= p[i];
    return static_cast<uint32_t>(acc) ^ static_cast<uint32_t>(acc >> 32);
}

bool JCCachedFileSys::load(const char* path, JCSharedBuffer& buf, fileShell& header, int64_t& mtime) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (path == nullptr) return false;
    // Plain descriptor calls: the header and the data arrive in one readv, with no stdio
    // buffer to fill and copy out of.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const FdCloser closer{fd};
    struct stat st {};
    if (fstat(fd, &st) != 0) return false;
    mtime = static_cast<int64_t>(st.st_mtime);
    const int64_t n = static_cast<int64_t>(st.st_size) - fileShell::kSize;
    if (n > 0x7FFFFFFF) return false;

    unsigned char head[fileShell::kSize];
    // The data goes to a block of its own until the header says it is complete, so an
    // incomplete file leaves the caller's buffer as it was.
    std::shared_ptr<char[]> data;
    if (n > 0) data.reset(new char[static_cast<size_t>(n)]);
    struct iovec parts[2] = {{head, sizeof head}, {data.get(), n > 0 ? static_cast<size_t>(n) : 0}};
    const size_t want = sizeof head + (n > 0 ? static_cast<size_t>(n) : 0);
    size_t got = 0;
    int first = 0;
    // readv may stop short (a file being written, a signal); go on from where it stopped.
    while (got < want) {
        const ssize_t r = ::readv(fd, parts + first, 2 - first);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += static_cast<size_t>(r);
        size_t left = static_cast<size_t>(r);
        while (first < 2 && left >= parts[first].iov_len) left -= parts[first++].iov_len;
        if (first < 2) {
            parts[first].iov_base = static_cast<char*>(parts[first].iov_base) + left;
            parts[first].iov_len -= left;
        }
    }
    if (got < sizeof head) {
        LOGE("Error! JCServerFileCache::loadInCache read error! len=%d, should %d\n", static_cast<int>(got),
             fileShell::kSize);
        return false;
    }
    header.fromBytes(head);
    if ((header.m_nFlags & fileShell::kComplete) == 0) return false;
    if (n < 1) return true;
    if (got != want) return false;
    buf.m_pPtr = std::move(data);
    buf.m_nLen = static_cast<int>(n);
    return true;
}

bool JCCachedFileSys::load(uint32_t id, uint32_t& chksum, JCSharedBuffer& buf) {
    std::string dir;
    const std::string path = fileToPath(id, dir, false);
    fileShell header;
    int64_t mtime = 0;
    const bool ok = load(path.c_str(), buf, header, mtime);
    chksum = header.m_nChkSum;
    return ok;
}

std::string JCCachedFileSys::updateAFile(uint32_t id, const char* data, int len, uint32_t chksum, bool verChksum,
                                         int64_t time, bool unverified) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    std::string dir;
    const std::string path = fileToPath(id, dir, true);
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (fp == nullptr) {
        LOGE("Error! JCServerFileCache::onFileDownloaded fopen error! file=%08x\n", id);
        reportCreateFileError();
        return "";
    }
    fileShell header;
    header.m_nFlags = fileShell::kBase;
    if (verChksum) header.m_nFlags |= fileShell::kVersionChksum;
    if (unverified) header.m_nFlags |= fileShell::kUnverified;
    if (chksum == 0 && !verChksum && time != 0) header.m_nFlags |= fileShell::kTimeNoChksum;
    header.m_nChkSum = chksum;
    header.m_nTime = time;

    unsigned char head[fileShell::kSize];
    header.toBytes(head);
    bool ok = std::fwrite(head, 1, sizeof head, fp) == sizeof head;
    if (ok && len > 0) ok = std::fwrite(data, 1, static_cast<size_t>(len), fp) == static_cast<size_t>(len);
    if (ok) {
        // Second phase: only now does the header say the data is complete.
        header.m_nFlags |= fileShell::kComplete;
        header.toBytes(head);
        ok = std::fflush(fp) == 0 && std::fseek(fp, 0, SEEK_SET) == 0 &&
             std::fwrite(head, 1, sizeof head, fp) == sizeof head && std::fflush(fp) == 0;
    }
    if (std::fclose(fp) != 0) ok = false;
    if (!ok) {
        reportCreateFileError();
        return "";
    }
    return path;
}

bool JCCachedFileSys::writeHeaderOnly(const std::string& path, uint32_t flags, uint32_t chksum, bool logOpenError) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (fp == nullptr) {
        if (logOpenError) LOGE("Error: can't create link file %s\n", path.c_str());
        reportCreateFileError();
        return false;
    }
    fileShell header;
    header.m_nFlags = flags;
    header.m_nChkSum = chksum;
    unsigned char head[fileShell::kSize];
    header.toBytes(head);
    bool ok = std::fwrite(head, 1, sizeof head, fp) == sizeof head;
    if (std::fclose(fp) != 0) ok = false;
    if (!ok) reportCreateFileError();
    return ok;
}

bool JCCachedFileSys::createShell(uint32_t id, uint32_t chksum) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    std::string dir;
    return writeHeaderOnly(fileToPath(id, dir, true), fileShell::kBase, chksum, false);
}

bool JCCachedFileSys::createLink(const char* path, uint32_t chksum) {
    if (path == nullptr) return false;
    return writeHeaderOnly(path, fileShell::kBase | fileShell::kComplete | fileShell::kLink, chksum, true);
}

void JCCachedFileSys::delFromCache(uint32_t id) {
    std::string dir;
    std::error_code ec;
    std::filesystem::remove(fileToPath(id, dir, false), ec);
}

}  // namespace omsa
