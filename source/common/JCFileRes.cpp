/*
 * Gets the bytes of one URL from a local file, the server file cache or a download, and hands them
 * to the ready callbacks. A cache hit and a finished download both leave their bytes in m_spData
 * and go through deliver, while load unpacks and announces a local file directly. With a
 * thread-command manager, deliveries and errors are queued to the script thread, and withLive
 * drops them once the resource is gone. The token's recursive lock guards the state these steps
 * share. loadFromCache relies on the address and file id that an earlier load has set.
 */
#include "common/JCFileRes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "common/JCFileResManager.h"
#include "common/downloadMgr/JCDownloadMgr.h"
#include "common/fileSystem/JCFileSystem.h"
#include "common/fileSystem/JCServerFileCache.h"
#include "common/util/ImageSignature.h"
#include "common/util/JCCommonMethod.h"
#include "common/util/JCEncrypt.h"
#include "common/util/JCMaskCredentials.h"
#include "common/util/Log.h"

namespace omsa {

std::atomic<FileDataHandler> gHandleDataFunc{nullptr};
std::string JCFileRes::s_strExtVersion;

void setFileDataHandler(FileDataHandler func) { gHandleDataFunc.store(func); }

// A length of 0 or less still gives a one-byte block, so a handler built on this never returns
// null, which would mean "keep the old bytes".
char* _brenn_mallocData(int len) { return new char[len > 0 ? len : 1]; }

char* tttt(char* data, int& len) {
    char* copy = _brenn_mallocData(len);
    if (len > 0) std::memcpy(copy, data, static_cast<size_t>(len));
    return copy;
}

namespace {

// Deciphers the block in place when it carries the cipher's marker, then lets the
// file-data handler replace it.
void unpack(std::shared_ptr<char[]>& data, int& len) {
    // Deciphering comes first so that the handler sees plain bytes; the deciphered data is shorter
    // by s_nPreLen.
    if (len > 0 && JCEncrypt::decrypt(data.get(), len)) len -= JCEncrypt::s_nPreLen;
    const FileDataHandler handler = gHandleDataFunc.load();
    if (handler != nullptr && len > 0) {
        int newLen = len;
        if (char* replaced = handler(data.get(), newLen)) {
            // The block must come from array new, because the shared pointer frees it with
            // delete[].
            data.reset(replaced);
            len = newLen;
        }
    }
}

// The last path segment, empty when there is none.
std::string fileNameOf(const JCUrl& url) { return url.m_vPath.empty() ? std::string() : url.m_vPath.back(); }

bool looksLikeImage(const char* data, int len) {
    const auto* b = reinterpret_cast<const unsigned char*>(data);
    if (len >= 5) {
        if (b[0] == 0x89 && b[1] == 0x50 && b[2] == 0x4E && b[3] == 0x47) return true;  // PNG
        if (b[0] == 0x47 && b[1] == 0x49 && b[2] == 0x46 && b[3] == 0x38) return true;  // GIF
        if (b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return true;                  // JPEG
    }
    return isPvrV3(data, len);
}

// Allocates at least one byte, so the pointer is non-null even for an empty block.
std::shared_ptr<char[]> copyOf(const char* data, int len) {
    std::shared_ptr<char[]> block(new char[len > 0 ? len : 1]);
    if (len > 0) std::memcpy(block.get(), data, static_cast<size_t>(len));
    return block;
}

}  // namespace

JCFileRes::JCFileRes(JCDownloadMgr* downloadMgr, JCFileResManager* manager)
    : m_spToken(std::make_shared<JCFileResToken>()), m_pDownloadMgr(downloadMgr), m_pResManager(manager) {}

JCFileRes::~JCFileRes() {
    // Waits for a completion running on another thread, then turns every pending
    // closure into a no-op.
    std::lock_guard<std::recursive_mutex> lock(m_spToken->m_lock);
    releaseData();
    // A closure that has already locked its weak pointer keeps the token, and so the mutex, alive
    // beyond this object. It then finds the flag false and leaves the resource alone.
    m_spToken->m_bAlive = false;
}

void JCFileRes::releaseData() {
    m_spData.reset();
    m_nLen = 0;
}

// The lock is recursive, so a callback that is running under it may register further callbacks on
// the same resource.
void JCFileRes::setOnReadyCB(const ReadyCB& fn) {
    std::lock_guard<std::recursive_mutex> lock(m_spToken->m_lock);
    JCResStateDispatcher::setOnReadyCB(fn);
}

void JCFileRes::setOnErrorCB(const ErrorCB& fn) {
    std::lock_guard<std::recursive_mutex> lock(m_spToken->m_lock);
    JCResStateDispatcher::setOnErrorCB(fn);
}

void JCFileRes::setOnFreeCB(const FreeCB& fn) {
    std::lock_guard<std::recursive_mutex> lock(m_spToken->m_lock);
    JCResStateDispatcher::setOnFreeCB(fn);
}

int JCFileRes::restoreRes() {
    // A copy is needed: load may reassign m_strUrl in normalizeUrl and still reads the text it was
    // given afterwards.
    const std::string url = [this] {
        std::lock_guard<std::recursive_mutex> lock(m_spToken->m_lock);
        return m_strUrl;
    }();
    load(url.c_str(), nullptr);
    return 1;
}

void JCFileRes::normalizeUrl(bool lower) {
    std::string name = fileNameOf(m_url);
    std::string text = m_url.m_strPath + "/" + name;
    if (lower) UTF8ToLowercase(text.data());
    if (m_url.m_nProtocol != JCUrl::PROTOCOL_FILE) text += m_url.m_strQuery;
    m_strUrl = text;
}

std::string JCFileRes::localPath() const {
    const size_t skip = (m_strUrl.size() > 9 && m_strUrl[9] == ':') ? 8 : 7;
    return m_strUrl.size() > skip ? m_strUrl.substr(skip) : std::string();
}

void JCFileRes::load(const char* url, JCSharedBuffer* out) {
    if (url == nullptr) return;
    std::lock_guard<std::recursive_mutex> lock(m_spToken->m_lock);
    const bool lower = m_pResManager->m_bIgnoreCase.load();
    // A changed case rule forces a new parse even for the same address, because m_strUrl was built
    // with the old rule.
    if (lower != m_bParsedLower || m_strParsedFrom.empty() || m_strParsedFrom != url) {
        m_url.parse(url);
        normalizeUrl(lower);
        m_strParsedFrom = url;
        m_bParsedLower = lower;
    }

    if (m_url.m_nProtocol == JCUrl::PROTOCOL_FILE) {
        // A local file is read when someone waits for its bytes. The first load, which
        // getRes starts before the consumer has registered, only marks the resource as
        // holding nothing: the registration that follows loads it, and the file is read
        // once.
        if (out == nullptr && m_vOnReady.empty() && m_vOnError.empty()) {
            setState(STATE_FREED);
            return;
        }
        JCBuffer file;
        // An unreadable file and an empty one fail alike, with code 1 and HTTP status 0.
        if (!readFileSync(localPath().c_str(), file, 0) || file.length() == 0) {
            onDownloadError(1, 0);
            return;
        }
        m_spData = copyOf(file.m_pPtr, file.length());
        m_nLen = file.length();
        unpack(m_spData, m_nLen);
        setState(STATE_READY);
        // Sharing the unpacked block lets the caller's bytes outlive the releaseData call below.
        if (out) {
            out->m_pPtr = m_spData;
            out->m_nLen = m_nLen;
        }
        releaseData();
        setState(STATE_FREED);
        return;
    }

    // Held for the whole load: the translation hook runs script, which may install a
    // newer cache.
    const std::shared_ptr<JCServerFileCache> cache = m_pResManager->getFileCache();
    uint32_t tableChksum = 0;
    bool usedTable = false;
    if (cache) {
        const std::string& query = m_url.m_strQuery;
        uint32_t expected = 0;
        bool verMode = false;
        const std::string& ext = s_strExtVersion;
        // With s_strExtVersion "v=", the query "?v=12" matches and gives the value "12".
        // "?v=12&x=1" does not match, since the version must be the sole parameter.
        const bool versionQuery = !ext.empty() && query.size() > ext.size() && query.compare(1, ext.size(), ext) == 0 &&
                                  query.find('&') == std::string::npos;
        // No query, or a lone "?": the checksum expected of the cached file comes from the cache's
        // own table.
        if (query.size() < 2) {
            m_nFileID = cache->getFileID(m_strUrl.c_str());
            cache->getFileInfo(m_nFileID, tableChksum);
            expected = tableChksum;
            usedTable = true;
        } else if (versionQuery) {
            m_bVerMode = true;
            const std::string plain = m_url.m_strPath + "/" + fileNameOf(m_url);
            m_nFileID = cache->getFileID(plain.c_str());
            const std::string value = query.substr(1 + ext.size());
            m_nVerChksum = JCCachedFileSys::hashRaw(value.c_str());
            // Version "0" falls back to the table's checksum. For other values the hash of the
            // version text itself is what the cache entry must match.
            if (value == "0") {
                cache->getFileInfo(m_nFileID, tableChksum);
                expected = tableChksum;
                usedTable = true;
            } else {
                expected = m_nVerChksum;
                verMode = true;
            }
        } else {
            // With some other query the file id covers the whole address, query included, and
            // expected stays 0.
            m_nFileID = cache->getFileID(m_strUrl.c_str());
        }
        JCSharedBuffer hit;
        // A hit without bytes counts as a miss: there would be nothing to deliver.
        if (cache->load(m_nFileID, expected, hit, verMode, true) && hit.m_nLen > 0) {
            m_nLoadStage = 2;
            m_spData = hit.m_pPtr;
            m_nLen = hit.m_nLen;
            if (out) *out = hit;
            deliver(true);
            return;
        }
    }

    // The exchange lets one caller start the transfer; a load that arrives while it runs starts no
    // second one.
    if (!m_bDownloading.exchange(true)) {
        // Only a table checksum can verify the download, since a version hash describes the query
        // text and not the content. A checksum of 0x1a2b adds "?1a2b" to the address; eight hex
        // digits at most fit the suffix buffer.
        const uint32_t expected = usedTable ? tableChksum : 0;
        std::string target = m_strUrl;
        if (expected != 0) {
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, "?%x", expected);
            target += suffix;
        }
        verifyDownload(target, expected);
    }
}

// A cache hit passes onlyOnce and posts nothing while another hit's delivery is queued, as that
// one reads m_spData when it runs. A download always posts.
void JCFileRes::deliver(bool onlyOnce) {
    IBrennThreadCmdMgr* cmd = m_pResManager->m_pThreadCmdMgr;
    if (cmd == nullptr) {
        onResDownloadOK_JSThread();
        return;
    }
    if (onlyOnce && m_bOkPosted.exchange(true)) return;  // the queued delivery takes these bytes
    WeakToken token = m_spToken;
    cmd->postToJS([this, token] { withLive(token, [this] { onResDownloadOK_JSThread(); }); });
}

void JCFileRes::verifyDownload(const std::string& url, uint32_t expectedChksum) {
    m_nLoadStage = 3;
    if (m_pDownloadMgr == nullptr) {
        // Nothing can fetch it: the load fails as a transfer that could not start.
        onDownloadError(CURLE_FAILED_INIT, 0);
        m_bDownloading = false;
        return;
    }
    WeakToken token = m_spToken;
    m_pDownloadMgr->download(
        // A resource never aborts its transfer.
        url.c_str(), 0, [](unsigned int, unsigned int, float) { return 0; },
        [this, expectedChksum, token](JCBuffer& data, const std::string& localIP, const std::string& serverIP,
                                      int code, int status, const std::string& headers) {
            // The inner closure may capture by reference, because withLive runs it before
            // returning.
            withLive(token, [&] { onDownloaded(data, localIP, serverIP, code, status, headers, expectedChksum); });
        },
        m_nOptTimeout.load(), m_nConnTimeout.load());
}

void JCFileRes::onDownloaded(JCBuffer& data, const std::string& localIP, const std::string& serverIP, int code,
                             int status, const std::string& headers, uint32_t expectedChksum) {
    m_nLoadStage = 4;
    m_strSvIP = serverIP;
    LOGI("Downloaded %s@%s s=%x l=%d", urlForLog(m_strUrl.c_str()).c_str(), serverIP.c_str(), expectedChksum,
         data.length());
    // Both tests must pass: a reply that arrived intact with status 404 has code 0 but still
    // fails.
    if (code != 0 || status < 200 || status > 299) {
        onDownloadError(code, status);
        m_bDownloading = false;
        return;
    }
    if (data.m_pPtr == nullptr || data.length() == 0) {
        // An empty reply is a failure, so that waiting consumers hear of it.
        onDownloadError(0, status);
        m_bDownloading = false;
        return;
    }
    const int len = data.length();
    if (const std::shared_ptr<JCServerFileCache> cache = m_pResManager->getFileCache()) {
        storeDownload(*cache, data.m_pPtr, len, expectedChksum);
        m_nLoadStage = 5;
    } else {
        m_spData = copyOf(data.m_pPtr, len);
        m_nLen = len;
    }
    deliver(false);
    m_bDownloading = false;
}

// A checksum mismatch does not fail the load; the bytes are still kept for delivery. An expected
// checksum of 0 means there is nothing to compare with.
void JCFileRes::storeDownload(JCServerFileCache& cache, const char* data, int len, uint32_t expectedChksum) {
    bool mismatch = false;
    if (expectedChksum != 0) mismatch = JCCachedFileSys::getChkSum(data, len) != expectedChksum;
    m_spData = copyOf(data, len);
    m_nLen = len;
    auto& files = cache.getCachedFileSys();
    // The entry is stored under the version hash in version mode, otherwise under the checksum
    // that has just been confirmed. The cache receives the bytes as downloaded, since unpack works
    // on m_spData later, at delivery.
    if ((expectedChksum != 0 && !mismatch) || m_bVerMode) {
        files.updateAFile(m_nFileID, data, len, m_bVerMode ? m_nVerChksum : expectedChksum, m_bVerMode, 0, false);
        return;
    }
    const std::string ext = getLowercaseExtOfUrl(m_strUrl.c_str());
    const auto& exts = m_pResManager->m_vCacheExts;
    const bool cachedExt = std::find(exts.begin(), exts.end(), ext) != exts.end();
    // Unconfirmed bytes are stored with checksum 0. A download that meets none of these conditions
    // is delivered without being cached.
    if (looksLikeImage(data, len) || cachedExt || mismatch) files.updateAFile(m_nFileID, data, len, 0, false, 0, true);
}

void JCFileRes::onDownloadError(int code, int status) {
    releaseData();
    // m_bIgnoreError silences only the log; the error state is still set and the codes are still
    // recorded.
    if (!m_bIgnoreError) LOGE("JCFileRes::onDownloadError file error[%d]:%s", code, urlForLog(m_strUrl.c_str()).c_str());
    IBrennThreadCmdMgr* cmd = m_pResManager->m_pThreadCmdMgr;
    if (cmd == nullptr) {
        onResDownloadErr_JSThread(code, status);
        return;
    }
    WeakToken token = m_spToken;
    cmd->postToJS([this, token, code, status] { withLive(token, [&] { onResDownloadErr_JSThread(code, status); }); });
}

void JCFileRes::onResDownloadOK_JSThread() {
    // Cleared ahead of the early return, or later cache hits would never be posted again.
    m_bOkPosted = false;
    // When two deliveries were queued, the first takes the newest bytes and releases them, so the
    // second finds none and stops here.
    if (m_nLen == 0) return;
    unpack(m_spData, m_nLen);
    setState(STATE_READY);
    releaseData();
    setState(STATE_FREED);
}

void JCFileRes::onResDownloadErr_JSThread(int code, int status) {
    m_bDownloading = false;
    // Both codes are stored before setState, so they are in place when the resource enters the
    // error state.
    m_nErrorCode = code;
    m_nHttpCode = status;
    setState(STATE_ERROR);
    releaseData();
}

bool JCFileRes::localFileOfUrl(std::string& path) const {
    JCUrl url;
    url.parse(m_strUrl.c_str());
    if (url.m_nProtocol != JCUrl::PROTOCOL_FILE) return false;
    path = m_strUrl.rfind("file:///", 0) == 0 ? localPath() : m_strUrl;
    return true;
}

bool JCFileRes::loadCachedBytes(JCSharedBuffer& out, bool check) {
    const std::shared_ptr<JCServerFileCache> cache = m_pResManager->getFileCache();
    // While a download is in flight the cache is not consulted and the read fails.
    if (m_bDownloading || cache == nullptr) return false;
    if (check && m_bVerMode) {
        // Reading into a local buffer leaves out untouched when the version check fails.
        JCSharedBuffer data;
        if (!cache->load(m_nFileID, m_nVerChksum, data, true, true) || data.m_nLen <= 0) return false;
        out = std::move(data);
        return true;
    }
    return cache->load(m_nFileID, out, check);
}

// The bytes are returned without a pass through unpack, and the resource's state does not change.
bool JCFileRes::loadFromCache(JCBuffer& out, bool check) {
    std::lock_guard<std::recursive_mutex> lock(m_spToken->m_lock);
    std::string path;
    if (localFileOfUrl(path)) return readFileSync(path.c_str(), out, 0);
    JCSharedBuffer data;
    if (!loadCachedBytes(data, check) || !out.create(data.m_nLen)) return false;
    std::memcpy(out.m_pPtr, data.m_pPtr.get(), static_cast<size_t>(data.m_nLen));
    return true;
}

bool JCFileRes::loadFromCache(JCSharedBuffer& out, bool check) {
    std::lock_guard<std::recursive_mutex> lock(m_spToken->m_lock);
    std::string path;
    if (!localFileOfUrl(path)) return loadCachedBytes(out, check);
    JCBuffer bytes;
    if (!readFileSync(path.c_str(), bytes, 0)) return false;
    // The length is read before the block is handed over to the shared pointer.
    out.m_nLen = bytes.length();
    out.m_pPtr.reset(bytes.release());
    return true;
}

}  // namespace omsa
