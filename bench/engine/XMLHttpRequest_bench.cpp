// A 100 MB GET through the script's "_XMLHttpRequest" in byte form, on a whole engine
// (host, engine object, script thread, download threads), timed from getData to the call
// of the completion function on the script thread; against the curl tool fetching the
// same loopback URL to /dev/null in the same run. Goal: within 1.5 times curl.
#include <JavaScriptCore/JavaScript.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <httplib.h>

#include "bench/support/WholeEngine.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCRun.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCTlsData.h"
#include "servers/LoopbackServer.h"

// Exported by the engine library: a full, synchronous collection.
extern "C" JS_EXPORT void JSSynchronousGarbageCollectForDebugging(JSContextRef ctx);

namespace {

constexpr size_t kBigSize = 100u << 20;
constexpr size_t kChunk = 256u << 10;

// One server for the whole run: /big sends 100 MB of binary bytes (a zero every 256
// bytes, so the text the byte form adds is short, as it is for binary data).
omsa_test::LoopbackServer& server() {
    static omsa_test::LoopbackServer* s = [] {
        auto* srv = new omsa_test::LoopbackServer();
        auto chunk = std::make_shared<std::string>(kChunk, '\0');
        for (size_t i = 0; i < kChunk; ++i) (*chunk)[i] = static_cast<char>(i & 0xFF);
        srv->http().Get("/big", [chunk](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(kBigSize, "application/octet-stream",
                                     [chunk](size_t, size_t length, httplib::DataSink& sink) {
                                         return sink.write(chunk->data(), std::min(length, chunk->size()));
                                     });
        });
        srv->start();
        return srv;
    }();
    return *s;
}

void BM_XMLHttpRequest100MBAsBytes(benchmark::State& state) {
    const std::string url = server().url("/big");
    omsa_bench::WholeEngine engine(OMSA_TEST_BUNDLES "/xhr");
    engine.onScript([] { omsa_bench::DoneReport::install(); });
    const std::string start = "var r = new _XMLHttpRequest(); r._open('GET', '" + url + "', true);"
                              "r.responseTypeCode = 4;"
                              "r.setPostCB(function (buffer, text) { benchDone(buffer.byteLength); },"
                              "            function (result, status) { benchDone(-result - status); });"
                              "r.getData('" + url + "');";
    for (auto _ : state) {
        omsa_bench::DoneReport::expect();
        engine.onScript([&start] { omsa::__JSRun::Run(start.c_str()); });
        if (omsa_bench::DoneReport::wait() != static_cast<double>(kBigSize)) state.SkipWithError("the request failed");
        // The collector frees the answer's buffer whenever it runs; here it runs between
        // the timed requests, so that each one starts from the same heap.
        state.PauseTiming();
        engine.onScript([] { JSSynchronousGarbageCollectForDebugging(omsa::__TlsData::GetCurContext()); });
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBigSize));
}
BENCHMARK(BM_XMLHttpRequest100MBAsBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The reference: the curl tool fetching the same URL into /dev/null.
void BM_CurlTool100MB(benchmark::State& state) {
    const std::string command = "curl -s -o /dev/null " + server().url("/big");
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("curl failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBigSize));
}
BENCHMARK(BM_CurlTool100MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
