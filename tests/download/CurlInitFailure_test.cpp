// A download thread makes its transfer handle with its first transfer, and one whose
// handle cannot be created still completes every task it is sent. libcurl only fails to
// create a handle when memory runs out, so this program puts its own curl_easy_init in
// front of libcurl's, counts its calls and fails it on demand.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>

#include "common/downloadMgr/JCDownloadMgr.h"
#include "download/DownloadTestSupport.h"

namespace OMSA_UNITY_ID {
std::atomic<bool> g_failCurlInit{false};
std::atomic<int> g_curlInits{0};
}  // namespace OMSA_UNITY_ID

extern "C" CURL* curl_easy_init(void) {
    ++OMSA_UNITY_ID::g_curlInits;
    if (OMSA_UNITY_ID::g_failCurlInit.load()) return nullptr;
    using Init = CURL* (*)(void);
    static Init real = reinterpret_cast<Init>(dlsym(RTLD_NEXT, "curl_easy_init"));
    return real ? real() : nullptr;
}

namespace OMSA_UNITY_ID {

using omsa::JCDownloadMgr;
using namespace omsa_test;

TEST(DownloadThreadWithoutHandle, CompletesEachTaskWithFailedInit) {
    resetDownloadSettings();
    LoopbackServer server;
    RequestLog log;
    addStandardRoutes(server, log);
    ASSERT_TRUE(server.start());
    Completions done;

    g_failCurlInit = true;
    testing::internal::CaptureStdout();
    JCDownloadMgr* mgr = JCDownloadMgr::getInstance();
    mgr->init(2);
    mgr->download(server.url("/body").c_str(), 0, {}, done.make(1), 0, 0);
    mgr->postData(server.url("/echo").c_str(), "p", 1, done.make(2));
    mgr->getHeader(server.url("/body").c_str(), done.make(3), 0, 0);
    bool all = done.waitForCount(3);
    g_failCurlInit = false;
    JCDownloadMgr::delInstance();
    std::string out = testing::internal::GetCapturedStdout();

    ASSERT_TRUE(all);
    for (int id : {1, 2, 3}) {
        Completion c = done.get(id);
        EXPECT_EQ(c.result, CURLE_FAILED_INIT) << id;
        EXPECT_EQ(c.status, 0) << id;
        EXPECT_EQ(c.data, "") << id;
    }
    EXPECT_NE(out.find("Curl init failed"), std::string::npos) << out;
    EXPECT_TRUE(log.lines().empty());
    resetDownloadSettings();
}

// Threads that are started and stopped without a transfer make no handle (a run that
// downloads nothing never loads libcurl); the first transfer makes its thread's one.
TEST(DownloadThreadHandle, ComesWithTheFirstTransferOnly) {
    resetDownloadSettings();
    LoopbackServer server;
    RequestLog log;
    addStandardRoutes(server, log);
    ASSERT_TRUE(server.start());
    g_curlInits = 0;

    JCDownloadMgr* mgr = JCDownloadMgr::getInstance();
    mgr->init(2);
    mgr->stopCurTask();  // a marker through every thread
    EXPECT_EQ(g_curlInits.load(), 0);

    Completions done;
    mgr->download(server.url("/body").c_str(), 1, {}, done.make(1), 0, 0);
    ASSERT_TRUE(done.waitForCount(1));
    EXPECT_EQ(done.get(1).result, CURLE_OK);
    EXPECT_GT(g_curlInits.load(), 0);
    JCDownloadMgr::delInstance();
    resetDownloadSettings();
}

}  // namespace OMSA_UNITY_ID
