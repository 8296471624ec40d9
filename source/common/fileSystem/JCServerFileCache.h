#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "common/JCBuffer.h"
#include "common/fileSystem/JCCachedFileSys.h"
#include "common/fileSystem/JCFileSource.h"
#include "common/fileSystem/JCFileTable.h"
#include "common/fileSystem/JCSharedBuffer.h"

namespace omsa {

// The on-disk cache of one game's resources. Under the root there is one directory per
// application ("app", or "%08x" of the CRC-32 of the application URL) holding files/
// (the id-named cache files), filetable.txt (expected checksums) and sourceid/ (small
// named values). A resource URL maps to the CRC-32 of its path relative to the
// application URL; a file id loads from the cache, or from the application's packaged
// assets, to which a link file is then written.
//
// Runs on the caller's thread. Cache-file reads and writes are serialised by the
// embedded JCCachedFileSys; the table, the translation table and the paths are not
// locked, so changing the application must not overlap a load on another thread.
class JCServerFileCache {
public:
    // Translates a URL before it is hashed; returns the text to hash, or null (or url
    // itself) for no translation. The result is used at once.
    using TransUrlFunc = const char* (*)(void* userData, const char* url);

    // Whether a cached file without an expected checksum may be used: 0 always, 1 only
    // when written at or after the last switchToApp, 2 never.
    static int s_bSessionCacheType;

    // assetRoot is the folder that holds the packaged assets of every application (the
    // process's asset root); switchToApp opens the application's folder under it.
    explicit JCServerFileCache(std::string assetRoot = std::string());
    ~JCServerFileCache();
    JCServerFileCache(const JCServerFileCache&) = delete;
    JCServerFileCache& operator=(const JCServerFileCache&) = delete;

    void setCachePath(const char* root);
    void switchToApp(const char* appUrl);
    // Root followed by the app name, without a trailing '/'.
    std::string getAppPath() const;
    // Takes ownership of the packaged-asset source and installs its file table when the
    // package is new.
    void setAssets(JCFileSource* assets);

    int setFileTables(const char* text);
    void saveFileTable(const char* text);
    int reloadDccFile();
    // Named values under sourceid/. A name that is empty, absolute, or holds ".." or a
    // path separator is refused: get gives "", set writes nothing.
    std::string getResourceID(const char* name);
    void setResourceID(const char* name, const char* value);

    uint32_t getFileID(const char* url);
    uint32_t hashURLR(const char* url);
    void setUrlTransTable(const char* text, char separator);
    // The hook getFileID calls before it hashes a URL (null: none), on the thread that
    // asks for the file id and outside the cache's locks. Its owner installs and clears
    // it on that same thread (the script thread), so it never runs after its owner went.
    void setTransUrlFunc(TransUrlFunc func, void* userData);
    // Removes the hook when it was installed with userData, so that an owner going away
    // takes its hook with it and leaves another owner's in place.
    void clearTransUrlFunc(void* userData);
    bool getFileInfo(uint32_t id, uint32_t& chksum);

    // Loads a file id from the cache or the packaged assets (Algorithms of the cache):
    // chksum is the expected checksum (0 for none). The bytes are deciphered in place.
    bool load(uint32_t id, uint32_t chksum, JCSharedBuffer& buf, bool verMode, bool check);
    // The same with the file table's checksum; false when no bytes came back, and then
    // buf is left as it was.
    bool load(uint32_t id, JCSharedBuffer& buf, bool check);
    // As above, copied into a fresh block of buf.
    bool load(uint32_t id, JCBuffer& buf, bool check);

    void clearAllCachedFile();

    JCCachedFileSys& getCachedFileSys() { return m_cachedFileSys; }
    const std::string& getAppUrl() const { return m_strAppUrl; }
    const std::string& getAppName() const { return m_strAppName; }
    const std::string& getFilesPath() const { return m_strFilesPath; }
    int64_t getSwitchTime() const { return m_tmSwitchTime; }

private:
    bool _loadFromAssets(uint32_t id, JCSharedBuffer& buf, uint32_t& chksum, bool computeChksum);
    std::string tablePath() const;
    static bool isSafeName(const char* name);

    const std::string m_strAssetRoot;
    int64_t m_tmSwitchTime = 0;
    std::unique_ptr<JCFileTable> m_pFileTable;
    std::string m_strRootPath;
    std::string m_strAppUrl;
    std::string m_strFilesPath;
    std::string m_strAppName = "app";
    std::unique_ptr<JCFileSource> m_pAssets;
    JCCachedFileSys m_cachedFileSys;
    std::map<uint32_t, std::string> m_urlTransTable;
    // The hook and its user data change together under the lock; getFileID copies them
    // and calls the hook without it, so the hook may install or clear hooks itself.
    std::mutex m_kTransUrlLock;
    TransUrlFunc m_pTransUrlFunc = nullptr;
    void* m_pTransUrlData = nullptr;
};

// The asset source's allocation callback: userData is a JCSharedBuffer that receives a
// fresh block of length bytes; null userData gives null.
char* AllocSharedBuffer(int length, void* userData);
// Deciphers bytes in place; when they were enciphered, outData is data and outLen the
// length less the marker. Returns whether they were.
bool _after_cache_loaded(const char* url, char* data, int len, char*& outData, int& outLen);

}  // namespace omsa
