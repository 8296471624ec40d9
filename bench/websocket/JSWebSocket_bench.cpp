// WebSocket throughput and latency seen from a script: 10000 text messages of 1 KB sent
// at once by a BrennWebSocket and echoed by a loopback echo server (libwebsockets), timed
// from the first send to the last message delivered to the script; against a client on
// Python's standard library doing the same against the same peer in the same run.
// Goal: ahead of the Python client. The median single round trip of each is reported as
// the counter "rtt_ms" (no goal).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "brenn/JCBrenn.h"
#include "brenn/JCScriptRuntime.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCArrayBuffer.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCRun.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCTlsData.h"
#include "common/util/Log.h"
#include "oskit/Home.h"
#include "oskit/RunLoop.h"
#include "platform/brennRuntime.h"
#include "servers/WsEchoServer.h"
#include "support/TempDir.h"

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

// A whole engine on the websocket test bundle, as the program runs it headless.
class Engine {
public:
    Engine() {
        oskit::RunLoop::setMain(m_main);
        m_thread = std::thread([this] {
            m_main->addTimer(std::chrono::milliseconds(16), true, [](oskit::Timer&) {
                if (brennRuntime* host = brennRuntime::GetIOSBrennRuntime()) host->renderFrame();
            });
            m_main->run();
        });
        omsa::setTypedArrayAPIVersion(12.0f);
        oskit::setHomeDirectory(m_home.path());
        oskit::Bundle::main().setResourcePath(OMSA_SOURCE_DIR "/tests/bundles/websocket");
        onMain([this] {
            m_host = std::make_unique<brennRuntime>(nullptr, brennRuntime::Rect{0, 0, 1024, 768}, 3);
            m_host->onGLReady(1024, 768, 3);
        });
        while (omsa::JCScriptRuntime::s_JSRT->getThreadState() != omsa::JCScriptRuntime::THREAD_RUNNING) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ~Engine() {
        onMain([this] {
            m_host->destory();
            m_host.reset();
        });
        m_main->stop();
        m_thread.join();
        oskit::RunLoop::setMain(nullptr);
    }
    void onMain(std::function<void()> fn) {
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> finished = done->get_future();
        m_main->post([fn, done] {
            fn();
            done->set_value();
        });
        finished.wait();
    }
    // The script value of text as a number, evaluated on the script thread.
    double eval(const std::string& text) {
        auto done = std::make_shared<std::promise<double>>();
        std::future<double> result = done->get_future();
        omsa::JCScriptRuntime::s_JSRT->m_kScriptThread.post([text, done] {
            JSValueRef value = nullptr;
            omsa::__JSRun::Run(text.c_str(), &value);
            done->set_value(value ? JSValueToNumber(omsa::__TlsData::GetCurContext(), value, nullptr) : -1);
        });
        return result.get();
    }
    // Waits until the script expression is a number other than 0; its value.
    double waitFor(const std::string& text) {
        for (;;) {
            const double v = eval(text);
            if (v != 0) return v;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

private:
    std::shared_ptr<oskit::RunLoop> m_main = oskit::RunLoop::create();
    std::thread m_thread;
    omsa_test::TempDir m_home;
    std::unique_ptr<brennRuntime> m_host;
};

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
    Engine engine;
    engine.eval(kScript);
    engine.eval("connect('ws://127.0.0.1:" + std::to_string(peer().port()) + "/'); 0");
    engine.waitFor("count('open')");
    // One burst untimed, so that the timed ones run the script's compiled code.
    engine.eval("burst(" + std::to_string(kCount) + ", " + std::to_string(kSize) + "); 0");
    engine.waitFor("window.burstMs");
    double rtt = 0;
    for (auto _ : state) {
        engine.eval("burst(" + std::to_string(kCount) + ", " + std::to_string(kSize) + "); 0");
        state.SetIterationTime(engine.waitFor("window.burstMs") / 1000.0);
        engine.eval("trips(" + std::to_string(kRounds) + "); 0");
        rtt = engine.waitFor("window.rttMs");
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
