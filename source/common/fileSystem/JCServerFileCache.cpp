/*
 * Turns a URL into a 32-bit file id and an id into file contents, taken from the disk cache or,
 * failing that, from the packaged assets. setCachePath comes first, then switchToApp, which
 * derives the application's folders from that root, installs the package's file table when its id
 * is new and reads the table back. A load looks up the expected checksum in that table, judges the
 * cache file by its header and decrypts what it accepts. The lock here covers only the URL hook
 * and its user data.
 */
#include "common/fileSystem/JCServerFileCache.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

#include "common/fileSystem/JCFileSystem.h"
#include "common/fileSystem/JCIosFileSource.h"
#include "common/util/JCEncrypt.h"
#include "common/util/JCMaskCredentials.h"
#include "common/util/Log.h"

namespace omsa {

// Decides whether a complete data file with no expected checksum passes a checked load: 0 accepts
// it, 2 refuses it, and other values accept it if it was written since the last switchToApp.
int JCServerFileCache::s_bSessionCacheType = 1;

namespace {

constexpr const char* kFileTableName = "filetable.txt";
constexpr const char* kSourceIdDir = "sourceid";

// A text ending with a backslash gets it replaced by '/', one ending with neither '/'
// nor a backslash gets a '/' appended.
std::string withTrailingSeparator(const char* text) {
    // Null and empty text both come out as "/".
    std::string s = text ? text : "";
    if (!s.empty() && s.back() == '\\')
        s.back() = '/';
    else if (s.empty() || s.back() != '/')
        s.push_back('/');
    return s;
}

void replaceAll(std::string& s, const std::string& from, const std::string& to) {
    size_t pos = 0;
    while ((pos = s.find(from, pos)) != std::string::npos) {
        s.replace(pos, from.size(), to);
        // Continues behind the inserted text, so a replacement that contains the searched text
        // cannot loop for ever.
        pos += to.size();
    }
}

// The folder of an application's packaged assets, built from its URL (ending with '/'):
// "http://host:port/dir/" gives "host.port_dir".
std::string assetFolderName(const std::string& appUrl) {
    std::string s = appUrl.substr(0, appUrl.empty() ? 0 : appUrl.size() - 1);
    replaceAll(s, "http://", "");
    replaceAll(s, ":", ".");
    replaceAll(s, "/", "_");
    replaceAll(s, "\\", "_");
    return s;
}

void makeDirs(const std::string& path) {
    std::error_code ec;
    // Failures land in ec and are not reported; they show up when a later write into the directory
    // fails.
    if (!std::filesystem::is_directory(path, ec)) std::filesystem::create_directories(path, ec);
}

std::string hex8(uint32_t id) {
    // Padded to eight digits, so 0x1a2b gives "00001a2b". Application folders and packaged assets
    // both carry names of this form.
    char name[16];
    std::snprintf(name, sizeof name, "%08x", id);
    return name;
}

}  // namespace

char* AllocSharedBuffer(int length, void* userData) {
    if (userData == nullptr || length < 0) return nullptr;
    return static_cast<JCSharedBuffer*>(userData)->create(length);
}

bool _after_cache_loaded(const char* url, char* data, int len, char*& outData, int& outLen) {
    // Decryption works in place: the result begins at data itself and is s_nPreLen bytes shorter.
    // On false the outputs are untouched and the caller keeps the bytes it has.
    if (data == nullptr || !JCEncrypt::decrypt(data, len)) return false;
    outData = data;
    outLen = len - JCEncrypt::s_nPreLen;
    return true;
}

JCServerFileCache::JCServerFileCache(std::string assetRoot) : m_strAssetRoot(std::move(assetRoot)) {}
JCServerFileCache::~JCServerFileCache() = default;

void JCServerFileCache::setCachePath(const char* root) {
    m_strRootPath = withTrailingSeparator(root);
    LOGI("setCachePath:%s", m_strRootPath.c_str());
    makeDirs(m_strRootPath);
    // Until an application is selected the files live under "app".
    m_strFilesPath = m_strRootPath + m_strAppName + "/files/";
    m_cachedFileSys.setCachePath(m_strFilesPath.c_str());
}

void JCServerFileCache::switchToApp(const char* appUrl) {
    if (appUrl == nullptr) return;
    m_strAppUrl = withTrailingSeparator(appUrl);
    // Hashes the address as passed in, not the normalised m_strAppUrl, so the same address with
    // and without its final '/' has two different folders.
    m_strAppName = hex8(JCCachedFileSys::hashRaw(appUrl));
    m_strFilesPath = m_strRootPath + m_strAppName + "/files/";
    makeDirs(m_strFilesPath);
    m_cachedFileSys.setCachePath(m_strFilesPath.c_str());
    makeDirs(getAppPath() + "/" + kSourceIdDir + "/");

    // Needs m_strAppName set already, and must run before the table is read below, because it may
    // write the package's table to tablePath().
    setAssets(new JCIosFileSource(m_strAssetRoot + "/" + assetFolderName(m_strAppUrl)));

    // Dropped first, so that an unreadable table leaves no table at all instead of the previous
    // application's.
    m_pFileTable.reset();
    const std::string path = tablePath();
    const std::string text = readFileSync1(path.c_str(), nullptr);
    LOGI("read index:%s", path.c_str());
    if (!text.empty())
        setFileTables(text.c_str());
    else
        LOGW("read DCC file table failed");
    // In seconds, like the file times that a session check compares with it.
    m_tmSwitchTime = static_cast<int64_t>(std::time(nullptr));
}

std::string JCServerFileCache::getAppPath() const { return m_strRootPath + m_strAppName; }

std::string JCServerFileCache::tablePath() const { return getAppPath() + "/" + kFileTableName; }

// Takes ownership of assets, which may be null. The package's table is copied over the
// application's only if the package id differs from the one stored at the last installation.
void JCServerFileCache::setAssets(JCFileSource* assets) {
    m_pAssets.reset(assets);
    if (!m_pAssets) return;

    std::string packageId;
    if (m_pAssets->isFileExist("assetsid.txt")) {
        char* data = nullptr;
        int len = 0;
        if (m_pAssets->loadFileContent("assetsid.txt", data, len))
            packageId.assign(data, static_cast<size_t>(len));
        else
            LOGE("something was wrong that reading file assetsid.txt from the resource package.\n");
        delete[] data;
    }
    const std::string storedId = getResourceID("assetsid");
    const bool hasTable = m_pAssets->isFileExist(kFileTableName);
    if (packageId.empty() && !hasTable) return;
    if (!storedId.empty() && storedId == packageId) return;  // this package's table is installed

    std::string table;
    // Kept apart from table.empty(), because an empty table that was read is still installed,
    // while a failed read installs nothing.
    bool tableRead = false;
    if (hasTable) {
        char* data = nullptr;
        int len = 0;
        if (m_pAssets->loadFileContent(kFileTableName, data, len)) {
            table.assign(data, static_cast<size_t>(len));
            tableRead = true;
        } else {
            LOGE("read the file which names filetable.txt error!");
        }
        delete[] data;
    } else {
        LOGI("the file which names filetable.txt is not exist");
    }
    // Without a package table the application's own table (perhaps saved by the script)
    // is kept as it is.
    if (!tableRead) return;
    // A package with a table but no id is identified by the CRC-32 of the table's text, so a
    // changed table counts as a new package.
    if (packageId.empty()) {
        char id[16];
        std::snprintf(id, sizeof id, "%x", JCCachedFileSys::hashRaw(table.c_str()));
        packageId = id;
        if (packageId == storedId) return;
    }
    makeDirs(getAppPath());
    writeFileSync1(tablePath().c_str(), table.data(), static_cast<int>(table.size()), 0);
    // Recorded after the table: if the process ends between the two writes, the old id is still
    // stored and the next call installs the table again.
    setResourceID("assetsid", packageId.c_str());
}

int JCServerFileCache::setFileTables(const char* text) {
    // The old table is replaced even if the text adds nothing: null text or an odd number of
    // tokens leaves an empty table and returns 0.
    m_pFileTable = std::make_unique<JCFileTable>();
    return m_pFileTable->initByString(text);
}

void JCServerFileCache::saveFileTable(const char* text) {
    std::string content = text ? text : "";
    // Changes only the file; the table in memory stays as it is until reloadDccFile or switchToApp
    // reads it.
    writeFileSync1(tablePath().c_str(), content.data(), static_cast<int>(content.size()), 0);
}

int JCServerFileCache::reloadDccFile() {
    const std::string path = tablePath();
    JCBuffer buf;
    // The added 0 byte is needed because initByString reads up to a terminator. When the read
    // fails, the table in memory is kept.
    if (!readFileSync(path.c_str(), buf, 1)) {
        LOGE("read index failed");
        return 0;
    }
    LOGI("read index:%s", path.c_str());
    return setFileTables(buf.m_pPtr);
}

bool JCServerFileCache::isSafeName(const char* name) {
    if (name == nullptr || name[0] == 0) return false;
    if (std::strchr(name, '/') || std::strchr(name, '\\')) return false;  // also rules out absolute paths
    // Stricter than the asset source's test: two dots in a row are refused anywhere, so "a..b"
    // fails too.
    if (std::strstr(name, "..")) return false;
    return true;
}

std::string JCServerFileCache::getResourceID(const char* name) {
    if (!isSafeName(name)) {
        LOGE("JCServerFileCache: refused the resource id name [%s]", name ? name : "");
        return "";
    }
    // A file that cannot be read gives "", which setAssets takes as no id stored.
    return readFileSync1((getAppPath() + "/" + kSourceIdDir + "/" + name).c_str(), nullptr);
}

void JCServerFileCache::setResourceID(const char* name, const char* value) {
    // Null leaves the stored value alone, whereas an empty string overwrites it and then reads
    // back like a missing one.
    if (value == nullptr) return;
    if (!isSafeName(name)) {
        LOGE("JCServerFileCache: refused the resource id name [%s]", name ? name : "");
        return;
    }
    const std::string dir = getAppPath() + "/" + kSourceIdDir + "/";
    makeDirs(dir);
    std::string text = value;
    writeFileSync1((dir + name).c_str(), text.data(), static_cast<int>(text.size()), 0);
}

uint32_t JCServerFileCache::getFileID(const char* url) {
    if (url == nullptr) return 0;
    TransUrlFunc hook = nullptr;
    void* hookData = nullptr;
    {
        // The pair is copied under the lock and the hook called after its release, so a hook may
        // itself call setTransUrlFunc or clearTransUrlFunc without a deadlock.
        std::lock_guard<std::mutex> lock(m_kTransUrlLock);
        hook = m_pTransUrlFunc;
        hookData = m_pTransUrlData;
    }
    const char* translated = nullptr;
    if (hook) {
        const char* r = hook(hookData, url);
        // Null or the same pointer means no translation. A translated text is not copied, so it
        // must stay valid until this function has finished with it.
        if (r != nullptr && r != url) translated = r;
    }
    // A view of the address: the id is hashed from it with no copy made.
    std::string_view text = translated ? translated : url;
    if ((text.size() > 7 && text.starts_with("http://")) || (text.size() > 8 && text.starts_with("https://"))) {
        // Without an application every absolute URL is foreign.
        if (m_strAppUrl.empty() || !text.starts_with(m_strAppUrl)) {
            LOGW("Error: %s[%s] does not belong to the same app domain: %s ", urlForLog(url).c_str(),
                 urlForLog(translated).c_str(), urlForLog(m_strAppUrl.c_str()).c_str());
            // A foreign address is hashed whole and in its untranslated form, and the translation
            // table is not consulted.
            return JCCachedFileSys::hashRaw(url);
        }
        // With an application URL ending in "/game/", the address ".../game/res/a.png" becomes
        // "/res/a.png". hashPath gives the relative "res/a.png" the same id.
        text.remove_prefix(m_strAppUrl.size() - 1);  // keep the '/' that ends the application URL
    }
    const uint32_t id = JCCachedFileSys::hashPath(text);
    auto it = m_urlTransTable.find(id);
    if (it != m_urlTransTable.end()) return JCCachedFileSys::hashRaw(it->second.c_str());
    return id;
}

uint32_t JCServerFileCache::hashURLR(const char* url) {
    if (url == nullptr) return 0;
    // Skips the hook, the application prefix and the translation table that getFileID applies.
    return JCCachedFileSys::hashPath(url);
}

void JCServerFileCache::setUrlTransTable(const char* text, char separator) {
    // Each call replaces the whole table. With ' ' as separator, the line "/a.png /b.png" makes
    // getFileID return the hash of "/b.png" for "/a.png".
    m_urlTransTable.clear();
    if (text == nullptr) return;
    auto skippable = [separator](char c) { return c == separator || c == '\r' || c == '\n'; };
    const char* p = text;
    while (true) {
        while (*p && skippable(*p)) ++p;
        if (!*p) break;
        const char* keyStart = p;
        while (*p && *p != separator) ++p;
        if (!*p) break;  // a key without a value
        const std::string key(keyStart, p);
        while (*p && skippable(*p)) ++p;
        if (!*p) break;
        // The value ends only at CR or LF, so it may contain the separator.
        const char* valueStart = p;
        while (*p && *p != '\r' && *p != '\n') ++p;
        // hashRaw adds no '/', while getFileID looks up a hashPath id, so a key has to be written
        // with its leading '/' to match.
        const uint32_t id = JCCachedFileSys::hashRaw(key.c_str());
        if (m_urlTransTable.count(id))
            LOGE("错误：设置url转换表有问题，路径重复，或者hash计算冲突！这个会导致更新cache或者从cache中取文件的时候出错！");
        // For a repeated key the last value wins.
        m_urlTransTable[id] = std::string(valueStart, p);
    }
}

void JCServerFileCache::setTransUrlFunc(TransUrlFunc func, void* userData) {
    std::lock_guard<std::mutex> lock(m_kTransUrlLock);
    m_pTransUrlFunc = func;
    m_pTransUrlData = userData;
}

void JCServerFileCache::clearTransUrlFunc(void* userData) {
    std::lock_guard<std::mutex> lock(m_kTransUrlLock);
    // An owner whose hook has been replaced in the meantime must not remove its successor's, so
    // the user data has to match.
    if (m_pTransUrlData != userData) return;
    m_pTransUrlFunc = nullptr;
    m_pTransUrlData = nullptr;
}

bool JCServerFileCache::getFileInfo(uint32_t id, uint32_t& chksum) {
    // Without a table chksum is left untouched, so callers set it to 0 beforehand.
    if (!m_pFileTable) return false;
    return m_pFileTable->find(id, chksum);
}

bool JCServerFileCache::_loadFromAssets(uint32_t id, JCSharedBuffer& buf, uint32_t& chksum, bool computeChksum) {
    if (!m_pAssets) return false;
    int len = 0;
    if (!m_pAssets->loadFileContent(hex8(id).c_str(), AllocSharedBuffer, &buf, len)) return false;
    // Taken over the bytes as packaged, before any decryption. Without computeChksum the pass over
    // the data is saved and chksum keeps its value.
    if (computeChksum) chksum = JCCachedFileSys::getChkSum(buf.m_pPtr.get(), buf.m_nLen);
    return true;
}

bool JCServerFileCache::load(uint32_t id, uint32_t chksum, JCSharedBuffer& buf, bool verMode, bool check) {
    // The subdirectory is created even for a read, because createLink below is given only this
    // path.
    const std::string path = m_cachedFileSys.fileToPath(id, true);
    fileShell header;
    int64_t mtime = 0;
    // Only a session check of a file without a checksum looks at its time.
    const bool byTime = check && !verMode && chksum == 0 && s_bSessionCacheType != 0 && s_bSessionCacheType != 2;
    bool ok = false;
    if (m_cachedFileSys.load(id, path.c_str(), buf, header, byTime ? &mtime : nullptr)) {
        // A link has no data of its own, so the contents come from the package each time. Neither
        // check nor the session type matters here; only a nonzero chksum is compared.
        if (header.m_nFlags & fileShell::kLink) {
            uint32_t assetChk = 0;
            if (_loadFromAssets(id, buf, assetChk, chksum != 0)) {
                ok = chksum == 0 || assetChk == chksum;
                if (!ok) LOGE("Waring! _loadFromAssets returns incorrect contents! what happened!\n");
            }
        } else if ((header.m_nFlags & fileShell::kUsableMask) == fileShell::kUsable) {
            // A data file that fails its test makes the load false; the package is not tried in
            // its place.
            if (!check) {
                ok = true;
            } else if (verMode) {
                // The flag must be set as well, since only then is the stored number the CRC-32 of
                // a version value and comparable with chksum.
                ok = (header.m_nFlags & fileShell::kVersionChksum) && header.m_nChkSum == chksum;
            } else if (chksum != 0) {
                ok = header.m_nChkSum == chksum;
            } else if (s_bSessionCacheType == 0) {
                ok = true;
            } else if (s_bSessionCacheType == 2) {
                ok = false;
            } else {
                // The second of the switch itself counts as current: after a switch at 1000, a
                // file of time 1000 passes and one of 999 does not.
                ok = mtime >= m_tmSwitchTime;
            }
        }
    } else {
        uint32_t assetChk = 0;
        // The checksum is computed even when none is expected, because the link file stores it.
        if (_loadFromAssets(id, buf, assetChk, true)) {
            if (chksum == 0 || assetChk == chksum) {
                ok = true;
                // The asset is good whether or not the link is written; without the link
                // the next load simply reads the package again.
                if (!m_cachedFileSys.createLink(path.c_str(), assetChk))
                    LOGE("JCServerFileCache: link file for %08x not written", id);
            } else {
                LOGE("Waring! _loadFromAssets returns incorrect contents! what happened!\n");
            }
        }
    }
    // Decryption comes after the checks, as the checksums belong to the stored bytes. Data that
    // does not decrypt is returned unchanged.
    if (ok && buf.m_nLen > 0) {
        char* out = nullptr;
        int outLen = 0;
        if (_after_cache_loaded(nullptr, buf.m_pPtr.get(), buf.m_nLen, out, outLen)) buf.m_nLen = outLen;
    }
    return ok;
}

bool JCServerFileCache::load(uint32_t id, JCSharedBuffer& buf, bool check) {
    uint32_t chksum = 0;
    // The result can be ignored: an id without an entry leaves chksum at 0, and the session type
    // then decides.
    getFileInfo(id, chksum);
    JCSharedBuffer data;
    // Loading goes into a local buffer because a failed load may already have filled it; the
    // caller's buf changes only on success. An empty file counts as a failure.
    if (!load(id, chksum, data, false, check) || data.m_nLen <= 0) return false;
    buf = std::move(data);
    return true;
}

bool JCServerFileCache::load(uint32_t id, JCBuffer& buf, bool check) {
    JCSharedBuffer data;
    if (!load(id, data, check) || !buf.create(data.m_nLen)) return false;
    std::memcpy(buf.m_pPtr, data.m_pPtr.get(), static_cast<size_t>(data.m_nLen));
    return true;
}

void JCServerFileCache::clearAllCachedFile() {
    // Guards the recursive delete below against an unset or very short root; a null or empty path,
    // for example, was stored as "/".
    if (m_strRootPath.size() < 4 || m_strAppName.empty() || m_strFilesPath.empty()) {
        LOGE("clearAllCachedFile error！");
        return;
    }
    std::error_code ec;
    // Removes the cache files only. The file table and the stored resource ids lie beside this
    // folder and survive.
    std::filesystem::remove_all(m_strFilesPath, ec);
    std::filesystem::create_directories(m_strFilesPath, ec);
    // The subdirectories are gone: the next writes must create them again.
    m_cachedFileSys.clearDirCreated();
}

}  // namespace omsa
