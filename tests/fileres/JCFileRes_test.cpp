#include "common/JCFileRes.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <latch>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <httplib.h>

#include "common/JCFileResManager.h"
#include "common/JCThreadCmdMgr.h"
#include "common/JCWorkerThread.h"
#include "common/downloadMgr/JCDownloadMgr.h"
#include "common/fileSystem/JCServerFileCache.h"
#include "common/util/JCEncrypt.h"
#include "servers/LoopbackServer.h"
#include "support/GiveUp.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

using omsa::JCCachedFileSys;
using omsa::JCDownloadMgr;
using omsa::JCFileRes;
using omsa::JCFileResManager;
using omsa::JCResStateDispatcher;
using omsa::JCServerFileCache;
using omsa::JCThreadCmdMgr;
using omsa_test::TempDir;

constexpr auto kWait = omsa_test::kGiveUp;

// The game's web server: files by path, a count of requests per path and the queries
// they carried.
class GameServer {
public:
    GameServer() {
        m_kServer.http().Get(R"(/game/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string path = "/" + req.matches[1].str();
            Reply reply;
            {
                std::lock_guard<std::mutex> lock(m_kLock);
                ++m_mapCount[path];
                m_mapQuery[path] = queryOf(req);
                auto it = m_mapFiles.find(path);
                if (it != m_mapFiles.end()) reply = it->second;
            }
            if (reply.hold) m_kServer.waitForRelease(kWait);
            res.status = reply.status;
            res.set_content(reply.body, "application/octet-stream");
        });
        m_kServer.start();
    }
    void put(const std::string& path, const std::string& body, int status = 200, bool hold = false) {
        std::lock_guard<std::mutex> lock(m_kLock);
        m_mapFiles[path] = Reply{status, body, hold};
    }
    int count(const std::string& path) {
        std::lock_guard<std::mutex> lock(m_kLock);
        return m_mapCount[path];
    }
    std::string query(const std::string& path) {
        std::lock_guard<std::mutex> lock(m_kLock);
        return m_mapQuery[path];
    }
    std::string appUrl() const { return m_kServer.url("/game/"); }
    void release() { m_kServer.release(); }

private:
    struct Reply {
        int status = 404;
        std::string body;
        bool hold = false;
    };
    static std::string queryOf(const httplib::Request& req) {
        std::string q;
        for (const auto& [k, v] : req.params) q += (q.empty() ? "" : "&") + k + (v.empty() ? "" : "=" + v);
        return q;
    }
    std::mutex m_kLock;
    std::map<std::string, Reply> m_mapFiles;
    std::map<std::string, int> m_mapCount;
    std::map<std::string, std::string> m_mapQuery;
    omsa_test::LoopbackServer m_kServer;
};

struct Result {
    bool ready = false;
    std::string bytes;
    int code = -1;
    int http = -1;
    bool onScriptThread = false;
};

// A file-resource manager with a server file cache, the download manager and a script
// thread that receives the deliveries, as the engine sets them up.
class FileRes : public testing::Test {
protected:
    void SetUp() override {
        JCDownloadMgr::getInstance()->init(2);
        script.setThreadName("JavaScript Main");
        script.start();
        cmd.regThread(JCThreadCmdMgr::SLOT_JS, &script);
        manager = std::make_unique<JCFileResManager>(JCDownloadMgr::getInstance());
        manager->m_pThreadCmdMgr = &cmd;
        cache.setCachePath((tmp / "appCache").c_str());
        cache.switchToApp(server.appUrl().c_str());
        // Not owned: the cache lives as long as the test.
        manager->setFileCache(std::shared_ptr<omsa::JCServerFileCache>(std::shared_ptr<void>(), &cache));
    }
    void TearDown() override {
        server.release();
        JCDownloadMgr::getInstance()->stopCurTask();
        JCDownloadMgr::delInstance();
        onScript([this] { manager.reset(); });
        cmd.stop();
        script.stop();
        JCFileRes::s_strExtVersion.clear();
    }

    // Runs fn on the script thread and waits for it.
    void onScript(const std::function<void()>& fn) {
        std::promise<void> done;
        script.post([&] {
            fn();
            done.set_value();
        });
        ASSERT_EQ(done.get_future().wait_for(kWait), std::future_status::ready);
    }

    // Asks for a URL on the script thread, as a script object does, and waits for the
    // outcome.
    Result load(const std::string& url, JCFileRes** out = nullptr) {
        std::future<Result> future = request(url, out);
        if (future.wait_for(kWait) != std::future_status::ready) {
            ADD_FAILURE() << "no outcome for " << url;
            return {};
        }
        return future.get();
    }

    // The same without waiting for the outcome.
    std::future<Result> request(const std::string& url, JCFileRes** out = nullptr) {
        auto promise = std::make_shared<std::promise<Result>>();
        std::future<Result> future = promise->get_future();
        onScript([&] {
            JCFileRes* res = manager->getRes(url);
            if (out) *out = res;
            res->setOnReadyCB([promise, this](JCResStateDispatcher* d) {
                auto* r = static_cast<JCFileRes*>(d);
                Result result;
                result.ready = true;
                result.bytes.assign(r->m_spData.get(), r->m_nLen);
                result.onScriptThread = omsa::JCWorkerThread::getCurThread() == &script;
                promise->set_value(result);
            });
            res->setOnErrorCB([promise, this](JCResStateDispatcher* d, int code) {
                Result result;
                result.code = code;
                result.http = static_cast<JCFileRes*>(d)->m_nHttpCode;
                result.onScriptThread = omsa::JCWorkerThread::getCurThread() == &script;
                promise->set_value(result);
            });
        });
        return future;
    }

    std::string url(const std::string& path) { return server.appUrl() + path.substr(1); }
    uint32_t idOf(const std::string& path) { return JCCachedFileSys::hashRaw(path.c_str()); }
    std::string cacheFile(uint32_t id) {
        std::string sub;
        return cache.getCachedFileSys().fileToPath(id, sub, false);
    }
    void setTable(const std::string& path, uint32_t sum) {
        char line[64];
        std::snprintf(line, sizeof line, "%x %x\n", idOf(path), sum);
        cache.setFileTables(line);
    }

    TempDir tmp;
    GameServer server;
    omsa::JCWorkerThread script;
    omsa::JCThreadCmdMgr cmd;
    JCServerFileCache cache{tmp / "assets"};
    std::unique_ptr<JCFileResManager> manager;
};

uint32_t chk(const std::string& s) { return JCCachedFileSys::getChkSum(s.data(), static_cast<int>(s.size())); }

TEST_F(FileRes, CachedUrlIsLoadedOnceFromTheServer) {
    const std::string png = "\x89PNG\r\n\x1a\n image bytes";
    server.put("/img/a.png", png);
    Result first = load(url("/img/a.png"));
    ASSERT_TRUE(first.ready);
    EXPECT_EQ(first.bytes, png);
    EXPECT_TRUE(first.onScriptThread);
    EXPECT_EQ(server.count("/img/a.png"), 1);
    // Delivered and dropped; asking again loads from the cache and sends nothing.
    JCFileRes* res = nullptr;
    Result second = load(url("/img/a.png"), &res);
    ASSERT_TRUE(second.ready);
    EXPECT_EQ(second.bytes, png);
    EXPECT_EQ(server.count("/img/a.png"), 1);
    onScript([&] {  // once the delivery has finished
        EXPECT_EQ(res->m_nLoadStage, 2);
        EXPECT_EQ(res->getState(), JCResStateDispatcher::STATE_FREED);
        EXPECT_EQ(res->m_nLen, 0);
    });
}

TEST_F(FileRes, OneResourcePerUrlText) {
    server.put("/a.txt", "a");
    JCFileRes *one = nullptr, *two = nullptr, *other = nullptr;
    onScript([&] {
        one = manager->getRes(url("/a.txt"));
        two = manager->getRes(url("/a.txt"));
        other = manager->getRes(url("/./a.txt"));
    });
    EXPECT_EQ(one, two);
    EXPECT_NE(one, other);
    EXPECT_EQ(one->m_strUrl, other->m_strUrl);  // spelled differently, normalised alike
    EXPECT_TRUE(load(url("/a.txt")).ready);
    EXPECT_TRUE(manager->delRes(url("/a.txt")));
    EXPECT_FALSE(manager->delRes(url("/a.txt")));
    onScript([&] { delete one; });
}

TEST_F(FileRes, VersionQueryCachesPerVersion) {
    JCFileRes::s_strExtVersion = "ver=";
    server.put("/data.bin", "version one");
    JCFileRes* res = nullptr;
    ASSERT_TRUE(load(url("/data.bin?ver=1"), &res).ready);
    EXPECT_TRUE(res->m_bVerMode);
    EXPECT_EQ(res->m_nVerChksum, JCCachedFileSys::hashRaw("1"));
    EXPECT_EQ(res->m_nFileID, idOf("/data.bin"));
    EXPECT_EQ(server.count("/data.bin"), 1);
    // The same version comes from the cache.
    EXPECT_EQ(load(url("/data.bin?ver=1")).bytes, "version one");
    EXPECT_EQ(server.count("/data.bin"), 1);
    // A changed version sends one request, and is then cached too.
    server.put("/data.bin", "version two");
    EXPECT_EQ(load(url("/data.bin?ver=2")).bytes, "version two");
    EXPECT_EQ(server.count("/data.bin"), 2);
    EXPECT_EQ(load(url("/data.bin?ver=2")).bytes, "version two");
    EXPECT_EQ(server.count("/data.bin"), 2);
}

TEST_F(FileRes, QueriesThatAreNoVersionLoadWithoutChecksum) {
    JCFileRes::s_strExtVersion = "ver=";
    server.put("/q.txt", "q");
    for (const char* query : {"?ver=abc&x=1", "?v=1"}) {
        JCFileRes* res = nullptr;
        ASSERT_TRUE(load(url(std::string("/q.txt") + query), &res).ready) << query;
        EXPECT_FALSE(res->m_bVerMode) << query;
        EXPECT_EQ(res->m_nFileID, idOf(std::string("/q.txt") + query)) << query;
    }
}

TEST_F(FileRes, TableChecksumIsSentAndVerified) {
    const std::string body = "checked body";
    server.put("/t.bin", body);
    setTable("/t.bin", chk(body));
    ASSERT_EQ(load(url("/t.bin")).bytes, body);
    char sum[16];
    std::snprintf(sum, sizeof sum, "%x", chk(body));
    EXPECT_EQ(server.query("/t.bin"), sum);  // the checksum suffix
    EXPECT_EQ(load(url("/t.bin")).bytes, body);
    EXPECT_EQ(server.count("/t.bin"), 1);
}

TEST_F(FileRes, MismatchedDownloadIsDeliveredAndLoadedAgainNextTime) {
    server.put("/m.bin", "what the server has");
    setTable("/m.bin", chk("what the table expects"));
    EXPECT_EQ(load(url("/m.bin")).bytes, "what the server has");
    // Stored as unverified: the next load misses and downloads again.
    const std::string file = omsa_test::readFile(cacheFile(idOf("/m.bin")));
    ASSERT_GE(file.size(), 8u);
    EXPECT_EQ(static_cast<unsigned char>(file[7]) & 0x10, 0x10);
    EXPECT_EQ(load(url("/m.bin")).bytes, "what the server has");
    EXPECT_EQ(server.count("/m.bin"), 2);
}

TEST_F(FileRes, UnverifiedDownloadsAreStoredOnlyForImagesAndCachedExtensions) {
    struct {
        const char* path;
        std::string body;
        bool stored;
    } cases[] = {
        {"/plain.txt", "text", false},
        {"/sound.ogg", "OggS....", true},
        {"/noext_png", "\x89PNG and more", true},
        {"/noext_jpg", "\xFF\xD8\xFF\xE0 jpeg", true},
        {"/short_gif", "GIF8", false},  // fewer than 5 bytes is no image
    };
    for (const auto& c : cases) {
        server.put(c.path, c.body);
        ASSERT_EQ(load(url(c.path)).bytes, c.body) << c.path;
        EXPECT_EQ(std::filesystem::exists(cacheFile(idOf(c.path))), c.stored) << c.path;
    }
}

TEST_F(FileRes, FailedLoadsEndInTheErrorState) {
    server.put("/gone.png", "nope", 404);
    Result missing = load(url("/gone.png"));
    EXPECT_FALSE(missing.ready);
    EXPECT_EQ(missing.code, 0);
    EXPECT_EQ(missing.http, 404);
    EXPECT_TRUE(missing.onScriptThread);

    // An empty 200 reply is a failure too, so the consumer is not left waiting.
    server.put("/empty.png", "", 200);
    Result empty = load(url("/empty.png"));
    EXPECT_FALSE(empty.ready);
    EXPECT_EQ(empty.code, 0);
    EXPECT_EQ(empty.http, 200);

    Result local = load("file://" + (tmp / "no/such/file.js"));
    EXPECT_FALSE(local.ready);
    EXPECT_EQ(local.code, 1);
    EXPECT_EQ(local.http, 0);
}

TEST_F(FileRes, ErrorRegisteredAfterFailureLoadsAgain) {
    server.put("/later.txt", "x", 500);
    JCFileRes* res = nullptr;
    EXPECT_EQ(load(url("/later.txt"), &res).http, 500);
    server.put("/later.txt", "now there");
    EXPECT_EQ(load(url("/later.txt")).bytes, "now there");
    EXPECT_EQ(server.count("/later.txt"), 2);
}

// A complete cache file without data is a miss, so the resource downloads.
TEST_F(FileRes, EmptyCacheHitDownloads) {
    server.put("/hollow.png", "\x89PNG filled");
    cache.getCachedFileSys().updateAFile(idOf("/hollow.png"), nullptr, 0, 0, false, 0, false);
    Result r = load(url("/hollow.png"));
    EXPECT_TRUE(r.ready);
    EXPECT_EQ(r.bytes, "\x89PNG filled");
    EXPECT_EQ(server.count("/hollow.png"), 1);
}

TEST_F(FileRes, LocalFileIsReadAndDecipheredWithoutDownload) {
    const std::string key = omsa::JCEncrypt::getpassCode("127.0.0.1");
    const std::string plain = "local script";
    std::string enciphered = "!#$KELVRAD";
    for (size_t i = 0; i < plain.size(); ++i) enciphered.push_back(static_cast<char>(plain[i] ^ key[i % 32]));
    omsa_test::writeFile(tmp / "local/a.js", enciphered);
    Result r = load("file://" + (tmp / "local/a.js"));
    ASSERT_TRUE(r.ready);
    EXPECT_EQ(r.bytes, plain);
}

TEST_F(FileRes, PackagedAssetIsUsedBeforeTheServer) {
    const std::string folder = server.appUrl().substr(7, server.appUrl().size() - 8);
    std::string name = folder;
    for (auto& c : name) c = c == ':' ? '.' : c == '/' ? '_' : c;
    char id[16];
    std::snprintf(id, sizeof id, "%08x", idOf("/pkg.png"));
    omsa_test::writeFile(tmp / ("assets/" + name + "/" + id), "packaged");
    EXPECT_EQ(load(url("/pkg.png")).bytes, "packaged");
    EXPECT_EQ(server.count("/pkg.png"), 0);
}

TEST_F(FileRes, SecondLoadWhileDownloadingStartsNothing) {
    server.put("/slow.bin", "slow body", 200, true);
    JCFileRes* res = nullptr;
    auto promise = std::make_shared<std::promise<std::string>>();
    onScript([&] {
        res = manager->getRes(url("/slow.bin"));
        res->setOnReadyCB([promise](JCResStateDispatcher* d) {
            auto* r = static_cast<JCFileRes*>(d);
            promise->set_value(std::string(r->m_spData.get(), r->m_nLen));
        });
        res->load(url("/slow.bin").c_str());
        res->load(url("/slow.bin").c_str());
        EXPECT_TRUE(res->m_bDownloading.load());
    });
    server.release();
    auto f = promise->get_future();
    ASSERT_EQ(f.wait_for(kWait), std::future_status::ready);
    EXPECT_EQ(f.get(), "slow body");
    EXPECT_EQ(server.count("/slow.bin"), 1);
}

// A delivery queued for a resource that a reload deleted does nothing.
TEST_F(FileRes, DeliveryForAClearedResourceDoesNothing) {
    cache.getCachedFileSys().updateAFile(idOf("/c.png"), "\x89PNG cached", 11, 0, false, 0, false);
    std::latch hold(1);
    script.post([&] { hold.wait(); });  // the script thread is busy
    int ready = 0;
    // getRes from another thread: the cache hit posts its delivery behind the busy closure.
    JCFileRes* res = manager->getRes(url("/c.png"));
    res->setOnReadyCB([&](JCResStateDispatcher*) { ++ready; });
    EXPECT_TRUE(res->m_bOkPosted.load());
    manager->clear();
    hold.count_down();
    onScript([] {});
    EXPECT_EQ(ready, 0);
}

// Callbacks may ask the manager for other resources, also when a load delivers at once.
TEST_F(FileRes, CallbackMayAskForAnotherResource) {
    manager->m_pThreadCmdMgr = nullptr;  // deliveries run inside getRes
    omsa_test::writeFile(tmp / "local/first.js", "first");
    omsa_test::writeFile(tmp / "local/second.js", "second");
    std::string seen;
    std::promise<void> done;
    std::thread caller([&] {
        JCFileRes* first = manager->getRes("file://" + (tmp / "local/first.js"));
        first->setOnReadyCB([&](JCResStateDispatcher* d) {
            auto* r = static_cast<JCFileRes*>(d);
            seen += std::string(r->m_spData.get(), r->m_nLen);
            JCFileRes* second = manager->getRes("file://" + (tmp / "local/second.js"));
            second->setOnReadyCB([&](JCResStateDispatcher* d2) {
                auto* r2 = static_cast<JCFileRes*>(d2);
                seen += "+" + std::string(r2->m_spData.get(), r2->m_nLen);
            });
        });
        done.set_value();
    });
    const bool finished = done.get_future().wait_for(kWait) == std::future_status::ready;
    if (!finished) {
        std::fprintf(stderr, "getRes deadlocked inside a ready callback\n");
        std::_Exit(1);  // a deadlock cannot be unwound
    }
    caller.join();
    EXPECT_EQ(seen, "first+second");
}

TEST_F(FileRes, IgnoreCaseLowersPathButNotQuery) {
    manager->m_bIgnoreCase = true;
    server.put("/dir/file.png", "\x89PNG lower");
    JCFileRes* res = nullptr;
    EXPECT_TRUE(load(server.appUrl() + "Dir/File.PNG?Q=Up", &res).ready);
    EXPECT_EQ(res->m_strUrl, server.appUrl() + "dir/file.png?Q=Up");
}

// A resource loaded again from the same address is named by the case rule in force
// then, not by the one of its first load.
TEST_F(FileRes, ALoadAfterTheCaseRuleChangedNamesTheResourceByTheNewRule) {
    server.put("/Dir/File.PNG", "\x89PNG upper");
    server.put("/dir/file.png", "\x89PNG lower");
    JCFileRes* res = nullptr;
    ASSERT_TRUE(load(server.appUrl() + "Dir/File.PNG", &res).ready);
    EXPECT_EQ(res->m_strUrl, server.appUrl() + "Dir/File.PNG");
    manager->m_bIgnoreCase = true;
    std::string renamed;
    onScript([&] {
        res->restoreRes();
        renamed = res->m_strUrl;
    });
    EXPECT_EQ(renamed, server.appUrl() + "dir/file.png");
}

// The same bytes into a JCBuffer and into a shared block, from the cache and from a
// local file; a miss leaves the shared block as it was.
TEST_F(FileRes, LoadFromCacheReadsSynchronously) {
    const std::string body = "sync body";
    server.put("/s.bin", body);
    setTable("/s.bin", chk(body));
    const std::string local = tmp / "local/s.bin";
    omsa_test::writeFile(local, "local body");
    const struct {
        std::string url;
        const char* bytes;  // null: not to be had
    } cases[] = {{url("/s.bin"), "sync body"}, {"file://" + local, "local body"}, {url("/missing.bin"), nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        JCFileRes* res = nullptr;
        ASSERT_EQ(load(c.url, &res).ready, c.bytes != nullptr);
        omsa::JCBuffer buf;
        omsa::JCSharedBuffer shared;
        shared.create(1)[0] = '?';
        bool intoBuffer = false;
        bool intoShared = false;
        onScript([&] {
            intoBuffer = res->loadFromCache(buf, true);
            intoShared = res->loadFromCache(shared, true);
        });
        EXPECT_EQ(intoBuffer, c.bytes != nullptr);
        EXPECT_EQ(intoShared, c.bytes != nullptr);
        const std::string want = c.bytes != nullptr ? c.bytes : "?";
        EXPECT_EQ(std::string(shared.m_pPtr.get(), shared.m_nLen), want);
        if (c.bytes != nullptr) {
            EXPECT_EQ(std::string(buf.m_pPtr, buf.length()), want);
        }
    }
}

// A download cleared from its queue before it started still ends once its thread gets
// to it: the resource waiting for it hears of an error (cancelled) on the script thread,
// and is not left downloading. Nothing is sent for it.
TEST_F(FileRes, AResourceWhoseQueuedDownloadIsClearedEndsInAnError) {
    server.put("/held.bin", "held", 200, true);
    server.put("/queued.bin", "queued");
    // Both go to the same download thread, where the held reply keeps the second queued.
    std::future<Result> held = request(url("/held.bin"));
    JCFileRes* res = nullptr;
    std::future<Result> queued = request(url("/queued.bin"), &res);
    JCDownloadMgr::getInstance()->clearAllAsyncTask();
    server.release();
    ASSERT_EQ(held.wait_for(kWait), std::future_status::ready);
    ASSERT_EQ(queued.wait_for(kWait), std::future_status::ready);
    const Result outcome = queued.get();
    EXPECT_FALSE(outcome.ready);
    EXPECT_EQ(outcome.code, CURLE_ABORTED_BY_CALLBACK);
    EXPECT_TRUE(outcome.onScriptThread);
    onScript([&] { EXPECT_FALSE(res->m_bDownloading.load()); });
    EXPECT_EQ(server.count("/queued.bin"), 0);
}

// The resource's URL reaches the log without its query and its user information.
TEST_F(FileRes, LogLinesShowTheUrlWithoutQueryOrCredentials) {
    omsa_test::LogCapture log;
    const std::string app = server.appUrl();
    const std::string withSecrets = "http://player:hunter2@" + app.substr(std::string("http://").size()) +
                                    "missing.txt?token=abc123";
    const Result r = load(withSecrets);
    EXPECT_FALSE(r.ready);
    EXPECT_EQ(r.http, 404);
    const std::string text = log.text();
    EXPECT_TRUE(log.contains("JCFileRes::onDownloadError file error[0]:http://127.0.0.1:")) << text;
    EXPECT_TRUE(log.contains("/game/missing.txt")) << text;
    EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
    EXPECT_EQ(text.find("player"), std::string::npos) << text;
    EXPECT_EQ(text.find("abc123"), std::string::npos) << text;
}

// A local file is read once for its consumer: the load that getRes starts before the
// consumer registers reads nothing. Counted with inotify's open events on the file.
TEST_F(FileRes, ALocalFileIsOpenedOncePerRequest) {
    const std::string path = tmp / "local/once.png";
    omsa_test::writeFile(path, "\x89PNG local picture");
    const int watcher = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watcher, 0);
    ASSERT_GE(inotify_add_watch(watcher, path.c_str(), IN_OPEN), 0);
    const Result r = load("file://" + path);
    ASSERT_TRUE(r.ready);
    EXPECT_EQ(r.bytes, "\x89PNG local picture");
    int opens = 0;
    alignas(inotify_event) char events[4096];
    for (ssize_t n; (n = read(watcher, events, sizeof events)) > 0;) {
        for (char* at = events; at < events + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (event->mask & IN_OPEN) ++opens;
            at += sizeof(inotify_event) + event->len;
        }
    }
    close(watcher);
    EXPECT_EQ(opens, 1);
}

// Without a download manager a remote load fails at once, as a transfer that could not
// start, and a resource asked for with errors ignored logs nothing of it: the setting
// is in place before that first load.
TEST(FileResWithoutDownloads, ARemoteLoadFailsAndTheIgnoreSettingHoldsFromTheStart) {
    JCFileResManager manager(nullptr);
    const struct {
        const char* url;
        bool ignore;
        bool logged;
    } cases[] = {{"http://127.0.0.1:9/a.txt", false, true}, {"http://127.0.0.1:9/b.txt", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        omsa_test::LogCapture log;
        JCFileRes* res = manager.getRes(c.url, 0, 0, c.ignore);
        ASSERT_NE(res, nullptr);
        EXPECT_EQ(res->getState(), JCResStateDispatcher::STATE_ERROR);
        EXPECT_EQ(res->getErrorCode(), CURLE_FAILED_INIT);
        EXPECT_FALSE(res->m_bDownloading.load());
        EXPECT_EQ(log.contains("JCFileRes::onDownloadError file error"), c.logged) << log.text();
    }
}

}  // namespace OMSA_UNITY_ID
