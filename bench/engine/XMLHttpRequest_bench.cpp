// A 100 MB GET through the script's "_XMLHttpRequest" in byte form, on a whole engine
// (host, engine object, script thread, download threads), timed from getData to the call
// of the completion function on the script thread; against the curl tool fetching the
// same loopback URL to /dev/null in the same run. Goal: within 1.5 times curl.
#include <JavaScriptCore/JavaScript.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <httplib.h>

#include "brenn/JCScriptRuntime.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCArrayBuffer.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCHolders.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCRun.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCTlsData.h"
#include "common/JCWorkerThread.h"
#include "common/util/Log.h"
#include "oskit/Home.h"
#include "oskit/RunLoop.h"
#include "platform/brennRuntime.h"
#include "servers/LoopbackServer.h"
#include "support/TempDir.h"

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

// The completion function's report: the length the script received.
std::mutex g_lock;
std::condition_variable g_done;
double g_received = -1;

JSValueRef benchDone(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[], JSValueRef*) {
    {
        std::lock_guard<std::mutex> lock(g_lock);
        g_received = argc > 0 ? JSValueToNumber(ctx, argv[0], nullptr) : -2;
    }
    g_done.notify_all();
    return JSValueMakeUndefined(ctx);
}

// The engine as the program runs it, over no GL view, on the request test bundle.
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
        oskit::Bundle::main().setResourcePath(OMSA_TEST_BUNDLES "/xhr");
        onMain([this] {
            m_host = std::make_unique<brennRuntime>(nullptr, brennRuntime::Rect{0, 0, 1024, 768}, 3);
            m_host->onGLReady(1024, 768, 3);
        });
        omsa::JCScriptRuntime* runtime = omsa::JCScriptRuntime::s_JSRT;
        runtime->m_kScriptThread.on(omsa::JCWorkerThread::EVENT_THREAD_START, [this](auto) {
            { std::lock_guard<std::mutex> lock(m_kLock); }
            m_kStarted.notify_all();
        });
        {
            std::unique_lock<std::mutex> lock(m_kLock);
            m_kStarted.wait(lock, [runtime] {
                return runtime->getThreadState() == omsa::JCScriptRuntime::THREAD_RUNNING;
            });
        }
        omsa::g_nDebugLevel = 1;  // errors only: the engine's information lines are not measured
        onScript([] {
            JSContextRef ctx = omsa::__TlsData::GetCurContext();
            omsa::JSStringHolder name("benchDone");
            JSObjectSetProperty(ctx, JSContextGetGlobalObject(ctx), name.get(),
                                JSObjectMakeFunctionWithCallback(ctx, name.get(), &benchDone), 0, nullptr);
        });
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

    void onMain(const std::function<void()>& fn) {
        std::promise<void> done;
        m_main->post([&] {
            fn();
            done.set_value();
        });
        done.get_future().wait();
    }
    void onScript(const std::function<void()>& fn) {
        std::promise<void> done;
        omsa::JCScriptRuntime::s_JSRT->m_kScriptThread.post([&] {
            fn();
            done.set_value();
        });
        done.get_future().wait();
    }

private:
    std::mutex m_kLock;
    std::condition_variable m_kStarted;
    omsa_test::TempDir m_home;
    std::shared_ptr<oskit::RunLoop> m_main = oskit::RunLoop::create();
    std::thread m_thread;
    std::unique_ptr<brennRuntime> m_host;
};

void BM_XMLHttpRequest100MBAsBytes(benchmark::State& state) {
    const std::string url = server().url("/big");
    Engine engine;
    const std::string start = "var r = new _XMLHttpRequest(); r._open('GET', '" + url + "', true);"
                              "r.responseTypeCode = 4;"
                              "r.setPostCB(function (buffer, text) { benchDone(buffer.byteLength); },"
                              "            function (result, status) { benchDone(-result - status); });"
                              "r.getData('" + url + "');";
    for (auto _ : state) {
        {
            std::lock_guard<std::mutex> lock(g_lock);
            g_received = -1;
        }
        engine.onScript([&start] { omsa::__JSRun::Run(start.c_str()); });
        std::unique_lock<std::mutex> lock(g_lock);
        g_done.wait(lock, [] { return g_received != -1; });
        if (g_received != static_cast<double>(kBigSize)) state.SkipWithError("the request failed");
        lock.unlock();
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
