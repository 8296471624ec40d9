// Downloads through the manager from a loopback server, against the curl tool fetching the
// same URL. Goal: one 200 MB download within 10% of `curl -o` wall time.
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <httplib.h>

#include "common/downloadMgr/JCDownloadMgr.h"
#include "common/util/Log.h"
#include "servers/LoopbackServer.h"
#include "support/TempDir.h"

using omsa::JCBuffer;
using omsa::JCDownloadMgr;
using omsa_test::LoopbackServer;
using omsa_test::TempDir;

namespace {

constexpr size_t kBigSize = 200u << 20;
constexpr size_t kChunk = 256u << 10;

// One server for the whole run: /big sends 200 MB from a repeated chunk, /small 512 bytes.
LoopbackServer& server() {
    static LoopbackServer* s = [] {
        auto* srv = new LoopbackServer();
        auto chunk = std::make_shared<std::string>(kChunk, 'z');
        srv->http().Get("/big", [chunk](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(kBigSize, "application/octet-stream",
                                     [chunk](size_t offset, size_t length, httplib::DataSink& sink) {
                                         size_t n = std::min(length, chunk->size());
                                         return sink.write(chunk->data(), n);
                                     });
        });
        srv->http().Get("/small", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(512, 's'), "text/plain");
        });
        srv->start();
        return srv;
    }();
    return *s;
}

// Counts completions and lets the benchmark wait for a number of them.
class Waiter {
public:
    JCDownloadMgr::CompleteFunc make() {
        return [this](JCBuffer& data, const std::string&, const std::string&, int result, int status,
                      const std::string&) {
            {
                std::lock_guard<std::mutex> lock(m_kLock);
                ++m_nDone;
                m_nBytes += data.length();
                if (result != 0 || status != 200) ++m_nFailed;
            }
            m_kCond.notify_all();
        };
    }
    void waitFor(int n) {
        std::unique_lock<std::mutex> lock(m_kLock);
        m_kCond.wait(lock, [&] { return m_nDone >= n; });
    }
    int failed() {
        std::lock_guard<std::mutex> lock(m_kLock);
        return m_nFailed;
    }
    long long bytes() {
        std::lock_guard<std::mutex> lock(m_kLock);
        return m_nBytes;
    }

private:
    std::mutex m_kLock;
    std::condition_variable m_kCond;
    int m_nDone = 0;
    int m_nFailed = 0;
    long long m_nBytes = 0;
};

JCDownloadMgr* startManager(int threads) {
    omsa::g_nDebugLevel = 1;  // errors only: a log line per request would be measured too
    JCDownloadMgr* mgr = JCDownloadMgr::getInstance();
    mgr->init(threads);
    return mgr;
}

void BM_Download200MBIntoMemory(benchmark::State& state) {
    std::string url = server().url("/big");
    JCDownloadMgr* mgr = startManager(3);
    for (auto _ : state) {
        Waiter waiter;
        mgr->download(url.c_str(), 0, {}, waiter.make(), 0, 0);
        waiter.waitFor(1);
        if (waiter.failed() || waiter.bytes() != static_cast<long long>(kBigSize)) state.SkipWithError("failed");
    }
    JCDownloadMgr::delInstance();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBigSize));
}
BENCHMARK(BM_Download200MBIntoMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_Download200MBIntoFile(benchmark::State& state) {
    std::string url = server().url("/big");
    TempDir dir;
    std::string path = dir / "big.bin";
    JCDownloadMgr* mgr = startManager(3);
    for (auto _ : state) {
        std::remove(path.c_str());
        Waiter waiter;
        mgr->downloadBigFile(url.c_str(), path.c_str(), {}, waiter.make(), 0, 0);
        waiter.waitFor(1);
        if (waiter.failed()) state.SkipWithError("failed");
    }
    JCDownloadMgr::delInstance();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBigSize));
}
BENCHMARK(BM_Download200MBIntoFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The reference: the curl tool writing the same URL to a file in the same directory.
void BM_CurlTool200MB(benchmark::State& state) {
    std::string url = server().url("/big");
    TempDir dir;
    std::string command = "curl -s -o " + (dir / "big.bin") + " " + url;
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("curl failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBigSize));
}
BENCHMARK(BM_CurlTool200MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// 1000 small GETs spread over the download threads: with n threads the GETs take threads
// 1 to n-1 in turn (thread 0 serves POSTs), so Arg(4) spreads them over 3 threads and
// Arg(3), the application's setting, over 2.
void BM_ThousandSmallGets(benchmark::State& state) {
    std::string url = server().url("/small");
    JCDownloadMgr* mgr = startManager(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Waiter waiter;
        for (int i = 0; i < 1000; ++i) mgr->download(url.c_str(), 0, {}, waiter.make(), 0, 0);
        waiter.waitFor(1000);
        if (waiter.failed()) state.SkipWithError("failed");
    }
    JCDownloadMgr::delInstance();
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ThousandSmallGets)->Arg(4)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
