#include "common/fileSystem/JCCachedFileSys.h"

#include <fcntl.h>
#include <sys/stat.h>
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

// Reads from fd into size bytes at to until they are full or the file ends; the bytes
// read. A read may stop short (a file being written, a signal): it goes on from there.
size_t readFully(int fd, char* to, size_t size) {
    size_t got = 0;
    while (got < size) {
        const ssize_t r = ::read(fd, to + got, size - got);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += static_cast<size_t>(r);
    }
    return got;
}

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
    m_vSizes.clear();
    m_nSizesUsed = 0;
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
    std::string path = fileToPath(id, createDir);
    dir.assign(path, 0, path.size() - 6);
    return path;
}

std::string JCCachedFileSys::fileToPath(uint32_t id, bool createDir) {
    // Eight lowercase hex digits, as "%08x" writes them; every load formats one.
    static constexpr char kHex[] = "0123456789abcdef";
    char name[8];
    for (int i = 0; i < 8; ++i) name[i] = kHex[(id >> (28 - 4 * i)) & 0xF];
    std::string path;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        path.reserve(m_strCachePath.size() + 9);
        path.assign(m_strCachePath);
    }
    path.append(name, 2).push_back('/');
    if (createDir) {
        const unsigned n = id >> 24;
        const uint8_t bit = static_cast<uint8_t>(1u << (n % 8));
        if ((m_dirCreated[n / 8].load() & bit) == 0) {
            // The bit is set only once the directory is there, so a failed creation is
            // tried again by the next write.
            std::error_code ec;
            bool exists = std::filesystem::is_directory(path, ec);
            if (!exists) {
                std::filesystem::create_directories(path, ec);
                exists = std::filesystem::is_directory(path, ec);
            }
            if (exists) m_dirCreated[n / 8].fetch_or(bit);
        }
    }
    path.append(name + 2, 6);
    return path;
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

uint32_t JCCachedFileSys::hashPath(std::string_view path) {
    // The CRC-32 of a text without its leading '/' goes on from that of "/": no copy.
    uLong crc = ::crc32(0, nullptr, 0);
    if (path.empty() || path[0] != '/') crc = ::crc32(crc, reinterpret_cast<const Bytef*>("/"), 1);
    return static_cast<uint32_t>(
        ::crc32(crc, reinterpret_cast<const Bytef*>(path.data()), static_cast<uInt>(path.size())));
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
    return loadFile(nullptr, path, buf, header, &mtime);
}

bool JCCachedFileSys::load(uint32_t id, const char* path, JCSharedBuffer& buf, fileShell& header, int64_t* mtime) {
    return loadFile(&id, path, buf, header, mtime);
}

bool JCCachedFileSys::loadFile(const uint32_t* id, const char* path, JCSharedBuffer& buf, fileShell& header,
                               int64_t* mtime) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (path == nullptr) return false;
    // Plain descriptor calls: the header and the data arrive in one read into one block,
    // with no stdio buffer to fill and copy out of; the data is then handed on as a view
    // of the block past the header, which shares the block's ownership.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const FdCloser closer{fd};
    constexpr size_t kHead = fileShell::kSize;
    // A fresh block, so an incomplete file leaves the caller's buffer as it was.
    std::shared_ptr<char[]> block;
    int64_t n = -1;  // the data's length, once known
    size_t got = 0;

    // A file this cache wrote or read before most likely still has that size: one read
    // with a byte to spare shows whether it does, since a read of a regular file stops
    // short only at its end. That saves the fstat, which costs as much as a tenth of
    // reading 64 KB. Any other outcome reads the file again, sized by fstat.
    const int64_t guess = (id != nullptr && mtime == nullptr) ? knownSize(*id) : kNoSize;
    if (guess >= 0) {
        const size_t want = kHead + static_cast<size_t>(guess);
        block = std::make_shared_for_overwrite<char[]>(want + 1);
        ssize_t r;
        do {
            r = ::read(fd, block.get(), want + 1);
        } while (r < 0 && errno == EINTR);
        if (r == static_cast<ssize_t>(want)) {
            n = guess;
            got = want;
        } else if (::lseek(fd, 0, SEEK_SET) != 0) {
            return false;
        }
    }
    if (n < 0) {
        struct stat st {};
        if (fstat(fd, &st) != 0) return false;
        if (mtime != nullptr) *mtime = static_cast<int64_t>(st.st_mtime);
        n = static_cast<int64_t>(st.st_size) - fileShell::kSize;
        if (n > 0x7FFFFFFF) return false;
        const size_t want = kHead + (n > 0 ? static_cast<size_t>(n) : 0);
        block = std::make_shared_for_overwrite<char[]>(want);
        got = readFully(fd, block.get(), want);
        if (id != nullptr && got == want) rememberSize(*id, n > 0 ? n : 0);
    }
    if (got < kHead) {
        LOGE("Error! JCServerFileCache::loadInCache read error! len=%d, should %d\n", static_cast<int>(got),
             fileShell::kSize);
        return false;
    }
    header.fromBytes(reinterpret_cast<const unsigned char*>(block.get()));
    if ((header.m_nFlags & fileShell::kComplete) == 0) return false;
    if (n < 1) return true;
    if (got != kHead + static_cast<size_t>(n)) return false;
    char* data = block.get() + kHead;
    buf.m_pPtr = std::shared_ptr<char[]>(std::move(block), data);
    buf.m_nLen = static_cast<int>(n);
    return true;
}

JCCachedFileSys::KnownSize& JCCachedFileSys::sizeSlot(uint32_t id) {
    const size_t mask = m_vSizes.size() - 1;
    for (size_t i = id & mask;; i = (i + 1) & mask) {
        KnownSize& slot = m_vSizes[i];
        if (slot.size == kFreeSlot || slot.id == id) return slot;
    }
}

int32_t JCCachedFileSys::knownSize(uint32_t id) {
    if (m_vSizes.empty()) return kNoSize;
    const KnownSize& slot = sizeSlot(id);
    return slot.size == kFreeSlot ? kNoSize : slot.size;
}

void JCCachedFileSys::rememberSize(uint32_t id, int64_t size) {
    const int32_t value = size >= 0 && size <= 0x7FFFFFFF ? static_cast<int32_t>(size) : kNoSize;
    // At most half full, so that a probe ends soon and always at a free slot.
    if (2 * (m_nSizesUsed + 1) > m_vSizes.size()) {
        std::vector<KnownSize> old = std::move(m_vSizes);
        m_vSizes.assign(old.empty() ? 64 : old.size() * 2, KnownSize{0, kFreeSlot});
        m_nSizesUsed = 0;
        for (const KnownSize& k : old) {
            if (k.size == kFreeSlot) continue;
            sizeSlot(k.id) = k;
            ++m_nSizesUsed;
        }
    }
    KnownSize& slot = sizeSlot(id);
    if (slot.size == kFreeSlot) ++m_nSizesUsed;
    slot = {id, value};
}

bool JCCachedFileSys::load(uint32_t id, uint32_t& chksum, JCSharedBuffer& buf) {
    const std::string path = fileToPath(id, false);
    fileShell header;
    const bool ok = load(id, path.c_str(), buf, header, nullptr);
    chksum = header.m_nChkSum;
    return ok;
}

std::string JCCachedFileSys::updateAFile(uint32_t id, const char* data, int len, uint32_t chksum, bool verChksum,
                                         int64_t time, bool unverified) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const std::string path = fileToPath(id, true);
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
        rememberSize(id, kNoSize);
        reportCreateFileError();
        return "";
    }
    rememberSize(id, len > 0 ? len : 0);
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
    const bool ok = writeHeaderOnly(fileToPath(id, true), fileShell::kBase, chksum, false);
    rememberSize(id, 0);
    return ok;
}

bool JCCachedFileSys::createLink(const char* path, uint32_t chksum) {
    if (path == nullptr) return false;
    return writeHeaderOnly(path, fileShell::kBase | fileShell::kComplete | fileShell::kLink, chksum, true);
}

void JCCachedFileSys::delFromCache(uint32_t id) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    rememberSize(id, kNoSize);
    std::error_code ec;
    std::filesystem::remove(fileToPath(id, false), ec);
}

}  // namespace omsa
