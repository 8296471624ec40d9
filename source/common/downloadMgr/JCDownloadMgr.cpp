/*
 * Runs HTTP requests and plain functions on a pool of worker threads and rewrites URLs from
 * configurable rules. A request becomes a task that holds its callbacks and goes to the queue of
 * one thread, which runs it with a Curl object of its own. Cookie and proxy settings travel the
 * same way, one task per thread, so another thread never touches a handle. The rewriting and
 * unmasking rules sit behind m_kSettingsLock and are copied out before use. The threads must have
 * been started with init before a request can be carried out, and m_bCancelTask makes running
 * transfers abort through _OnProgress.
 */
#include "common/downloadMgr/JCDownloadMgr.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "common/downloadMgr/_QueryDownload.h"
#include "common/downloadMgr/_QueryTasks.h"
#include "common/util/JCCommonMethod.h"
#include "common/util/Log.h"

namespace omsa {

// Read by _OnProgress on the worker threads: once it is null, any transfer that still reports
// progress is aborted.
std::atomic<JCDownloadMgr*> gDownloadMgr{nullptr};

namespace {

// Upper limit of the wait in stopCurTask, in milliseconds.
constexpr int kStopWaitMs = 3000;

// The zero lets the transfer go on; a non-zero result would abort it.
int defProgressFunc(unsigned int, unsigned int, float) { return 0; }
void defCompleteFunc(JCBuffer&, const std::string&, const std::string&, int, int, const std::string&) {}

// Changes only A to Z, whatever the locale. Storing and looking up an unmask rule both use it, so
// their map keys agree.
void lowerAscii(std::string& s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Singleton and threads

JCDownloadMgr* JCDownloadMgr::getInstance() {
    JCDownloadMgr* mgr = gDownloadMgr.load();
    if (mgr == nullptr) {
        mgr = new JCDownloadMgr();
        gDownloadMgr.store(mgr);
    }
    return mgr;
}

void JCDownloadMgr::delInstance() {
    JCDownloadMgr* mgr = gDownloadMgr.load();
    if (mgr == nullptr) return;
    // The destructor joins the workers, so the global pointer is cleared only when none of them
    // can still read it.
    delete mgr;
    gDownloadMgr.store(nullptr);
}

JCDownloadMgr::~JCDownloadMgr() {
    // Empties the queues first, so that the markers stopCurTask sends have less work ahead of
    // them.
    clearAllAsyncTask();
    // A flag that is still up means no download or post has come since it was raised, so there is
    // no need to wait again.
    if (!m_bCancelTask.load()) stopCurTask();
    // The stop flag goes up only after the wait: a thread that sees it leaves its loop
    // without reaching the marker it was sent, and the wait would run its full time.
    _l_ServerStop = true;
    // Joins every thread before the settings they read go away with the members.
    m_Pool.stop();
}

void JCDownloadMgr::init(int n) {
    // The threads there were leave their loops once woken; the new ones find the flag clear.
    _l_ServerStop = true;
    // Has to finish before the flag is cleared; an old thread that found it clear again would go
    // back into its loop.
    m_Pool.stop();
    _l_ServerStop = false;
    m_Pool.setName("download thread");
    m_Pool.init(n, [this] { __WorkThread(); });
}

// Body of each pool thread. The stop flag is tested only between tasks, so a task that is being
// retried is finished first.
void JCDownloadMgr::__WorkThread() {
    auto* self = static_cast<JCDataThread<_QueryPtr>*>(JCDataThreadBase::getCurThread());
    // The transfer handle comes with the thread's first task that uses one: a run that
    // downloads nothing never loads libcurl, and loading it as the threads start would
    // hold the dynamic loader's lock while the main thread starts its other threads.
    std::unique_ptr<Curl> curl;
    // One attempt per thread: if Init fails, curl stays null and every later task on this thread
    // is run with a null handle.
    bool handleTried = false;
    while (!_l_ServerStop.load()) {
        _QueryPtr task;
        // A wake-up that brings no task just leads back to the test of the stop flag.
        if (self->WaitData(&task) && task) {
            if (!handleTried && task->needsHandle()) {
                handleTried = true;
                curl = std::make_unique<Curl>();
                if (!curl->Init()) {
                    std::printf("Curl init failed, tasks of this thread fail with CURLE_FAILED_INIT\n");
                    std::fflush(stdout);
                    curl.reset();
                }
            }
            // A false result means the task wants another go. It is repeated here rather than
            // queued again, so it holds up the other tasks of this thread meanwhile.
            while (!task->run(curl.get())) {
                LOGI("processQuery 再次尝试");
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
    }
    if (curl) curl->Release();
}

// Thread 0 is kept for priority 1; the rest take turns on threads 1 to n-1. With 4 threads, turn 5
// gives 1 + 5 % 3 = 3 and turn 6 gives 1. The case n == 1 must be settled before the modulo, which
// would otherwise divide by zero.
int JCDownloadMgr::chooseThread(int priority, std::atomic<unsigned>& turn) {
    int n = m_Pool.getThreadNum();
    unsigned t = turn.fetch_add(1);
    if (priority == 1 || n == 1) return 0;
    if (n < 1) return -1;
    return 1 + static_cast<int>(t % static_cast<unsigned>(n - 1));
}

// ---------------------------------------------------------------------------------------
// Requests

void JCDownloadMgr::download(const char* url) {
    // Timeouts of 0 select the manager's defaults in the full overload.
    download(url, 0, defProgressFunc, defCompleteFunc, nullptr, 0, false, 0, 0, Curl::NoHeader, nullptr, false);
}

void JCDownloadMgr::download(const char* url, int priority, ProgressFunc progress, CompleteFunc complete,
                             int optTimeout) {
    download(url, priority, std::move(progress), std::move(complete), nullptr, 0, false, optTimeout, 0,
             Curl::NoHeader, nullptr, false);
}

void JCDownloadMgr::download(const char* url, int priority, ProgressFunc progress, CompleteFunc complete,
                             int optTimeout, int connTimeout) {
    download(url, priority, std::move(progress), std::move(complete), nullptr, 0, false, optTimeout, connTimeout,
             Curl::NoHeader, nullptr, false);
}

void JCDownloadMgr::download(const char* url, int priority, ProgressFunc progress, CompleteFunc complete,
                             int optTimeout, const std::vector<std::string>& headers) {
    download(url, priority, std::move(progress), std::move(complete), nullptr, 0, false, optTimeout, 0, headers,
             nullptr, false);
}

// The other overloads, downloadBigFile and getHeader all end here. The callbacks move into the
// task, and progress is reported from a worker thread. The unnamed last parameter has no effect.
void JCDownloadMgr::download(const char* url, int priority, ProgressFunc progress, CompleteFunc complete,
                             const char* postData, int postLen, bool onlyHeader, int optTimeout, int connTimeout,
                             std::vector<std::string> headers, const char* localFile, bool) {
    // Lifts the cancellation left by stopCurTask; with the flag still up, _OnProgress would abort
    // the new transfer at its first report.
    m_bCancelTask = false;
    // A request that cannot be queued still ends in its completion, here on the calling
    // thread, so that no requester waits for good.
    auto refuse = [&complete](int code) {
        // The lambda refers to complete itself, so refuse is of use only until complete is moved
        // into the task.
        if (!complete) return;
        JCBuffer none;
        static const std::string kEmpty;
        complete(none, kEmpty, kEmpty, code, 0, kEmpty);
    };
    if (url == nullptr) {
        refuse(CURLE_URL_MALFORMAT);
        return;
    }
    if (*url == '\0') {
        LOGE("Error! downloadMgr::download url len=0");
        refuse(CURLE_URL_MALFORMAT);
        return;
    }
    // Also rules out the -1 that chooseThread returns for a pool without threads.
    if (m_Pool.getThreadNum() < 1) {
        refuse(CURLE_FAILED_INIT);
        return;
    }
    auto task = std::make_unique<_QueryDownload>(*this, url);
    task->m_funcComplete = std::move(complete);
    task->m_funcProgress = std::move(progress);
    // Zero and negative values both mean the shared default.
    task->m_nOptTimeout = optTimeout > 0 ? optTimeout : s_nOptTimeout.load();
    task->m_nConnTimeout = connTimeout > 0 ? connTimeout : s_nConnTimeout.load();
    task->m_vHeaders = std::move(headers);
    task->m_bOnlyHeader = onlyHeader;
    if (postData != nullptr) task->setPostData(postData, postLen);
    if (localFile != nullptr) task->m_strLocalFile = localFile;
    m_Pool.sendToThread(std::move(task), chooseThread(priority, m_nDownloadTurn));
}

// Naming a local file is all that sets this apart from a plain download. The unnamed int is
// ignored and the priority is 0.
void JCDownloadMgr::downloadBigFile(const char* url, const char* localFile, ProgressFunc progress,
                                    CompleteFunc complete, int, int optTimeout) {
    download(url, 0, std::move(progress), std::move(complete), nullptr, 0, false, optTimeout, 0, Curl::NoHeader,
             localFile, false);
}

// Asks for the header only. The unnamed int is ignored here too.
void JCDownloadMgr::getHeader(const char* url, CompleteFunc complete, int, int optTimeout) {
    download(url, 0, defProgressFunc, std::move(complete), nullptr, 0, true, optTimeout, 0, Curl::NoHeader, nullptr,
             false);
}

void JCDownloadMgr::postData(const char* url, const char* data, int len, CompleteFunc complete) {
    postData(url, data, len, std::move(complete), Curl::NoHeader);
}

// Skips chooseThread and goes to thread 0, so these posts run one after another, never side by
// side. No timeouts are set, so the task keeps its initial ones.
void JCDownloadMgr::postData(const char* url, const char* data, int len, CompleteFunc complete,
                             const std::vector<std::string>& headers) {
    m_bCancelTask = false;
    auto task = std::make_unique<_QueryDownload>(*this, url);
    task->setPostData(data, len);
    task->m_funcComplete = std::move(complete);
    task->m_vHeaders = headers;
    m_Pool.sendToThread(std::move(task), 0);
}

void JCDownloadMgr::postEmpty(const char* url, CompleteFunc complete, const std::vector<std::string>& headers) {
    m_bCancelTask = false;
    auto task = std::make_unique<_QueryDownload>(*this, url);
    task->setPostData("", 0);
    // Without this flag a body of length 0 would go out as a GET.
    task->m_bPostEmpty = true;
    task->m_funcComplete = std::move(complete);
    task->m_vHeaders = headers;
    m_Pool.sendToThread(std::move(task), 0);
}

void JCDownloadMgr::postToDownloadThread(ThreadFunc fn, int priority) {
    auto task = std::make_unique<_QueryFunction>(std::move(fn));
    // Functions have a turn counter of their own, so they do not shift the rotation of the
    // downloads.
    m_Pool.sendToThread(std::move(task), chooseThread(priority, m_nFuncTurn));
}

// ---------------------------------------------------------------------------------------
// Settings

void JCDownloadMgr::setCookieFile(const char* path) {
    if (path == nullptr) return;
    {
        std::lock_guard<std::mutex> lock(m_kSettingsLock);
        m_strCookieFile = path;
    }
    int n = m_Pool.getThreadNum();
    // Each handle belongs to its thread, so the change takes effect when that thread reaches the
    // task, not when this call returns.
    for (int i = 0; i < n; ++i) m_Pool.sendToThread(std::make_unique<_QuerySetCookieFile>(path), i);
}

void JCDownloadMgr::setProxyString(const char* proxy) {
    int n = m_Pool.getThreadNum();
    for (int i = 0; i < n; ++i) m_Pool.sendToThread(std::make_unique<_QuerySetProxy>(proxy), i);
}

// Makes a path begin and end with '/': "res" and "\res\" both become "/res/". Backslashes inside
// the path stay, and an empty string is left alone.
void _addsplitchar(std::string& s) {
    if (s.empty()) return;
    if (s.front() == '\\') {
        s.front() = '/';
    } else if (s.front() != '/') {
        s.insert(s.begin(), '/');
    }
    if (s.back() == '\\') {
        s.back() = '/';
    } else if (s.back() != '/') {
        s.push_back('/');
    }
}

// The added slashes make the pattern match whole path segments: "old" is stored as "/old/" and
// does not match "/older/". With an empty replacement, "/a/old/x" becomes "/a/x". An empty pattern
// switches the replacement off.
void JCDownloadMgr::setFinalReplacePath(const char* from, const char* to) {
    std::string pattern = from ? from : "";
    std::string replacement = to ? to : "";
    if (!pattern.empty()) {
        _addsplitchar(pattern);
        // An empty replacement becomes "/", so the path keeps its separator.
        if (replacement.empty()) replacement.append("/");
        _addsplitchar(replacement);
    }
    {
        // Both strings change under one lock, so getFinalUrl never pairs a new pattern with an old
        // replacement.
        std::lock_guard<std::mutex> lock(m_kSettingsLock);
        m_strFinalReplaceFrom = pattern;
        m_strFinalReplaceTo = replacement;
    }
    LOGI("setFinalReplacePath:%s,%s", pattern.c_str(), replacement.c_str());
}

// Mode 0 appends nothing, 1 a random number and 2 the given text. Any other mode counts as 1.
void JCDownloadMgr::setDownloadTail(int mode, const char* text) {
    if (mode < 0 || mode > 2) mode = 1;
    // Keeps a null pointer away from the string assignment below.
    if (mode == 2 && text == nullptr) mode = 1;
    std::lock_guard<std::mutex> lock(m_kSettingsLock);
    m_nTailMode = mode;
    if (mode == 2) m_strTail = text;
}

void JCDownloadMgr::setDownloadReplaceExt(const char* from, const char* to) {
    if (from == nullptr || to == nullptr) return;
    std::lock_guard<std::mutex> lock(m_kSettingsLock);
    // The vector holds pairs, from at even places and to right after it. The first rule for an
    // extension wins; changing it takes a reset first.
    for (size_t i = 0; i + 1 < m_vReplaceExt.size(); i += 2) {
        if (m_vReplaceExt[i] == from) return;
    }
    m_vReplaceExt.emplace_back(from);
    m_vReplaceExt.emplace_back(to);
}

void JCDownloadMgr::resetDownloadReplaceExt() {
    std::lock_guard<std::mutex> lock(m_kSettingsLock);
    m_vReplaceExt.clear();
}

// The unmask rules are not part of the rewriting and stay in force.
void JCDownloadMgr::clearUrlRewriting() {
    std::lock_guard<std::mutex> lock(m_kSettingsLock);
    m_nTailMode = 0;
    m_strTail.clear();
    m_strFinalReplaceFrom.clear();
    m_strFinalReplaceTo.clear();
    m_vReplaceExt.clear();
}

void JCDownloadMgr::setDownloadUnmask(const char* ext, unsigned char key, int len) {
    if (ext == nullptr) return;
    std::string name = ext;
    lowerAscii(name);
    std::lock_guard<std::mutex> lock(m_kSettingsLock);
    // XOR with 0 would change nothing, so a key of 0 serves to remove the rule.
    if (key == 0) {
        m_mapUnmask.erase(name);
    } else {
        m_mapUnmask[name] = maskinfo{key, len};
    }
}

void JCDownloadMgr::resetDownloadUnmask() {
    std::lock_guard<std::mutex> lock(m_kSettingsLock);
    m_mapUnmask.clear();
}

void JCDownloadMgr::setDownloadTryNum(unsigned short a, unsigned short b) {
    m_nTryNum = a;
    m_nTryNum2 = b;
}

// ---------------------------------------------------------------------------------------
// Control

void JCDownloadMgr::stopCurTask() {
    // Running transfers abort at their next progress report. The flag stays up until a new
    // download or post clears it.
    m_bCancelTask = true;
    // Shared with the markers, because one that is still queued when the wait times out needs the
    // counter after this function has returned.
    auto counter = std::make_shared<_WaitCounter>();
    int n = m_Pool.getThreadNum();
    for (int i = 0; i < n; ++i) {
        // Counted before sending: a quick thread could otherwise finish its marker before it was
        // counted.
        counter->add(1);
        // A marker that was not queued will never report back, so its count is taken off, or the
        // wait would run its full time.
        if (!m_Pool.sendToThread(std::make_unique<_QueryWaitEmpty>(counter), i)) counter->add(-1);
    }
    int pending = counter->waitForZero(kStopWaitMs);
    LOGI("stopCurTask end stopnum=%d", pending);
}

void JCDownloadMgr::clearAllAsyncTask() {
    int n = m_Pool.getThreadNum();
    for (int i = 0; i < n; ++i) {
        // The task's own cancel decides whether it leaves the queue. The task a thread is already
        // running is not reached.
        m_Pool.ClearDataOfThread(i, [](const _QueryPtr& task) { return task && task->cancel(); });
    }
}

// ---------------------------------------------------------------------------------------
// URL rewriting and unmasking, on the download threads

std::string JCDownloadMgr::getFinalUrl(const char* url) {
    std::string text = url ? url : "";
    // One consistent copy of the settings for this transfer.
    std::string pattern, replacement, tail;
    std::vector<std::string> replaceExt;
    int tailMode;
    {
        std::lock_guard<std::mutex> lock(m_kSettingsLock);
        pattern = m_strFinalReplaceFrom;
        replacement = m_strFinalReplaceTo;
        replaceExt = m_vReplaceExt;
        tailMode = m_nTailMode;
        tail = m_strTail;
    }
    // Everything from the first '?' is set aside, so the rules below cannot change it. With
    // "/old/" to "/new/", png to webp and the tail "v=3", "cdn/old/a.png?x=1" becomes
    // "cdn/new/a.webp?x=1&v=3".
    size_t q = text.find('?');
    bool hasQuery = q != std::string::npos;
    std::string result;
    if (replaceExt.empty() && pattern.empty()) {
        result = text;
    } else {
        std::string base = hasQuery ? text.substr(0, q) : text;
        std::string query = hasQuery ? text.substr(q) : std::string();
        std::string stem = base;
        std::string ext;
        bool hasExt = false;
        if (base.size() >= 2) {
            size_t last = base.size() - 1;
            size_t candidate = std::string::npos;
            // Walks back to the last separator and keeps the leftmost dot it meets, so "a.tar.gz"
            // has the extension "tar.gz" and a rule must name it in full. Stopping at 1 keeps the
            // unsigned index from wrapping.
            for (size_t i = last; i >= 1; --i) {
                char c = base[i];
                if (c == '/' || c == ':' || c == '\\') break;
                if (c == '.') candidate = i;
            }
            // A dot at the very end starts no extension; it stays in the stem.
            if (candidate != std::string::npos && candidate != last) {
                stem = base.substr(0, candidate);
                ext = base.substr(candidate + 1);
                hasExt = true;
            }
        }
        if (hasExt) {
            for (size_t i = 0; i + 1 < replaceExt.size(); i += 2) {
                if (replaceExt[i] == ext) {
                    ext = replaceExt[i + 1];
                    // Only one rule applies: with a to b and b to c, the extension a ends up as b.
                    break;
                }
            }
        }
        // A usable pattern has at least one character between its slashes. Only the first match is
        // replaced, and since the pattern ends in '/', the file name is never touched.
        if (pattern.size() >= 3) {
            size_t at = stem.find(pattern);
            if (at != std::string::npos) stem.replace(at, pattern.size(), replacement);
        }
        result = stem;
        if (hasExt) result += "." + ext;
        result += query;
    }
    // The tail joins an existing query with '&' or starts one with '?'.
    char separator = hasQuery ? '&' : '?';
    if (tailMode == 2) {
        result += separator;
        result += tail;
    } else if (tailMode == 1) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%crnd=%d", separator, std::rand());
        result += buf;
    }
    return result;
}

// Returns a copy, which stays valid after the lock is released. An extension without a rule gets a
// default maskinfo.
JCDownloadMgr::maskinfo JCDownloadMgr::getMaskInfo(const char* ext) {
    if (ext == nullptr) return maskinfo{};
    std::string name = ext;
    lowerAscii(name);
    std::lock_guard<std::mutex> lock(m_kSettingsLock);
    auto it = m_mapUnmask.find(name);
    return it == m_mapUnmask.end() ? maskinfo{} : it->second;
}

// XORs the leading bytes in place, at most info.len of them: a limit of 4 on 10 bytes changes the
// first 4. Key 0x0F turns 0x41 into 0x4E, and a second pass turns it back.
void JCDownloadMgr::maskBuffer(const maskinfo& info, char* data, int len) {
    if (data == nullptr || info.len <= 0) return;
    int n = len < info.len ? len : info.len;
    auto key = static_cast<unsigned char>(info.key & 0xFF);
    for (int i = 0; i < n; ++i) data[i] = static_cast<char>(static_cast<unsigned char>(data[i]) ^ key);
}

bool JCDownloadMgr::postDownload(const char* finalUrl, char* data, int len) {
    if (finalUrl == nullptr) return true;
    // The rule is looked up by the extension of the URL passed in, so after an extension
    // replacement it has to name the new extension.
    std::string ext = getLowercaseExtOfUrl(finalUrl);
    maskinfo info = getMaskInfo(ext.c_str());
    if ((info.key & 0xFF) != 0) maskBuffer(info, data, len);
    return true;
}

// Matches Curl::ProgressFunc, so a non-zero result aborts the transfer. The user pointer is cast
// unchecked and must be a _QueryDownload or null.
int _OnProgress(unsigned int total, unsigned int received, float speed, void* task) {
    // Comes before the task is used, so a cancelled transfer stops without another call to the
    // requester's function.
    if (gDownloadMgr.load() == nullptr || JCDownloadMgr::m_bCancelTask.load()) return 1;
    auto* query = static_cast<_QueryDownload*>(task);
    if (query == nullptr || !query->m_funcProgress) return 0;
    return query->m_funcProgress(total, received, speed);
}

}  // namespace omsa
