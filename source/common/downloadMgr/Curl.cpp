/*
 * Runs HTTP transfers on one reusable libcurl handle per object: plain requests, header probes,
 * resumable file downloads and multipart forms. Each transfer goes through _Prepare, which makes
 * the handle if needed and sets its common options, then begin, which loads the cookie jar and
 * clears the last transfer's state, then curl_easy_perform and checkResult. Bodies collect in
 * m_Buffer, or go to a file through a FileSink. Since the handle keeps its options between
 * transfers, each transfer sets what the one before may have left and afterwards clears the
 * pointers to lists and data that go away. Cookies are shared between objects through the jar
 * file, under one process-wide lock.
 */
#include "common/downloadMgr/Curl.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include "common/JCBuffer.h"
#include "common/downloadMgr/JCDownloadMgr.h"
#include "common/util/JCHugePages.h"
#include "common/util/JCTime.h"
#include "common/util/Log.h"

namespace omsa {

const bool Curl::s_bUseCurlCookie = true;
const std::vector<std::string> Curl::NoHeader;

namespace {

// These two, in seconds, apply when a caller of query passes 0 or less.
constexpr int kDefaultOptTimeout = 1800;
constexpr int kDefaultConnTimeout = 8;
constexpr int kFormConnTimeout = 2;
constexpr long kMaxRedirects = 20;
// Used for the first request and for redirects alike, so a server cannot redirect a transfer to a
// file: address.
constexpr const char* kAllowedProtocols = "http,https";

// Every download thread's handle reads and writes the one cookie jar file. Loading it,
// merging a transfer's cookies into it and writing it happen under this lock, so no
// thread reads a jar another is writing and no thread's write drops another's cookies.
std::mutex& cookieJarLock() {
    static std::mutex lock;
    return lock;
}

// The key of a cookie line of the Netscape format (domain, flag, path, secure, expiry,
// name, value): domain, path and name, as libcurl matches cookies.
bool cookieKey(const std::string& line, std::string& key) {
    std::string text = line;
    static const char kHttpOnly[] = "#HttpOnly_";
    // The prefix is part of the domain field, not a comment. For example "#HttpOnly_.Foo.test",
    // TRUE, "/", FALSE, 0, "sid", "x", joined by tabs, gives the key "foo.test", "/", "sid".
    if (text.compare(0, sizeof kHttpOnly - 1, kHttpOnly) == 0) text.erase(0, sizeof kHttpOnly - 1);
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t tab = text.find('\t', start);
        fields.push_back(text.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    // Blank or broken lines have too few fields and yield no key. More than seven pass, as a tab
    // inside the value does not move the fields used here.
    if (fields.size() < 7) return false;
    std::string domain = fields[0];
    if (!domain.empty() && domain[0] == '.') domain.erase(0, 1);
    for (char& c : domain) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    key = domain + '\t' + fields[2] + '\t' + fields[5];
    return true;
}

std::map<std::string, std::string> cookieMap(curl_slist* list) {
    std::map<std::string, std::string> out;
    for (curl_slist* it = list; it; it = it->next) {
        std::string key;
        // The map keeps the whole line, prefix and case included, because it is later handed back
        // to libcurl; only the key is normalized. Of two lines with one key, the later wins.
        if (it->data && cookieKey(it->data, key)) out[key] = it->data;
    }
    return out;
}

std::string infoString(CURL* handle, CURLINFO info) {
    char* text = nullptr;
    // The text belongs to libcurl and must not be freed, so the caller gets a copy.
    if (curl_easy_getinfo(handle, info, &text) != CURLE_OK || text == nullptr) return std::string();
    return text;
}

bool isSuccessStatus(long status) { return status >= 200 && status <= 299; }

}  // namespace

// ---------------------------------------------------------------------------------------
// __Buffer

__Buffer::~__Buffer() { delete[] m_pBuffer; }

// Doubling keeps the number of copies low while a body of unknown length arrives: 16384, 32768,
// 65536 and so on.
void __Buffer::_Expand() { reserve(m_nBufferLen == 0 ? 16384 : m_nBufferLen * 2); }

void __Buffer::reserve(size_t capacity) {
    if (capacity <= m_nBufferLen) return;
    // Allocated before the old block is deleted: if new throws, the buffer still holds its data
    // and its sizes are right. _WriteCallback relies on that when it catches bad_alloc.
    char* block = new char[capacity];
    adviseHugePages(block, capacity);
    if (m_nDataLen > 0) std::memcpy(block, m_pBuffer, m_nDataLen);
    delete[] m_pBuffer;
    m_pBuffer = block;
    m_nBufferLen = capacity;
}

// Grows until n more bytes fit: with 16000 bytes in a block of 16384, adding 1000 finds 384 free
// and doubles the block to 32768. Growing frees the old block, so src must not point into this
// buffer, and pointers taken from it earlier are void.
void __Buffer::AddData(const char* src, size_t n) {
    while (m_nBufferLen - m_nDataLen < n) _Expand();
    if (n > 0) std::memcpy(m_pBuffer + m_nDataLen, src, n);
    m_nDataLen += n;
}

// ---------------------------------------------------------------------------------------
// Life of the handle

Curl::~Curl() {
    // The handle goes first, as it may still point to the header list.
    Release();
    if (m_pHeaderList) curl_slist_free_all(m_pHeaderList);
}

void Curl::global_init() {
    static std::once_flag once;
    // Several download threads may make their first handle at the same moment; call_once has the
    // others wait until the global setup is done.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool Curl::Init() {
    if (m_pCurl == nullptr) {
        global_init();
        m_pCurl = curl_easy_init();
        if (m_pCurl == nullptr) return false;
        if (s_bUseCurlCookie) set_CookieFile("");
    }
    // The proxy setting is read outside the test above, so calling Init again on a live handle
    // picks up a new proxy. _Prepare calls Init just when there is no handle. A proxy that libcurl
    // refuses is logged and does not fail the call.
    std::string proxy = JCDownloadMgr::s_curlProxyString.get();
    if (!proxy.empty() && curl_easy_setopt(m_pCurl, CURLOPT_PROXY, proxy.c_str()) != CURLE_OK) {
        LOGE("setcurlproxy error");
    }
    return true;
}

void Curl::Release() {
    // Makes a second call harmless. After a release the next _Prepare makes a new handle.
    if (m_pCurl == nullptr) return;
    // libcurl writes the jar when a handle with one is cleaned up. This handle's cookies
    // may be older than the jar's, and the jar was written after every successful
    // transfer already: forget the jar first so that nothing is overwritten.
    curl_easy_setopt(m_pCurl, CURLOPT_COOKIEJAR, nullptr);
    curl_easy_cleanup(m_pCurl);
    m_pCurl = nullptr;
}

// ---------------------------------------------------------------------------------------
// Settings carried by the handle

void Curl::setCookieFile(const char* path) {
    // The path is stored even when no handle can be made. loadCookieJarLocked and readCookieJar
    // work from this copy, while libcurl's own copy, set below, tells "FLUSH" where to write.
    m_strCookieFile = path ? path : "";
    if (!s_bUseCurlCookie || !_Prepare()) return;
    std::lock_guard<std::mutex> lock(cookieJarLock());
    if (!m_strCookieFile.empty()) {
        // The jar holds session tokens: only its owner may read it. libcurl keeps the
        // mode of an existing jar when it rewrites it.
        int fd = ::open(m_strCookieFile.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        // The open served to create the file with its mode; without O_TRUNC, the cookies of an
        // existing jar stay.
        if (fd >= 0) ::close(fd);
        curl_easy_setopt(m_pCurl, CURLOPT_COOKIEJAR, m_strCookieFile.c_str());
    } else {
        curl_easy_setopt(m_pCurl, CURLOPT_COOKIEJAR, nullptr);
    }
    // Session cookies gathered under the previous jar setting are dropped from the handle.
    curl_easy_setopt(m_pCurl, CURLOPT_COOKIELIST, "SESS");
}

void Curl::setProxyString(const char* proxy) {
    // An empty proxy is ignored rather than taken as a wish to remove the one in use.
    if (proxy == nullptr || *proxy == '\0' || !_Prepare()) return;
    if (curl_easy_setopt(m_pCurl, CURLOPT_PROXY, proxy) != CURLE_OK) LOGW("setcurlproxy error");
}

void Curl::set_Url(const char* url) {
    if (JCDownloadMgr::s_bEncodeURI.load()) {
        std::string encoded = encodeURI(url);
        // The encoded string may die at the end of this block because libcurl copies string
        // options. The data of CURLOPT_POSTFIELDS is an exception, see set_PostData.
        curl_easy_setopt(m_pCurl, CURLOPT_URL, encoded.c_str());
    } else {
        curl_easy_setopt(m_pCurl, CURLOPT_URL, url ? url : "");
    }
}

// Takes either a cookie line or one of libcurl's command words, such as "ALL", "SESS" and "FLUSH".
// Like the setters below, it does not test m_pCurl, so a handle must have been made before.
void Curl::set_CookieList(const char* s) { curl_easy_setopt(m_pCurl, CURLOPT_COOKIELIST, s); }
void Curl::set_CookieFile(const char* path) { curl_easy_setopt(m_pCurl, CURLOPT_COOKIEFILE, path); }
void Curl::set_GET() { curl_easy_setopt(m_pCurl, CURLOPT_HTTPGET, 1L); }
void Curl::set_FollowLocation(long on) { curl_easy_setopt(m_pCurl, CURLOPT_FOLLOWLOCATION, on); }

void Curl::set_Timeout(long seconds) {
    // Remembered beyond this transfer: _PerformForm has no timeout parameter and uses this value.
    // After a query with 30 seconds, a form sent on the same object also gets 30.
    m_nOptTimeout = static_cast<int>(seconds);
    curl_easy_setopt(m_pCurl, CURLOPT_TIMEOUT, seconds);
}

void Curl::set_ConnectTimeout(long seconds) { curl_easy_setopt(m_pCurl, CURLOPT_CONNECTTIMEOUT, seconds); }

void Curl::set_OnData(curl_write_callback fn, void* userData) {
    curl_easy_setopt(m_pCurl, CURLOPT_WRITEFUNCTION, fn);
    curl_easy_setopt(m_pCurl, CURLOPT_WRITEDATA, userData);
}

void Curl::set_EnableProg(bool on) { curl_easy_setopt(m_pCurl, CURLOPT_NOPROGRESS, on ? 0L : 1L); }

void Curl::set_PostData(const char* data, int len) {
    // libcurl keeps this pointer without copying the data, so data must live until the transfer is
    // over. query clears the option before it returns.
    curl_easy_setopt(m_pCurl, CURLOPT_POSTFIELDS, data);
    curl_easy_setopt(m_pCurl, CURLOPT_POSTFIELDSIZE, static_cast<long>(len));
    curl_easy_setopt(m_pCurl, CURLOPT_POST, 1L);
}

void Curl::set_OnlyHead(bool on) {
    long v = on ? 1L : 0L;
    curl_easy_setopt(m_pCurl, CURLOPT_HEADER, v);
    curl_easy_setopt(m_pCurl, CURLOPT_NOBODY, v);
    // The value suits both options: a header-only transfer runs without _ProgressCallback, and one
    // with a body runs with it.
    curl_easy_setopt(m_pCurl, CURLOPT_NOPROGRESS, v);
}

void Curl::ApplyHeaders() {
    // Frees the list of the previous transfer. The handle may still point to it here, which does
    // no harm because the option is set again below before anything is sent.
    end();
    for (const std::string& line : m_vHeaders) {
        // libcurl takes "Name:" with nothing after the colon as a request to drop a header
        // of its own, and sends "Name;" as the empty header.
        const size_t colon = line.find(':');
        // "X-Tag:" and "X-Tag: " both become "X-Tag;", while "X-Tag: 1" is passed on as it is. A
        // line that starts with a colon has no name and is not rewritten.
        if (colon != std::string::npos && colon > 0 &&
            line.find_first_not_of(" \t", colon + 1) == std::string::npos) {
            m_pHeaderList = curl_slist_append(m_pHeaderList, (line.substr(0, colon) + ";").c_str());
            continue;
        }
        m_pHeaderList = curl_slist_append(m_pHeaderList, line.c_str());
    }
    // Header lines serve one transfer. query puts its own list in m_vHeaders first; a form sends
    // whatever lines are there when it starts.
    m_vHeaders.clear();
    curl_easy_setopt(m_pCurl, CURLOPT_HTTPHEADER, m_pHeaderList);
}

void Curl::end() {
    // Frees the list but leaves the handle's option alone, so a caller that is done with the
    // transfer must also set CURLOPT_HTTPHEADER to null, as query and _EndForm do.
    if (m_pHeaderList) curl_slist_free_all(m_pHeaderList);
    m_pHeaderList = nullptr;
}

// ---------------------------------------------------------------------------------------
// Steps of a transfer

void Curl::applyTransportOptions(CURL* handle) {
    // The settings are read on each call, so a change reaches a handle that is already in use at
    // its next transfer.
    bool verify = JCDownloadMgr::s_bVerifyTLS.load();
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, verify ? 1L : 0L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, verify ? 2L : 0L);
    std::string caFile = JCDownloadMgr::s_strCAFile.get();
    // An empty setting leaves libcurl's own bundle (the system's) in place.
    static const std::string systemCAFile = [handle] {
        // Runs once per process, on the first handle that comes here; later handles share the
        // answer.
        char* path = nullptr;
        curl_easy_getinfo(handle, CURLINFO_CAINFO, &path);
        return std::string(path ? path : "");
    }();
    const std::string& bundle = caFile.empty() ? systemCAFile : caFile;
    // Written even when no CA file is configured: a reused handle would otherwise keep the path of
    // an earlier setting.
    curl_easy_setopt(handle, CURLOPT_CAINFO, bundle.empty() ? nullptr : bundle.c_str());
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
}

bool Curl::_Prepare() {
    if (m_pCurl == nullptr && !Init()) return false;
    // Keeps libcurl from using signals for its timeouts, which does not go with transfers on
    // several threads.
    curl_easy_setopt(m_pCurl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_pCurl, CURLOPT_ACCEPT_ENCODING, "");
    applyTransportOptions(m_pCurl);
    // Set again for each transfer because getRemoteFileInfo points the header callback at a string
    // of its own and then clears it.
    curl_easy_setopt(m_pCurl, CURLOPT_HEADERFUNCTION, save_header);
    curl_easy_setopt(m_pCurl, CURLOPT_HEADERDATA, &m_strHeader);
    curl_easy_setopt(m_pCurl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(m_pCurl, CURLOPT_XFERINFOFUNCTION, _ProgressCallback);
    // The handle holds plain pointers to this object and to m_strHeader, so the object must stay
    // where it is while the handle lives.
    curl_easy_setopt(m_pCurl, CURLOPT_XFERINFODATA, this);
    return true;
}

// Needs the handle, so it comes after _Prepare. The jar lock is held for loading alone, not during
// the transfer, which lets other threads transfer at the same time.
void Curl::begin() {
    if (s_bUseCurlCookie) {
        std::lock_guard<std::mutex> lock(cookieJarLock());
        loadCookieJarLocked();
    }
    // Stands until a result is known, so a transfer that ends early does not report the success of
    // the one before.
    m_nCurlRet = CURLE_FAILED_INIT;
    resetTransferState();
}

void Curl::resetTransferState() {
    m_nResumePos = 0;
    m_strHeader.clear();
    // The length goes to 0 but the block stays, so the next body reuses the memory.
    m_Buffer.m_nDataLen = 0;
    m_tmStart = tmGetCurms();
    m_tmLastData = m_tmStart;
    m_nLastRecv = 0;
    m_bNoResponse = false;
}

std::map<std::string, std::string> Curl::cookieLinesByKey() const {
    curl_slist* list = nullptr;
    curl_easy_getinfo(m_pCurl, CURLINFO_COOKIELIST, &list);
    auto map = cookieMap(list);
    // The list from CURLINFO_COOKIELIST belongs to the caller, and cookieMap has copied its lines.
    curl_slist_free_all(list);
    return map;
}

// The jar is read here rather than through libcurl's cookie file list: libcurl keeps that
// list and reads every file in it again at the start of every transfer and before every
// flush, outside any lock of ours, which would also bring back cookies a transfer had
// just removed. The handle's list holds only "" (set in Init), which keeps the cookie
// engine on without a file.
void Curl::loadCookieJarLocked() {
    // Done before the test for a jar: without one, the handle's other cookies live on between
    // transfers, but session cookies do not.
    set_CookieList("SESS");
    m_kCookiesAtBegin.clear();
    if (m_strCookieFile.empty()) return;
    // With a jar, the handle holds exactly the jar's cookies: a cookie that another
    // thread's transfer removed is not sent again.
    set_CookieList("ALL");
    for (const auto& [key, line] : readCookieJar()) set_CookieList(line.c_str());
    // The snapshot is taken from the handle, not from the file: flushCookieJarLocked compares
    // whole lines, so both sides must be in the form libcurl gives them.
    m_kCookiesAtBegin = cookieLinesByKey();
}

std::map<std::string, std::string> Curl::readCookieJar() const {
    std::map<std::string, std::string> lines;
    FILE* fp = std::fopen(m_strCookieFile.c_str(), "rb");
    // A jar that does not exist yet counts as an empty one.
    if (fp == nullptr) return lines;
    std::string line;
    auto take = [&] {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A line starting with '#' is a comment unless it has the prefix of an HttpOnly cookie,
        // which must not get lost when the jar is rewritten.
        bool comment = line.empty() || (line[0] == '#' && line.rfind("#HttpOnly_", 0) != 0);
        std::string key;
        if (!comment && cookieKey(line, key)) lines[key] = line;
        line.clear();
    };
    for (int ch; (ch = std::fgetc(fp)) != EOF;) {
        if (ch == '\n') {
            take();
        } else {
            line.push_back(static_cast<char>(ch));
        }
    }
    // Takes a last line that has no newline; after a final newline the line is empty and is
    // skipped.
    take();
    std::fclose(fp);
    return lines;
}

// Writes the jar after a successful transfer. Other threads may have written the jar
// since this transfer began, so the jar is read again and only what this transfer
// changed (cookies set, replaced or removed) is applied to it before it is written back.
void Curl::flushCookieJarLocked(curl_slist* received) {
    if (m_strCookieFile.empty()) {
        set_CookieList("FLUSH");  // no jar: libcurl writes nothing
        return;
    }
    // Example: the transfer began with a=1 and b=2, set a=3 and removed b, while another thread
    // added c=5. The jar read here holds a=1, b=2, c=5; the first loop makes a=3, the second
    // erases b, and a=3, c=5 is written.
    auto now = cookieMap(received);
    auto jar = readCookieJar();
    for (const auto& [key, line] : now) {
        auto before = m_kCookiesAtBegin.find(key);
        // A cookie this transfer left unchanged is not copied, since another thread may have put a
        // newer value into the jar.
        if (before == m_kCookiesAtBegin.end() || before->second != line) jar[key] = line;
    }
    for (const auto& [key, line] : m_kCookiesAtBegin) {
        if (now.find(key) == now.end()) jar.erase(key);
    }
    // The handle must hold exactly the merged set, because "FLUSH" writes what the handle holds.
    set_CookieList("ALL");
    for (const auto& [key, line] : jar) set_CookieList(line.c_str());
    // Cookies that the server expired are dropped as the jar is written.
    set_CookieList("FLUSH");
    m_kCookiesAtBegin = cookieLinesByKey();
}

// Turns the outcome in m_nCurlRet into a log line, a status and the two addresses, and returns
// whether the status is 2xx. The codes that clear evaluate return early, leaving m_nResponseCode
// at the 0 set before the transfer. For the others the status is read even though the transfer
// failed, so m_nCurlRet has to be looked at as well.
bool Curl::checkResult(const char* url) {
    bool evaluate = true;
    switch (m_nCurlRet) {
        case CURLE_OK:
            break;
        case CURLE_COULDNT_CONNECT:
            LOGW("download error: can't connect the server:%s", urlForLog(url).c_str());
            evaluate = false;
            break;
        case CURLE_PARTIAL_FILE:
            LOGW("download error:PARTIAL_FILE");
            break;
        case CURLE_OPERATION_TIMEDOUT: {
            int dt = static_cast<int>((tmGetCurms() - m_tmStart) / 1000);
            int opt = (m_nOptTimeout == 0 ? kDefaultOptTimeout : m_nOptTimeout) - 2;
            LOGW("download error: timeout, dt=%d,opttimeout=%d", dt, opt);
            break;
        }
        case CURLE_ABORTED_BY_CALLBACK:
            m_bNoResponse = false;
            break;
        case CURLE_GOT_NOTHING:
            LOGW("download error: the server has nothing responce %s", urlForLog(url).c_str());
            break;
        default:
            LOGW("curl_easy_perform failed, code=%d\nsrc=%s", m_nCurlRet, urlForLog(url).c_str());
            evaluate = false;
            break;
    }
    if (!evaluate) return false;

    long status = 0;
    bool ok = curl_easy_getinfo(m_pCurl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK;
    m_nResponseCode = ok ? status : 0;
    ok = ok && isSuccessStatus(status);
    m_strSvIP = infoString(m_pCurl, CURLINFO_PRIMARY_IP);
    m_strLocalIP = infoString(m_pCurl, CURLINFO_LOCAL_IP);

    // The test is on the transfer, not on the status: cookies that came with a 404 page are stored
    // too.
    if (s_bUseCurlCookie && m_nCurlRet == CURLE_OK) {
        curl_slist* cookies = nullptr;
        curl_easy_getinfo(m_pCurl, CURLINFO_COOKIELIST, &cookies);
        if (cookies) {
            std::lock_guard<std::mutex> lock(cookieJarLock());
            flushCookieJarLocked(cookies);
        }
        // The list stays owned by this function; flushCookieJarLocked just reads it. Freeing a
        // null list does nothing.
        curl_slist_free_all(cookies);
    }
    return ok;
}

// ---------------------------------------------------------------------------------------
// Transfers

void Curl::query(const char* url, __Buffer** out, const char* postData, int postLen, bool onlyHead, int optTimeout,
                 int connTimeout, const std::vector<std::string>& headers, const char* localFile,
                 bool checkLocal) {
    // Set before anything can fail: a caller that finds null here knows that no request for the
    // body was performed, either because it could not start or because the local file was already
    // complete.
    if (out) *out = nullptr;
    m_nResponseCode = 0;
    // A transfer that reads no status reports no addresses either, not the last ones.
    m_strSvIP.clear();
    m_strLocalIP.clear();
    FileSink sink;
    if (_Prepare()) {
        begin();
        int opt = optTimeout > 0 ? optTimeout : kDefaultOptTimeout;
        int conn = connTimeout > 0 ? connTimeout : kDefaultConnTimeout;
        // The size probe of a file download runs under the same timeouts as the download.
        set_Timeout(opt);
        set_ConnectTimeout(conn);
        bool run = true;
        if (localFile) {
            // Must come after begin(), which sets the resume position to 0.
            m_nResumePos = GetLocalFileLenth(localFile);
            if (checkLocal) {
                unsigned remoteSize = 0;
                std::string lastModified, eTag;
                getRemoteFileInfo(m_pCurl, url, remoteSize, lastModified, eTag);
                // The probe's result needs no test of its own: a failed probe leaves the size at
                // 0, which a position of 1 or more cannot equal. A local file of 5000 bytes and a
                // remote size of 5000 skip the transfer and report 200.
                if (m_nResumePos >= 1 && m_nResumePos == static_cast<int64_t>(remoteSize)) {
                    m_nCurlRet = CURLE_OK;
                    m_nResponseCode = 200;
                    run = false;
                }
            }
            if (run) {
                // Append mode keeps the bytes already there and puts new ones behind them,
                // matching the resume offset set below.
                sink.fp = std::fopen(localFile, "a+b");
                if (sink.fp == nullptr) {
                    LOGW("Open file error:%s", localFile);
                    // No request was made; this code is how a local file that cannot be opened is
                    // reported.
                    m_nCurlRet = CURLE_GOT_NOTHING;
                    run = false;
                } else {
                    std::fseek(sink.fp, 0, SEEK_END);
                    sink.handle = m_pCurl;
                    curl_easy_setopt(m_pCurl, CURLOPT_WRITEFUNCTION, downLoadPackage);
                    curl_easy_setopt(m_pCurl, CURLOPT_WRITEDATA, &sink);
                    curl_easy_setopt(m_pCurl, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(m_nResumePos));
                }
            }
        } else {
            // Both must be set again: after a file download the handle still points to that call's
            // sink, which is gone.
            curl_easy_setopt(m_pCurl, CURLOPT_WRITEFUNCTION, _WriteCallback);
            curl_easy_setopt(m_pCurl, CURLOPT_WRITEDATA, this);
            // Otherwise the offset of an earlier resumed download would carry over.
            curl_easy_setopt(m_pCurl, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(0));
        }
        if (run) {
            set_Url(url);
            m_vHeaders = headers;
            ApplyHeaders();
            // Empty post data counts as a POST only with m_bPostEmpty; without it, or with a
            // negative length, the request is a GET.
            if (postData != nullptr && (postLen >= 1 || (postLen == 0 && m_bPostEmpty))) {
                set_PostData(postData, postLen);
            } else {
                set_GET();
            }
            // Must follow set_GET, because asking libcurl for a GET switches its no-body option
            // off again.
            set_OnlyHead(onlyHead);
            m_nCurlRet = curl_easy_perform(m_pCurl);
            bool ok = checkResult(url);
            if (!ok) {
                // After a failure the caller gets a buffer of length 0, so an error page is not
                // taken for the answer.
                m_Buffer.m_nDataLen = 0;
            } else if (onlyHead) {
                // libcurl passed the headers to the write callback as well; they are replaced by
                // the text save_header collected.
                m_Buffer.m_nDataLen = 0;
                m_Buffer.AddData(m_strHeader.data(), m_strHeader.size());
            }
            // The buffer stays owned by this object and the next transfer overwrites it, so the
            // caller must neither free it nor keep it beyond that.
            if (out) *out = &m_Buffer;
        }
    }
    end();
    if (sink.fp) std::fclose(sink.fp);
    // The header list is freed and the post data belongs to the caller, so the reused handle must
    // not keep pointing to them.
    if (m_pCurl) {
        curl_easy_setopt(m_pCurl, CURLOPT_HTTPHEADER, nullptr);
        curl_easy_setopt(m_pCurl, CURLOPT_POSTFIELDS, nullptr);
        curl_easy_setopt(m_pCurl, CURLOPT_POSTFIELDSIZE, 0L);
        curl_easy_setopt(m_pCurl, CURLOPT_POST, 0L);
    }
}

void Curl::query(const char* url, __Buffer** out, const char* postData, int postLen) {
    query(url, out, postData, postLen, false, 0, 0, NoHeader, nullptr, false);
}

void Curl::downloadHeader(const char* url, __Buffer** out, int optTimeout) {
    query(url, out, nullptr, 0, true, optTimeout, 0, NoHeader, nullptr, false);
}

void Curl::downloadBigFile(const char* url, const char* localFile, int optTimeout) {
    // No buffer is asked for, as the body goes to the file. The last argument turns on the size
    // probe, so a file that is already complete is not fetched again.
    query(url, nullptr, nullptr, 0, false, optTimeout, 0, NoHeader, localFile, true);
}

void Curl::PostMultipart(const char* url, __Buffer** out, const char* userName, const char* data, int len) {
    std::vector<std::string> fields{"username", userName ? userName : ""};
    _PostMultipart(url, out, fields, "data", data, len);
}

// fields holds names and values in turn: {"username", "u1"} makes one part. data becomes a further
// part named dataName; null leaves that part out, and a length of 0 or less makes it empty.
void Curl::_PostMultipart(const char* url, __Buffer** out, std::vector<std::string>& fields, const char* dataName,
                          const char* data, int len) {
    if (fields.size() % 2 != 0) {
        LOGW("Curl::_PostMultipart transfer parameter is incorrect，formdata should be an even number，actually "
             "number is %d.",
             static_cast<int>(fields.size()));
        return;
    }
    curl_mime* form = _BeginForm(out);
    if (form != nullptr) {
        for (size_t i = 0; i + 1 < fields.size(); i += 2) {
            curl_mimepart* part = curl_mime_addpart(form);
            curl_mime_name(part, fields[i].c_str());
            // The length is passed along, so a value may contain zero bytes. libcurl copies name
            // and value into the part.
            curl_mime_data(part, fields[i + 1].data(), fields[i + 1].size());
        }
        if (data != nullptr) {
            curl_mimepart* part = curl_mime_addpart(form);
            curl_mime_name(part, dataName ? dataName : "");
            curl_mime_data(part, data, len > 0 ? static_cast<size_t>(len) : 0);
        }
        _PerformForm(url, out, form, true, CURLE_OK);
    }
    // Also runs when _BeginForm returned null; _EndForm copes with both a null form and a missing
    // handle.
    _EndForm(form);
}

void Curl::upload(const char* url, __Buffer** out, const char* userName, const char* localFilePath) {
    curl_mime* form = _BeginForm(out);
    if (form != nullptr) {
        curl_mimepart* user = curl_mime_addpart(form);
        curl_mime_name(user, "username");
        curl_mime_data(user, userName ? userName : "", CURL_ZERO_TERMINATED);
        curl_mimepart* file = curl_mime_addpart(form);
        curl_mime_name(file, "upload");
        CURLcode fileOk = curl_mime_filedata(file, localFilePath ? localFilePath : "");
        // A file that cannot be read is not sent: the upload fails as a read error.
        _PerformForm(url, out, form, false, fileOk);
    }
    _EndForm(form);
}

curl_mime* Curl::_BeginForm(__Buffer** out) {
    if (out) *out = nullptr;
    m_nResponseCode = 0;
    m_strSvIP.clear();
    m_strLocalIP.clear();
    if (!_Prepare()) return nullptr;
    begin();
    curl_mime* form = curl_mime_init(m_pCurl);
    // Tells this case apart from a missing handle, which returns null above without setting a
    // result.
    if (form == nullptr) m_nCurlRet = CURLE_OUT_OF_MEMORY;
    return form;
}

// prepared carries an error from building the form. Anything but CURLE_OK becomes the transfer's
// result without a request, and then goes through checkResult like any other failure.
void Curl::_PerformForm(const char* url, __Buffer** out, curl_mime* form, bool progress, CURLcode prepared) {
    ApplyHeaders();
    // An earlier header-only query may have left the no-body option on.
    set_OnlyHead(false);
    curl_easy_setopt(m_pCurl, CURLOPT_MIMEPOST, form);
    set_Timeout(m_nOptTimeout > 0 ? m_nOptTimeout : kDefaultOptTimeout);
    set_ConnectTimeout(kFormConnTimeout);
    set_Url(url);
    curl_easy_setopt(m_pCurl, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(0));
    set_OnData(_WriteCallback, this);
    // Has to come after set_OnlyHead, which writes the same option.
    set_EnableProg(progress);
    m_nCurlRet = prepared == CURLE_OK ? curl_easy_perform(m_pCurl) : prepared;
    if (!checkResult(url)) m_Buffer.m_nDataLen = 0;
    if (out) *out = &m_Buffer;
}

void Curl::_EndForm(curl_mime* form) {
    // Freed only now because libcurl reads the parts during the transfer. The handle still points
    // to the form, hence the reset of CURLOPT_MIMEPOST below.
    curl_mime_free(form);
    end();
    if (m_pCurl) {
        curl_easy_setopt(m_pCurl, CURLOPT_HTTPHEADER, nullptr);
        curl_easy_setopt(m_pCurl, CURLOPT_MIMEPOST, nullptr);
    }
}

// ---------------------------------------------------------------------------------------
// libcurl callbacks

size_t Curl::save_header(char* ptr, size_t size, size_t count, void* textPtr) {
    size_t n = size * count;
    // Called once for each header line; after a redirect the text holds the headers of each
    // response, one after the other.
    if (auto* text = static_cast<std::string*>(textPtr)) text->append(ptr, n);
    return n;
}

size_t Curl::_WriteCallback(char* ptr, size_t size, size_t count, void* selfPtr) {
    auto* self = static_cast<Curl*>(selfPtr);
    // Returning fewer bytes than were offered makes libcurl end the transfer with a write error;
    // the failures below use the same signal.
    if (self == nullptr) return 0;
    size_t n = size * count;
    // A body the byte buffers cannot hold fails the transfer rather than arriving cut.
    if (self->m_Buffer.m_nDataLen + n > static_cast<size_t>(JCBuffer::kMaxLength)) {
        LOGE("Curl: a response body passed %d bytes; the transfer fails", JCBuffer::kMaxLength);
        return 0;
    }
    // An exception must not travel through libcurl's C code, so a failed allocation is turned into
    // a failed transfer here.
    try {
        if (self->m_Buffer.m_nDataLen == 0) {
            // A body of announced length gets its whole block at once instead of growing
            // into it: a large body is then copied and its pages touched once, not twice.
            curl_off_t length = -1;
            curl_easy_getinfo(self->m_pCurl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            // Up to 16384 bytes the first block of _Expand is enough. The length stays at -1 when
            // the server announces none, and for a compressed body it is the compressed size; in
            // both cases AddData grows the block as needed.
            if (length > 16384 && length <= JCBuffer::kMaxLength) self->m_Buffer.reserve(static_cast<size_t>(length));
        }
        self->m_Buffer.AddData(ptr, n);
    } catch (const std::bad_alloc&) {
        LOGE("Curl: no memory for a response body of %zu bytes; the transfer fails", self->m_Buffer.m_nDataLen + n);
        return 0;
    }
    return n;
}

// Appends the body to the local file, unless the reply is not a 2xx one: an error page
// must not end up inside the downloaded file, where a later resume would build on it.
size_t Curl::downLoadPackage(char* ptr, size_t size, size_t count, void* sinkPtr) {
    auto* sink = static_cast<FileSink*>(sinkPtr);
    size_t n = size * count;
    if (sink == nullptr || sink->fp == nullptr) return 0;
    long status = 0;
    curl_easy_getinfo(sink->handle, CURLINFO_RESPONSE_CODE, &status);
    // Claims the bytes as taken so that the transfer runs to its end and checkResult sees the real
    // status instead of a write error.
    if (!isSuccessStatus(status)) return n;
    // A short write, as on a full disk, returns less than n and so fails the transfer.
    return std::fwrite(ptr, size, count, sink->fp) * size;
}

// Swallows what the probe's write callback gets, since CURLOPT_HEADER sends the headers there too.
size_t Curl::NoWrite(char*, size_t size, size_t count, void*) { return size * count; }

int Curl::_ProgressCallback(void* selfPtr, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
    // The flag is shared by the whole process, so it ends the running transfers of other objects
    // as well. A nonzero return makes libcurl stop with CURLE_ABORTED_BY_CALLBACK.
    if (JCDownloadMgr::m_bCancelTask.load()) return 1;
    auto* self = static_cast<Curl*>(selfPtr);
    if (self == nullptr) return 0;
    double now = tmGetCurms();
    int64_t received = std::max<int64_t>(dlnow, static_cast<int64_t>(self->m_Buffer.m_nDataLen));
    // The silence check starts with the first byte of the body; until then the connect and total
    // timeouts are the limits.
    if (received < 1) return 0;
    if (std::llabs(received - self->m_nLastRecv) > 1) {
        self->m_tmLastData = now;
        self->m_nLastRecv = received;
    }
    int noResponse = JCDownloadMgr::s_nNoResponseTimeout.load();
    if (noResponse >= 1 && now - self->m_tmLastData > noResponse) {
        LOGE("no received data over %d second,retry", noResponse);
        self->m_bNoResponse = true;
        return 1;
    }
    if (dltotal < 1 || dlnow < 1 || self->m_pProgressFunc == nullptr) return 0;
    // Whole milliseconds since the start, at least one, so the first tick never divides by 0.
    double ms = std::max(1.0, std::floor(now - self->m_tmStart));
    // Bytes per millisecond divided by 1.024 is KiB per second: 2048 bytes in 1000 ms give 2.
    float speed = static_cast<float>(static_cast<double>(dlnow) / 1.024 / ms);
    // libcurl counts just the part being fetched. With 1000 bytes already on disk, 200 of 500
    // received is reported as 1200 of 1500.
    auto total = static_cast<unsigned int>(self->m_nResumePos + dltotal);
    auto got = static_cast<unsigned int>(self->m_nResumePos + dlnow);
    // The caller's function can stop the transfer too, by returning a nonzero value.
    return self->m_pProgressFunc(total, got, speed, self->m_pProgressUserData);
}

// ---------------------------------------------------------------------------------------
// Files and header text

int64_t Curl::GetLocalFileLenth(const char* path) {
    // Every failure gives 0, which query takes as nothing to resume.
    if (path == nullptr) return 0;
    FILE* fp = std::fopen(path, "rb");
    if (fp == nullptr) return 0;
    int64_t len = 0;
    if (fseeko(fp, 0, SEEK_END) == 0) len = ftello(fp);
    std::fclose(fp);
    return len < 0 ? 0 : len;
}

std::string Curl::getHeadInfo(const std::string& headerText, const char* name) {
    if (name == nullptr || *name == '\0') return std::string();
    size_t pos = headerText.find(name);
    // A match at position 0 is refused, since the text begins with the status line.
    if (pos == std::string::npos || pos == 0) return std::string();
    size_t start = pos + std::strlen(name);
    size_t end = headerText.find("\r\n", start);
    if (end == std::string::npos) return std::string();
    // Whatever follows the name is kept, including the space: "ETag: x" looked up with "ETag:"
    // gives " x".
    return headerText.substr(start, end - start);
}

bool Curl::getRemoteFileInfo(CURL* handle, const char* url, unsigned& size, std::string& lastModified,
                             std::string& eTag) {
    // Cleared first, so after a failure the caller sees a size of 0 and empty strings rather than
    // old values.
    size = 0;
    lastModified.clear();
    eTag.clear();
    if (handle == nullptr) return false;
    std::string header;
    std::string target = JCDownloadMgr::s_bEncodeURI.load() ? encodeURI(url) : std::string(url ? url : "");
    curl_easy_setopt(handle, CURLOPT_URL, target.c_str());
    curl_easy_setopt(handle, CURLOPT_HEADER, 1L);
    curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &header);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, save_header);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, NoWrite);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, nullptr);
    applyTransportOptions(handle);
    bool ran = curl_easy_perform(handle) == CURLE_OK;
    if (ran) {
        curl_off_t length = -1;
        if (curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK) {
            LOGW("curl_easy_getinfo failed!\n");
        } else if (length > 0) {
            size = static_cast<unsigned>(length);
        }
        long fileTime = -1;
        curl_easy_getinfo(handle, CURLINFO_FILETIME, &fileTime);
        // The header text is used just when libcurl reports no file time; otherwise lastModified
        // stays empty.
        if (fileTime < 1) lastModified = getHeadInfo(header, "Last-Modified:");
        eTag = getHeadInfo(header, "ETag:");
    }
    // The handle goes on to fetch the body, so the header-only mode must end here, and the pointer
    // to the local string must not outlive it.
    curl_easy_setopt(handle, CURLOPT_HEADER, 0L);
    curl_easy_setopt(handle, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, nullptr);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, nullptr);
    return ran;
}

std::string Curl::encodeURI(const char* s) {
    std::string out;
    if (s == nullptr) return out;
    static const char kHex[] = "0123456789ABCDEF";
    bool afterQuery = false;
    for (const char* p = s; *p; ++p) {
        // Unsigned, so bytes above 127 shift to a valid index into kHex; each byte of a UTF-8
        // character gets its own escape.
        auto c = static_cast<unsigned char>(*p);
        // '%' is kept so that text already escaped is not escaped twice, while '#' is not in the
        // list and becomes %23. Quotes, '^' and '|' depend on the side of the first '?': "a'b
        // c?d='e'" becomes "a'b%20c?d=%27e%27".
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    (c != 0 && std::strchr("!$&*+,-./:;=?@_~%()[]", c) != nullptr) || (c == '\'' && !afterQuery) ||
                    ((c == '^' || c == '|') && afterQuery);
        if (keep) {
            out.push_back(static_cast<char>(c));
            if (c == '?') afterQuery = true;
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

}  // namespace omsa
