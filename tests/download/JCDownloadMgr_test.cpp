/*
 * Exercises the download manager from request to completion: requests are handed to its threads,
 * fetched from a loopback server, and their outcome is collected by id in a Completions object
 * that the tests wait on. The manager is a process-wide instance, so the fixtures delete it after
 * each test, and the transfer fixture also resets the static settings. Tests choose the number of
 * threads with init, which decides where each request runs and therefore what can queue behind
 * what. URL rewriting is checked through getFinalUrl alone, with neither threads nor a server.
 */
#include "common/downloadMgr/JCDownloadMgr.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <future>
#include <memory>
#include <regex>
#include <string>
#include <vector>
#include <httplib.h>

#include "download/DownloadTestSupport.h"
#include "support/GiveUp.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

using omsa::_addsplitchar;
using omsa::JCBuffer;
using omsa::JCDownloadMgr;
using namespace omsa_test;

// An empty function: requests made with it run without any progress callback.
JCDownloadMgr::ProgressFunc noProgress() { return {}; }

class DownloadMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetDownloadSettings();
        addStandardRoutes(server, log);
        // Names that start with "two" get a body of 2 bytes, shorter than the 4 bytes the
        // unmasking cases ask for; other names get 10 bytes.
        server.http().Get(R"(/bytes/(.*))", [](const httplib::Request& req, httplib::Response& res) {
            std::string name = req.matches[1];
            res.set_content(name.rfind("two", 0) == 0 ? std::string("AB") : std::string("0123456789"),
                            "application/octet-stream");
        });
        ASSERT_TRUE(server.start());
        mgr = JCDownloadMgr::getInstance();
    }
    void TearDown() override {
        // The completions point into the fixture's done object, so the manager has to go before
        // the members are destroyed, which happens after TearDown.
        JCDownloadMgr::delInstance();
        resetDownloadSettings();
    }

    // With priority 0 the request takes its turn among the threads other than thread 0; the
    // priority test passes 1 to send it to thread 0.
    void get(int id, const std::string& url, int priority = 0) {
        mgr->download(url.c_str(), priority, noProgress(), done.make(id), 0, 0);
    }

    // Starts a GET of /stall, whose server holds the reply after its first bytes, and
    // returns once they flow (the first progress tick): the transfer is running.
    void startHeldTransfer(int id) {
        // The transfer goes on ticking after this function has returned, so the promise and the
        // flag are owned jointly with the callback instead of being locals.
        auto flowing = std::make_shared<std::promise<void>>();
        auto once = std::make_shared<std::atomic<bool>>(false);
        std::future<void> started = flowing->get_future();
        mgr->download(
            server.url("/stall").c_str(), 0,
            [flowing, once](unsigned, unsigned, float) {
                // Ticks repeat, and setting a promise twice throws; the exchange lets only the
                // first one through.
                if (!once->exchange(true)) flowing->set_value();
                return 0;
            },
            done.make(id), 0, 0);
        // A failed assertion here returns from this helper only, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_EQ(started.wait_for(omsa_test::kGiveUp), std::future_status::ready);
    }

    LoopbackServer server;
    RequestLog log;
    Completions done;
    JCDownloadMgr* mgr = nullptr;
};

TEST_F(DownloadMgrTest, GetsTakeTheOtherThreadsInTurnWhilePostsAndPriorityTakeThreadZero) {
    mgr->init(3);
    ASSERT_EQ(mgr->getThreadNum(), 3);
    std::string body = server.url("/body");
    get(1, body);
    get(2, body);
    mgr->postData(server.url("/echo").c_str(), "p", 1, done.make(100));
    get(3, body);
    get(4, body);
    get(5, body);
    get(6, body);
    get(101, body, 1);
    get(7, body);
    ASSERT_TRUE(done.waitForCount(9));

    // The threads are told apart by what they served: the POST marks thread 0, and the first two
    // GETs mark threads 1 and 2.
    const void* t0 = done.get(100).thread;
    const void* t1 = done.get(1).thread;
    const void* t2 = done.get(2).thread;
    EXPECT_NE(t0, nullptr);
    EXPECT_NE(t1, t2);
    EXPECT_NE(t0, t1);
    EXPECT_NE(t0, t2);
    // Threads 1, 2, 1, 2, 1, 2: the POST between them does not move the turn.
    EXPECT_EQ(done.get(3).thread, t1);
    EXPECT_EQ(done.get(4).thread, t2);
    EXPECT_EQ(done.get(5).thread, t1);
    EXPECT_EQ(done.get(6).thread, t2);
    // A priority request goes to thread 0 and moves the turn on: the next GET skips thread 1.
    EXPECT_EQ(done.get(101).thread, t0);
    EXPECT_EQ(done.get(7).thread, t2);
    EXPECT_EQ(done.get(100).data, "POST\np");
    EXPECT_EQ(done.get(1).threadName, "download thread");
}

TEST_F(DownloadMgrTest, OneThreadServesEverything) {
    // With no other thread to take turns, the GETs run on thread 0 together with the POST.
    mgr->init(1);
    get(1, server.url("/body"));
    mgr->postData(server.url("/echo").c_str(), "p", 1, done.make(2));
    get(3, server.url("/body"));
    ASSERT_TRUE(done.waitForCount(3));
    EXPECT_EQ(done.get(1).thread, done.get(2).thread);
    EXPECT_EQ(done.get(1).thread, done.get(3).thread);
}

// A download that cannot be queued (no download thread, no URL) completes at once, on
// the calling thread, with an error and nothing fetched; the server sees none of them.
TEST_F(DownloadMgrTest, DownloadsThatCannotBeQueuedCompleteAtOnceWithAnError) {
    get(1, server.url("/body"));  // before init
    // Zero threads count as none, so requests 2 and 3 are refused just like request 1, which came
    // before any init.
    mgr->init(0);
    get(2, server.url("/body"));
    mgr->getHeader(server.url("/body").c_str(), done.make(3), 0, 0);
    mgr->init(2);
    mgr->download(nullptr, 0, noProgress(), done.make(4), 0, 0);
    omsa_test::LogCapture captured;
    get(5, "");
    EXPECT_TRUE(captured.contains("Error! downloadMgr::download url len=0")) << captured.text();
    const struct {
        int id;
        int result;
    } refused[] = {{1, CURLE_FAILED_INIT}, {2, CURLE_FAILED_INIT}, {3, CURLE_FAILED_INIT},
                   {4, CURLE_URL_MALFORMAT}, {5, CURLE_URL_MALFORMAT}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.id);
        // Nothing waits before this loop: the refusals complete inside the calls that made them,
        // so they must be there already.
        EXPECT_EQ(done.times(r.id), 1u);
        const Completion c = done.get(r.id);
        EXPECT_EQ(c.result, r.result);
        EXPECT_EQ(c.status, 0);
        EXPECT_EQ(c.data, "");
        // getCurThread gives null on the test's own thread, which is how a completion made by the
        // caller is recognized.
        EXPECT_EQ(c.thread, nullptr) << "not on a download thread";
    }
    get(6, server.url("/body"));
    ASSERT_TRUE(done.waitFor(6));
    JCDownloadMgr::delInstance();
    // Counted after the manager is deleted, so that a second completion delivered during shutdown
    // would show up as well.
    EXPECT_EQ(done.count(), 6u);
    EXPECT_EQ(log.count("GET /body"), 1u);
}

// What one request of each kind hands to its completion.
TEST_F(DownloadMgrTest, CompletionsCarryTheOutcomeOfEachKindOfTransfer) {
    mgr->init(3);
    RefusedPort refused;
    TempDir dir;
    std::string full = patternBody(1 << 20);
    writeFile(dir / "done.bin", full);
    // A prefix of the served file, so the download resumes at byte 1000 and the finished file must
    // equal the whole pattern.
    writeFile(dir / "part.bin", full.substr(0, 1000));

    get(1, server.url("/body"));
    get(2, server.url("/missing"));
    get(3, refused.url("/x"));
    mgr->getHeader(server.url("/body").c_str(), done.make(4), 99, 30);
    mgr->downloadBigFile(server.url("/file").c_str(), (dir / "done.bin").c_str(), noProgress(), done.make(5), 99, 0);
    std::atomic<unsigned> firstReceived{0};
    mgr->downloadBigFile(
        server.url("/file").c_str(), (dir / "part.bin").c_str(),
        [&](unsigned, unsigned received, float) {
            unsigned none = 0;
            // Stores only while the value is still 0, so the first nonzero count is kept. The
            // expected value is a fresh local in each call because a failed exchange overwrites
            // it.
            firstReceived.compare_exchange_strong(none, received);
            return 0;
        },
        done.make(6), 99, 0);
    mgr->postData("", "p", 1, done.make(7));
    ASSERT_TRUE(done.waitForCount(7));

    Completion ok = done.get(1);
    EXPECT_EQ(ok.data, "hello world");
    EXPECT_EQ(ok.result, 0);
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.header.rfind("HTTP/1.1 200", 0), 0u);
    EXPECT_EQ(ok.localIP, "127.0.0.1");
    EXPECT_EQ(ok.serverIP, "127.0.0.1");

    Completion missing = done.get(2);
    // The page "nope" is dropped, yet the result is 0: an HTTP error counts as a finished transfer
    // and shows only in the status.
    EXPECT_EQ(missing.data, "");
    EXPECT_EQ(missing.result, 0);
    EXPECT_EQ(missing.status, 404);
    EXPECT_NE(missing.header.find("404"), std::string::npos);

    Completion refusal = done.get(3);
    EXPECT_EQ(refusal.data, "");
    EXPECT_EQ(refusal.result, CURLE_COULDNT_CONNECT);
    EXPECT_EQ(refusal.status, 0);
    EXPECT_EQ(refusal.header, "");
    EXPECT_EQ(refusal.serverIP, "");

    Completion head = done.get(4);
    EXPECT_EQ(head.result, 0);
    EXPECT_EQ(head.status, 200);
    EXPECT_FALSE(head.header.empty());
    // A header request delivers the header text twice, as the data and as the header.
    EXPECT_EQ(head.data, head.header);

    Completion complete = done.get(5);
    EXPECT_EQ(complete.data, "");
    EXPECT_EQ(complete.result, 0);
    // The status comes from the size probe, since the file itself is not fetched; the probe
    // collects no header, hence the empty one below.
    EXPECT_EQ(complete.status, 200);
    EXPECT_EQ(complete.header, "");

    Completion resumed = done.get(6);
    EXPECT_EQ(resumed.result, 0);
    EXPECT_EQ(resumed.status, 206);
    // The bytes went into the file, so the completion carries none.
    EXPECT_EQ(resumed.data, "");
    EXPECT_EQ(readFile(dir / "part.bin"), full);
    // The count starts from the 1000 bytes already on disk, not from zero.
    EXPECT_GT(firstReceived.load(), 1000u);

    EXPECT_EQ(done.get(7).result, CURLE_URL_MALFORMAT);
    // The resumed request is logged with its range, as "GET /file bytes=1000-", and does not match
    // this exact line.
    EXPECT_EQ(log.count("GET /file"), 0u);  // the complete file made no transfer
}

TEST_F(DownloadMgrTest, StalledBodiesEndByTheProcessTimeoutsWithoutTheirBytes) {
    mgr->init(2);  // every GET on thread 1
    get(0, server.url("/body"));  // an open connection, so that the reply starts well within the timeout
    // The two limits are tried one at a time, the other set to 0, so that the result code tells
    // which one ended the transfer. Each change waits until the transfer before it has completed.
    JCDownloadMgr::s_nNoResponseTimeout = 0;
    JCDownloadMgr::s_nOptTimeout = 2;
    get(1, server.url("/stall"));
    ASSERT_TRUE(done.waitFor(1));
    JCDownloadMgr::s_nOptTimeout = 0;
    JCDownloadMgr::s_nNoResponseTimeout = 200;
    get(2, server.url("/stall"));
    ASSERT_TRUE(done.waitFor(2));

    Completion timedOut = done.get(1);
    EXPECT_EQ(timedOut.result, CURLE_OPERATION_TIMEDOUT);
    EXPECT_EQ(timedOut.status, 200);
    // The 100 bytes that did arrive are not handed on: a failed transfer completes with empty
    // data, although the Curl object itself keeps them.
    EXPECT_EQ(timedOut.data, "");
    Completion silent = done.get(2);
    EXPECT_EQ(silent.result, CURLE_ABORTED_BY_CALLBACK);
    EXPECT_EQ(silent.status, 200);
    EXPECT_EQ(silent.data, "");
}

TEST_F(DownloadMgrTest, AProgressFunctionCanAbortItsTransfer) {
    mgr->init(2);
    mgr->download(server.url("/file").c_str(), 0, [](unsigned, unsigned, float) { return 1; }, done.make(1), 0, 0);
    ASSERT_TRUE(done.waitFor(1));
    EXPECT_EQ(done.get(1).result, CURLE_ABORTED_BY_CALLBACK);
    // Whatever arrived before the abort is not delivered.
    EXPECT_EQ(done.get(1).data, "");
}

TEST_F(DownloadMgrTest, UnmaskingFollowsTheTableByExtensionWithItsDot) {
    mgr->init(2);
    const unsigned char key = 0x5A;
    // XOR is its own inverse, so the same step masks and unmasks. With key 0x5A and 4 bytes,
    // "0123456789" becomes "jkhi456789": '0' is 0x30, and 0x30 ^ 0x5A is 0x6A, 'j'. A body shorter
    // than n is changed to its end and no further.
    auto masked = [&](std::string s, size_t n) {
        for (size_t i = 0; i < n && i < s.size(); ++i) s[i] = static_cast<char>(s[i] ^ key);
        return s;
    };
    using Entries = std::vector<std::pair<const char*, unsigned char>>;
    // The extension matches without regard to case, and the query after it does not count: ".PNG"
    // applies to both "x.PNG?v=1" and "two.png".
    struct Case {
        Entries entries;  // made in this order before the request
        const char* path;
        std::string expected;
    } cases[] = {
        {{{".PNG", key}}, "/bytes/x.PNG?v=1", masked("0123456789", 4)},
        {{{".PNG", key}}, "/bytes/two.png", masked("AB", 2)},
        {{{".PNG", key}}, "/bytes/x.jpg", "0123456789"},
        {{{"png", key}}, "/bytes/x.png", "0123456789"},          // without its dot it never applies
        {{{".png", key}, {".png", 0}}, "/bytes/x.png", "0123456789"},  // a key of 0 removes the entry
    };
    int id = 0;
    for (const Case& c : cases) {
        // Entries outlive a request, so without this the ".PNG" entry of the first case would also
        // change the results of the last ones.
        mgr->resetDownloadUnmask();
        for (auto [ext, k] : c.entries) mgr->setDownloadUnmask(ext, k, 4);
        get(++id, server.url(c.path));
        ASSERT_TRUE(done.waitFor(id));
        EXPECT_EQ(done.get(id).data, c.expected) << c.path;
    }
    mgr->resetDownloadUnmask();
    mgr->setDownloadUnmask(".Png", 0x1FF & 0xFF, 7);
    EXPECT_EQ(mgr->getMaskInfo(".PNG").key, 0xFF);
    EXPECT_EQ(mgr->getMaskInfo(".png").len, 7);
    // Key 0 means no entry, which fits the rule that setting a key of 0 removes one; XOR with 0
    // would change nothing anyway.
    EXPECT_EQ(mgr->getMaskInfo(".jpg").key, 0);
    EXPECT_EQ(mgr->getMaskInfo(nullptr).key, 0);
}

// Backslashes become slashes and a slash that is already there is not doubled. An empty path stays
// empty instead of turning into "/".
TEST(DownloadMgrPaths, SplitCharsSurroundThePath) {
    std::pair<std::string, std::string> cases[] = {
        {"res", "/res/"}, {"\\res\\", "/res/"}, {"res/", "/res/"}, {"/res", "/res/"}, {"/", "/"}, {"", ""}};
    for (auto [in, out] : cases) {
        std::string s = in;
        _addsplitchar(s);
        EXPECT_EQ(s, out) << in;
    }
}

// Only getInstance is called, without init: rewriting works on the manager's settings and needs no
// download thread.
class DownloadMgrRewriteTest : public ::testing::Test {
protected:
    void SetUp() override { mgr = JCDownloadMgr::getInstance(); }
    void TearDown() override { JCDownloadMgr::delInstance(); }
    JCDownloadMgr* mgr = nullptr;
};

TEST_F(DownloadMgrRewriteTest, PathReplacementAndTailRewriteOnlyTheStem) {
    EXPECT_EQ(mgr->getFinalUrl("h/res/a.png?x=1"), "h/res/a.png?x=1");
    mgr->setFinalReplacePath("res", "cdn");
    // The path is replaced as a whole segment, so "resource" is left alone, and only its first
    // occurrence before the query changes: "h/res/res/a" gives "h/cdn/res/a".
    std::pair<const char*, const char*> cases[] = {
        {"h/res/a.png", "h/cdn/a.png"},
        {"h/res/a.png?x=1", "h/cdn/a.png?x=1"},
        {"h/resource/a.png", "h/resource/a.png"},
        {"h/a.png?p=/res/", "h/a.png?p=/res/"},
        {"h/res/res/a", "h/cdn/res/a"},
    };
    for (auto [in, out] : cases) EXPECT_EQ(mgr->getFinalUrl(in), out) << in;

    // Mode 2 appends the given text, joined with & when the URL already has a query and with ?
    // when it has none. Mode 0 appends nothing, whatever text comes with it.
    mgr->setDownloadTail(2, "v=3");
    EXPECT_EQ(mgr->getFinalUrl("h/res/a.png?x=1"), "h/cdn/a.png?x=1&v=3");
    EXPECT_EQ(mgr->getFinalUrl("h/a.png"), "h/a.png?v=3");
    mgr->setDownloadTail(0, "ignored");
    EXPECT_EQ(mgr->getFinalUrl("h/a.png"), "h/a.png");

    mgr->setFinalReplacePath("/", "/x/");  // shorter than 3: replaces nothing
    // The earlier res to cdn mapping is gone too: a path that is too short still takes the place
    // of the previous one.
    EXPECT_EQ(mgr->getFinalUrl("h/res/a.png"), "h/res/a.png");

    mgr->setFinalReplacePath("res", "cdn");
    mgr->setDownloadTail(2, "v=3");
    // Drops the path replacement and the tail in one call; both were set again just above so that
    // each has something to lose.
    mgr->clearUrlRewriting();
    EXPECT_EQ(mgr->getFinalUrl("h/res/a.png?x=1"), "h/res/a.png?x=1");
}

TEST_F(DownloadMgrRewriteTest, TailModesOutsideTheTableBecomeARandomNumber) {
    // The match must cover the whole URL, so the text "x" passed with mode 5 may not appear
    // anywhere.
    std::regex rnd(R"(h/a\.png\?rnd=\d+)");
    mgr->setDownloadTail(5, "x");
    EXPECT_TRUE(std::regex_match(mgr->getFinalUrl("h/a.png"), rnd));
    // Goes through mode 0 first, so that the random tail seen next comes from mode 2 with a null
    // text and is not left over from mode 5.
    mgr->setDownloadTail(0, nullptr);
    mgr->setDownloadTail(2, nullptr);
    EXPECT_TRUE(std::regex_match(mgr->getFinalUrl("h/a.png"), rnd));
    mgr->setDownloadTail(-1, nullptr);
    EXPECT_TRUE(std::regex_match(mgr->getFinalUrl("h/a.png?q=1"), std::regex(R"(h/a\.png\?q=1&rnd=\d+)")));
}

// The extension runs from the first dot of the last path segment, so "a.b.png" has the extension
// "b.png" and is not matched, and a dot in an earlier segment does not count. Case matters here,
// unlike in the unmasking table.
TEST_F(DownloadMgrRewriteTest, ExtensionReplacementMatchesTheWholeExtensionOfTheLastSegment) {
    mgr->setDownloadReplaceExt("png", "webp");
    mgr->setDownloadReplaceExt("png", "jpg");  // the first mapping stays
    mgr->setDownloadReplaceExt(nullptr, "x");
    std::pair<const char*, const char*> cases[] = {
        {"h/a.png?x=1", "h/a.webp?x=1"},
        {"h/a.b.png", "h/a.b.png"},  // the extension is b.png
        {"h/a.PNG", "h/a.PNG"},
        {"h.png/a", "h.png/a"},
        {"h/a.", "h/a."},
        {"", ""},
    };
    for (auto [in, out] : cases) EXPECT_EQ(mgr->getFinalUrl(in), out) << in;
    mgr->resetDownloadReplaceExt();
    EXPECT_EQ(mgr->getFinalUrl("h/a.png"), "h/a.png");
}

// A transfer that is held by the server is cancelled at its next progress tick; the
// tasks queued behind it end as cancelled without a transfer (their requesters may be
// waiting); the next request runs normally.
TEST_F(DownloadMgrTest, StopCurTaskCancelsTheRunningTransferAndTheQueuedOnes) {
    mgr->init(2);  // every GET goes to thread 1
    // The transfer has to be running before the others are queued; on the single GET thread they
    // then wait behind it until the stop.
    ASSERT_NO_FATAL_FAILURE(startHeldTransfer(1));
    get(2, server.url("/body"));
    get(3, server.url("/body"));
    omsa_test::LogCapture captured;
    mgr->stopCurTask();
    EXPECT_TRUE(captured.contains("stopCurTask end stopnum=0")) << captured.text();
    ASSERT_TRUE(done.waitFor(1));
    EXPECT_EQ(done.get(1).result, CURLE_ABORTED_BY_CALLBACK);
    // The status tells the two kinds of cancelled request apart: the running one had received its
    // 200, the queued ones report 0.
    EXPECT_EQ(done.get(1).status, 200);
    for (int id : {2, 3}) {
        ASSERT_TRUE(done.waitFor(id));
        EXPECT_EQ(done.get(id).result, CURLE_ABORTED_BY_CALLBACK) << id;
        EXPECT_EQ(done.get(id).status, 0) << id;
    }

    get(4, server.url("/body"));
    ASSERT_TRUE(done.waitFor(4));
    // A normal result here shows that the cancellation ended with the stop and does not reach
    // requests made later.
    EXPECT_EQ(done.get(4).data, "hello world");
    JCDownloadMgr::delInstance();
    // Both ids are known to have completed, so a sum of 2 means once each.
    EXPECT_EQ(done.times(2) + done.times(3), 2u);
    EXPECT_EQ(done.count(), 4u);
    EXPECT_EQ(log.count("GET /body"), 1u);
}

// Cleared requests never reach the server but still end, once, as cancelled; the
// running transfer goes on.
TEST_F(DownloadMgrTest, ClearAllAsyncTaskEndsQueuedTasksAsCancelledButNotTheRunningOne) {
    mgr->init(2);
    ASSERT_NO_FATAL_FAILURE(startHeldTransfer(1));
    get(2, server.url("/body"));
    get(3, server.url("/body"));
    mgr->clearAllAsyncTask();
    server.release();  // the held reply is cut off
    ASSERT_TRUE(done.waitFor(1));
    // The connection closes after 100 of the 1000 promised bytes. This code, and not the aborted
    // one, shows that clearing the queue left the running transfer alone.
    EXPECT_EQ(done.get(1).result, CURLE_PARTIAL_FILE);
    for (int id : {2, 3}) {
        ASSERT_TRUE(done.waitFor(id));
        EXPECT_EQ(done.get(id).result, CURLE_ABORTED_BY_CALLBACK) << id;
        EXPECT_EQ(done.get(id).status, 0) << id;
    }
    get(5, server.url("/body"));
    ASSERT_TRUE(done.waitFor(5));
    JCDownloadMgr::delInstance();
    EXPECT_EQ(done.times(2) + done.times(3), 2u);
    // Requests 1, 2, 3 and 5; only the last of them reached /body.
    EXPECT_EQ(done.count(), 4u);
    EXPECT_EQ(log.count("GET /body"), 1u);
}

TEST_F(DownloadMgrTest, EveryRequestCompletesExactlyOnce) {
    mgr->init(3);
    const int n = 60;
    for (int i = 0; i < n; ++i) {
        // Every fifth request is a POST, 12 of the 60, and goes to thread 0; the 48 GETs alternate
        // between the other two threads.
        if (i % 5 == 0) {
            mgr->postData(server.url("/echo").c_str(), "x", 1, done.make(i));
        } else {
            get(i, server.url(i % 2 ? "/body" : "/missing"));
        }
    }
    // A duplicate could make up the number while another request is still open, so the ids are
    // counted one by one after the manager is deleted.
    ASSERT_TRUE(done.waitForCount(n));
    JCDownloadMgr::delInstance();
    for (int i = 0; i < n; ++i) EXPECT_EQ(done.times(i), 1u) << i;
}

// Settings change while every thread transfers: the threads read consistent copies.
TEST_F(DownloadMgrTest, SettingsMayChangeWhileTransfersRun) {
    mgr->init(3);
    const int n = 60;
    for (int i = 0; i < n; ++i) get(i, server.url("/bytes/s.png"));
    for (int i = 0; i < 200; ++i) {
        // Neither this path nor the gif mapping below matches the requested URL, and a tail only
        // adds a query, so of the changing settings only the unmasking may alter a body.
        mgr->setFinalReplacePath(i % 2 ? "zzz" : "", "yyy");
        mgr->setDownloadTail(i % 3, "t=1");
        mgr->setDownloadUnmask(".png", static_cast<unsigned char>(i % 2), 2);
        mgr->setDownloadReplaceExt("gif", "png");
        mgr->resetDownloadReplaceExt();
        // Stays at 15 seconds or more, so the changing value itself does not cut off a loopback
        // transfer.
        JCDownloadMgr::s_nNoResponseTimeout = 15000 + i;
        JCDownloadMgr::s_curlProxyString.set("");
        mgr->setCookieFile("");
    }
    ASSERT_TRUE(done.waitForCount(n));
    for (int i = 0; i < n; ++i) {
        std::string data = done.get(i).data;
        // With key 1 and length 2 the first two bytes swap their values: '0' ^ 1 is '1' and '1' ^
        // 1 is '0', giving "1023456789". Any other body would mean that a thread saw a key and a
        // length that do not belong together.
        EXPECT_TRUE(data == "0123456789" || data == std::string("\x31\x30", 2) + "23456789") << data;
    }
}

// Every thread's handle keeps cookies in one jar: cookies set through any thread reach the
// jar and every other thread, and a cookie one thread removes stays removed.
TEST_F(DownloadMgrTest, AllThreadsShareOneCookieJarWithoutLosingCookies) {
    mgr->init(4);
    TempDir dir;
    std::string jar = dir / "cookies.txt";
    mgr->setCookieFile(jar.c_str());
    const int n = 24;
    for (int i = 0; i < n; ++i) {
        std::string v = std::to_string(i);
        get(i, server.url("/set?n=p" + v + "&v=" + v));
        get(100 + i, server.url("/set?n=s" + v + "&v=" + v + "&session=1"));
    }
    ASSERT_TRUE(done.waitForCount(2 * n));
    // Read as soon as the last completion is in, so a transfer's cookies must be in the jar before
    // its completion runs.
    std::string text = readFile(jar);
    for (int i = 0; i < n; ++i) {
        std::string v = std::to_string(i);
        // The tabs and the line end fix both name and value, so that the line for p1 cannot be
        // mistaken for one of p10 to p19.
        EXPECT_NE(text.find("\tp" + v + "\t" + v + "\n"), std::string::npos) << "p" << v;
        EXPECT_NE(text.find("\ts" + v + "\t" + v + "\n"), std::string::npos) << "s" << v;
    }
    struct stat st {};
    ASSERT_EQ(stat(jar.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    get(200, server.url("/del?n=p0"));
    // The removal has to be finished before the next requests start, because they run on other
    // threads and could otherwise still send the cookie.
    ASSERT_TRUE(done.waitFor(200));
    // Three GETs in a row take threads 1, 2 and 3 once each, so each of those handles shows what
    // it sends; the POST after them runs on thread 0.
    for (int i = 0; i < 3; ++i) get(300 + i, server.url("/cookies"));
    mgr->postData(server.url("/echo").c_str(), "x", 1, done.make(303));
    // The 48 cookie requests, the removal, three GETs and the POST make 53.
    ASSERT_TRUE(done.waitForCount(2 * n + 5));
    for (int i = 0; i < 3; ++i) {
        std::string sent = done.get(300 + i).data;
        EXPECT_EQ(sent.find("p0="), std::string::npos) << sent;
        EXPECT_NE(sent.find("p1=1"), std::string::npos) << sent;
        EXPECT_NE(sent.find("s23=23"), std::string::npos) << sent;
    }
    EXPECT_EQ(readFile(jar).find("\tp0\t"), std::string::npos);
}

TEST_F(DownloadMgrTest, LoggedUrlsCarryNoQuery) {
    mgr->init(2);
    RefusedPort refused;
    // The capture starts before the requests and is read after both completed, so it covers the
    // start line of the first and the error line of the second.
    omsa_test::LogCapture captured;
    get(1, server.url("/body?token=SECRET"));
    get(2, refused.url("/x?sig=SECRET"));
    ASSERT_TRUE(done.waitForCount(2));
    const std::string err = captured.text();
    EXPECT_NE(err.find("Download [  ]:" + server.url("/body") + "\n"), std::string::npos) << err;
    EXPECT_NE(err.find("download error: can't connect the server:" + refused.url("/x") + "\n"), std::string::npos)
        << err;
    EXPECT_EQ(err.find("SECRET"), std::string::npos) << err;
}

// A proxy reaches handles created later through the process setting, and running
// threads through the task the manager queues on each of them.
TEST_F(DownloadMgrTest, ProxyReachesNewAndRunningThreads) {
    LoopbackServer proxy;
    RequestLog seen;
    proxy.http().Get(".*", [&seen](const httplib::Request& req, httplib::Response& res) {
        // A plain HTTP request through a proxy names the full URL as its target, so the log shows
        // which origin was asked for.
        seen.add(req.target);
        res.set_content("via proxy", "text/plain");
    });
    ASSERT_TRUE(proxy.start());
    std::string proxyUrl = proxy.url("");

    // Set before init, so the handles of the new threads start out with the proxy. Names under
    // .invalid never resolve, which means that an answer can only have come through it.
    JCDownloadMgr::s_curlProxyString.set(proxyUrl);
    mgr->init(2);
    get(1, "http://origin.invalid/a");
    ASSERT_TRUE(done.waitFor(1));
    EXPECT_EQ(done.get(1).data, "via proxy");

    JCDownloadMgr::s_curlProxyString.set("");
    // Starting again with the setting cleared gives direct transfers, the state from which
    // setProxyString then has to change threads that are already running.
    mgr->init(2);
    get(2, server.url("/body"));
    ASSERT_TRUE(done.waitFor(2));
    EXPECT_EQ(done.get(2).data, "hello world");
    mgr->setProxyString(proxyUrl.c_str());
    get(3, "http://origin.invalid/b");
    ASSERT_TRUE(done.waitFor(3));
    EXPECT_EQ(done.get(3).data, "via proxy");
    // Exactly two requests came through the proxy; the one for /body in between went straight to
    // its server.
    EXPECT_EQ(seen.lines(), (std::vector<std::string>{"http://origin.invalid/a", "http://origin.invalid/b"}));
    JCDownloadMgr::delInstance();  // closes the connections to the proxy before it stops
}

}  // namespace OMSA_UNITY_ID
