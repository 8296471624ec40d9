// WebSocket throughput and latency seen from a script: 10000 text messages of 1 KB sent
// at once by a BrennWebSocket and echoed by a loopback echo server (libwebsockets), timed
// from the first send to the last message delivered to the script; against a client on
// Python's standard library doing the same against the same peer in the same run.
// Goal: ahead of the Python client. The median single round trip of each is reported as
// the counter "rtt_ms" (no goal).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "bench/support/WholeEngine.h"
#include "common/util/Log.h"
#include "servers/WsEchoServer.h"

namespace {

constexpr int kCount = 10000;
constexpr int kSize = 1024;
constexpr int kRounds = 200;

std::string benchDir() { return OMSA_SOURCE_DIR "/bench/websocket"; }

// The peer both clients talk to: native, so that the clients are what is measured.
omsa_test::WsEchoServer& peer() {
    static omsa_test::WsEchoServer s;
    return s;
}

// Waits until the script expression is a number other than 0; its value. The timing
// is the script's own, so the polling is not measured.
double waitFor(omsa_bench::WholeEngine& engine, const std::string& text) {
    for (;;) {
        const double v = engine.eval(text);
        if (v != 0) return v;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

const char* kScript = R"(
window.burst = function (count, size) {
    var message = new Array(size + 1).join('x');
    window.left = count; window.burstMs = 0;
    ws._onmessage = function () { if (--window.left === 0) window.burstMs = tmGetCurms() - window.burstStart; };
    window.burstStart = tmGetCurms();
    for (var i = 0; i < count; ++i) ws.send(message);
};
window.trips = function (rounds) {
    var times = []; var sentAt = 0; window.rttMs = 0;
    ws._onmessage = function () {
        times.push(tmGetCurms() - sentAt);
        if (times.length === rounds) {
            times.sort(function (a, b) { return a - b; });
            window.rttMs = times[rounds >> 1] || 1e-9;
            return;
        }
        sentAt = tmGetCurms(); ws.send('r');
    };
    sentAt = tmGetCurms(); ws.send('r');
};
0)";

void BM_BrennWebSocketEcho10000x1KB(benchmark::State& state) {
    omsa::g_nDebugLevel = 1;  // errors only
    omsa_bench::WholeEngine engine(OMSA_SOURCE_DIR "/tests/bundles/websocket");
    engine.eval(kScript);
    engine.eval("connect('ws://127.0.0.1:" + std::to_string(peer().port()) + "/'); 0");
    waitFor(engine, "count('open')");
    // One burst untimed, so that the timed ones run the script's compiled code.
    engine.eval("burst(" + std::to_string(kCount) + ", " + std::to_string(kSize) + "); 0");
    waitFor(engine, "window.burstMs");
    double rtt = 0;
    for (auto _ : state) {
        engine.eval("burst(" + std::to_string(kCount) + ", " + std::to_string(kSize) + "); 0");
        state.SetIterationTime(waitFor(engine, "window.burstMs") / 1000.0);
        engine.eval("trips(" + std::to_string(kRounds) + "); 0");
        rtt = waitFor(engine, "window.rttMs");
    }
    state.counters["rtt_ms"] = rtt;
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_BrennWebSocketEcho10000x1KB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PythonStdlibClientEcho10000x1KB(benchmark::State& state) {
    const std::string command = "/usr/bin/python3 " + benchDir() + "/ws_stdlib_client.py " +
                                std::to_string(peer().port()) + " " + std::to_string(kCount) + " " +
                                std::to_string(kSize) + " " + std::to_string(kRounds);
    double rtt = 0;
    for (auto _ : state) {
        FILE* out = ::popen(command.c_str(), "r");
        double burst = -1;
        if (out == nullptr || std::fscanf(out, "burst %lf\nrtt %lf", &burst, &rtt) != 2) {
            if (out != nullptr) ::pclose(out);
            state.SkipWithError("the Python client failed");
            break;
        }
        ::pclose(out);
        state.SetIterationTime(burst / 1000.0);
    }
    state.counters["rtt_ms"] = rtt;
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_PythonStdlibClientEcho10000x1KB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
