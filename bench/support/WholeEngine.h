#pragma once
// A whole engine in the benchmark process, as the program runs it headless: a main
// thread with its run loop and a frame timer that renders one frame a tick, the runtime
// host over no GL view, the engine started on a bundle and its script thread running.
// The benchmark thread hands work to the main and script threads and waits for it.
// The engine logs errors only: its information lines are not measured.
//
// DoneReport is the script's way back: the global function benchDone(n) that a
// benchmark script calls when its work is done, waited for on the benchmark thread.
#include <JavaScriptCore/JavaScript.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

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
#include "support/TempDir.h"

namespace omsa_bench {

class WholeEngine {
public:
    // Starts the engine on the bundle in bundleDir and waits until its script thread runs.
    explicit WholeEngine(const std::string& bundleDir) {
        oskit::RunLoop::setMain(m_main);
        m_thread = std::thread([this] {
            m_main->addTimer(std::chrono::milliseconds(16), true, [](oskit::Timer&) {
                if (brennRuntime* host = brennRuntime::GetIOSBrennRuntime()) host->renderFrame();
            });
            m_main->run();
        });
        omsa::setTypedArrayAPIVersion(12.0f);
        oskit::setHomeDirectory(m_home.path());
        oskit::Bundle::main().setResourcePath(bundleDir);
        onMain([this] {
            m_host = std::make_unique<brennRuntime>(nullptr, brennRuntime::Rect{0, 0, 1024, 768}, 3);
            m_host->onGLReady(1024, 768, 3);
        });
        omsa::JCScriptRuntime* runtime = m_host->scriptRuntime();
        runtime->scriptThread().on(omsa::JCWorkerThread::EVENT_THREAD_START, [this](auto) {
            { std::lock_guard<std::mutex> lock(m_kLock); }
            m_kStarted.notify_all();
        });
        {
            std::unique_lock<std::mutex> lock(m_kLock);
            m_kStarted.wait(lock, [runtime] {
                return runtime->getThreadState() == omsa::JCScriptRuntime::THREAD_RUNNING;
            });
        }
        omsa::g_nDebugLevel = 1;
    }
    ~WholeEngine() {
        onMain([this] {
            m_host->destory();
            m_host.reset();
        });
        m_main->stop();
        m_thread.join();
        oskit::RunLoop::setMain(nullptr);
    }
    WholeEngine(const WholeEngine&) = delete;
    WholeEngine& operator=(const WholeEngine&) = delete;

    // Runs fn on the main thread and waits for it.
    void onMain(const std::function<void()>& fn) {
        std::promise<void> done;
        m_main->post([&] {
            fn();
            done.set_value();
        });
        done.get_future().wait();
    }
    // Runs fn on the script thread and waits for it.
    void onScript(const std::function<void()>& fn) {
        std::promise<void> done;
        m_host->scriptRuntime()->scriptThread().post([&] {
            fn();
            done.set_value();
        });
        done.get_future().wait();
    }
    // The script value of text as a number, evaluated on the script thread; -1 when
    // the text gives no value.
    double eval(const std::string& text) {
        double result = -1;
        onScript([&] {
            JSValueRef value = nullptr;
            omsa::__JSRun::Run(text.c_str(), &value);
            if (value != nullptr) result = JSValueToNumber(omsa::__TlsData::GetCurContext(), value, nullptr);
        });
        return result;
    }

private:
    std::mutex m_kLock;
    std::condition_variable m_kStarted;
    omsa_test::TempDir m_home;
    std::shared_ptr<oskit::RunLoop> m_main = oskit::RunLoop::create();
    std::thread m_thread;
    std::unique_ptr<brennRuntime> m_host;
};

// The number a script passes to benchDone, one report at a time.
class DoneReport {
public:
    // Script thread: defines the global function benchDone(n); without n it reports -2.
    static void install() {
        JSContextRef ctx = omsa::__TlsData::GetCurContext();
        omsa::JSStringHolder name("benchDone");
        JSObjectSetProperty(ctx, JSContextGetGlobalObject(ctx), name.get(),
                            JSObjectMakeFunctionWithCallback(ctx, name.get(), &benchDone), 0, nullptr);
    }
    // Forgets the last report: call before the work that reports starts.
    static void expect() {
        std::lock_guard<std::mutex> lock(s_kLock);
        s_bReported = false;
    }
    // Waits for the report after expect(); its number.
    static double wait() {
        std::unique_lock<std::mutex> lock(s_kLock);
        s_kDone.wait(lock, [] { return s_bReported; });
        return s_dValue;
    }

private:
    static JSValueRef benchDone(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[],
                                JSValueRef*) {
        {
            std::lock_guard<std::mutex> lock(s_kLock);
            s_dValue = argc > 0 ? JSValueToNumber(ctx, argv[0], nullptr) : -2;
            s_bReported = true;
        }
        s_kDone.notify_all();
        return JSValueMakeUndefined(ctx);
    }

    static inline std::mutex s_kLock;
    static inline std::condition_variable s_kDone;
    static inline bool s_bReported = false;
    static inline double s_dValue = 0;
};

}  // namespace omsa_bench
