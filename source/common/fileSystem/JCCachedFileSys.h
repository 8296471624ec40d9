#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "common/fileSystem/JCSharedBuffer.h"

namespace omsa {

// The 48-byte header in front of every cache file (little-endian on disk).
struct fileShell {
    static constexpr uint32_t kMagic = 0x7788EEFF;
    static constexpr int kSize = 48;

    // Flags word.
    static constexpr uint32_t kVersion = 0x00000002;        // bits 0-7
    static constexpr uint32_t kHeaderLen = 0x00003000;      // bits 8-15: 48
    static constexpr uint32_t kComplete = 0x00080000;       // data written in full
    static constexpr uint32_t kLink = 0x00100000;           // stands for the packaged asset
    static constexpr uint32_t kAlways = 0x01000000;
    static constexpr uint32_t kVersionChksum = 0x04000000;  // checksum is the CRC-32 of a version value
    static constexpr uint32_t kTimeNoChksum = 0x08000000;   // a time was given without any checksum
    static constexpr uint32_t kUnverified = 0x10000000;     // stored without a matching checksum
    static constexpr uint32_t kBase = kAlways | kHeaderLen | kVersion;  // 0x01003002
    // A usable data file: version 2 and complete.
    static constexpr uint32_t kUsableMask = 0x000800FF;
    static constexpr uint32_t kUsable = 0x00080002;

    uint32_t m_nMagic = kMagic;
    uint32_t m_nFlags = kBase;
    uint32_t m_nChkSum = 0;
    uint8_t m_Reserved[28] = {};  // bytes 12 to 39, zero
    int64_t m_nTime = 0;

    void toBytes(unsigned char out[kSize]) const;
    void fromBytes(const unsigned char in[kSize]);
};

// Called with the code -6 (by address) when a cache file cannot be created or written.
// Null unless the embedding application installs one.
extern void (*global_onCreateFileError)(int* code);

// A directory of cache files named by 32-bit file id ("%02x/%06x" under the cache path),
// each with a fileShell in front of its data. Writes go in two phases: the header is
// rewritten with its complete bit only after all the data is on disk, so a torn write
// reads as absent. Reads and writes of cache files are serialised by a recursive lock.
class JCCachedFileSys {
public:
    JCCachedFileSys() = default;
    JCCachedFileSys(const JCCachedFileSys&) = delete;
    JCCachedFileSys& operator=(const JCCachedFileSys&) = delete;

    // The path ends with '/'. Forgets which subdirectories exist.
    void setCachePath(const char* path);
    std::string getCachePath();
    // Forgets which subdirectories exist, so the next write creates them again.
    void clearDirCreated();

    // The full path of an id's file; dir receives the cache path, two digits and '/'.
    // With createDir the subdirectory is created once per cache path.
    std::string fileToPath(uint32_t id, std::string& dir, bool createDir);
    // The same without the directory.
    std::string fileToPath(uint32_t id, bool createDir);
    static std::string fileToStr(uint32_t id, bool hex);

    // The zlib CRC-32 of a text without its terminator: the file-id hash; 0 for null.
    static uint32_t hashRaw(const char* text);
    // The same of a path as if it began with '/': one is put before it when it does not.
    static uint32_t hashPath(std::string_view path);
    // XOR of the data as 64-bit little-endian words (the tail byte-wise into the low
    // byte), folded to 32 bits.
    static uint32_t getChkSum(const char* data, int len);

    // Reads a complete cache file: its header into header, its data (when there is any)
    // into a fresh block of buf, its modification time in seconds into mtime.
    bool load(const char* path, JCSharedBuffer& buf, fileShell& header, int64_t& mtime);
    // The same for the file of id at path (fileToPath's). Its data's size is taken from
    // the last time this cache wrote or read that file, and the read confirms it, so only
    // a file not seen yet, or one whose size changed, costs an fstat; a given mtime needs
    // one as well.
    bool load(uint32_t id, const char* path, JCSharedBuffer& buf, fileShell& header, int64_t* mtime);
    // Reads an id's file; chksum receives the stored checksum (0 without a header).
    bool load(uint32_t id, uint32_t& chksum, JCSharedBuffer& buf);

    // Writes a data file; returns its path, or "" on failure.
    std::string updateAFile(uint32_t id, const char* data, int len, uint32_t chksum, bool verChksum, int64_t time,
                            bool unverified);
    // A header-only file that is not complete.
    bool createShell(uint32_t id, uint32_t chksum);
    // A header-only link file at path, standing for the packaged asset of the same id.
    bool createLink(const char* path, uint32_t chksum);
    void delFromCache(uint32_t id);

private:
    // Both loads; id, when given, has its file's size remembered in m_vSizes.
    bool loadFile(const uint32_t* id, const char* path, JCSharedBuffer& buf, fileShell& header, int64_t* mtime);
    bool writeHeaderOnly(const std::string& path, uint32_t flags, uint32_t chksum, bool logOpenError);

    std::recursive_mutex m_lock;
    std::string m_strCachePath;
    // The data length of each file this cache last wrote or read, by id: a hint that
    // every read checks. An open-addressed table (ids are CRC-32s, spread already), since
    // a load's lookup should not miss the cache on a node of its own.
    struct KnownSize {
        uint32_t id;
        int32_t size;  // kNoSize: not known; kFreeSlot: an empty slot
    };
    static constexpr int32_t kNoSize = -1;
    static constexpr int32_t kFreeSlot = -2;
    // The slot of id in a table that is not empty: its own, or the free one where it
    // would go.
    KnownSize& sizeSlot(uint32_t id);
    // The size remembered for id, or kNoSize.
    int32_t knownSize(uint32_t id);
    // A size outside 0 to 2^31 - 1 forgets it.
    void rememberSize(uint32_t id, int64_t size);
    std::vector<KnownSize> m_vSizes;
    size_t m_nSizesUsed = 0;
    // One bit per two-digit subdirectory known to exist; touched by the writers' threads.
    std::atomic<uint8_t> m_dirCreated[32] = {};
};

}  // namespace omsa
