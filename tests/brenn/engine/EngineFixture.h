#pragma once
// A whole engine in the test process, as the program runs it: a main thread with its run
// loop and a frame timer that renders one frame a tick, the runtime host over no GL view
// and the engine started on a bundle of tests/bundles. The test thread hands work to the
// main thread and to the script thread and waits for the results with bounded waits.
// When the test has ended, nothing of the engine is left: no engine object, script
// runtime, host or thread.
#include <JavaScriptCore/JavaScript.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "brenn/JCBrenn.h"
#include "brenn/JCScriptRuntime.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCArrayBuffer.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCRun.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCTlsData.h"
#include "oskit/GlView.h"
#include "oskit/Home.h"
#include "oskit/RunLoop.h"
#include "platform/CToObjectC.h"
#include "platform/brennRuntime.h"
#include "render/JCBrennRender.h"
#include "support/GiveUp.h"
#include "support/LogCapture.h"
#include "support/NothingLeftBehind.h"
#include "support/TempDir.h"

// A text as a script string literal between single quotes; the tests' texts (URLs,
// paths) hold no quote or backslash.
inline std::string js(const std::string& text) { return "'" + text + "'"; }

class EngineTest : public testing::Test {
protected:
    static constexpr std::chrono::seconds kBound = omsa_test::kGiveUp;

    // First: it counts the threads before anything starts and checks after everything,
    // the members of derived fixtures included, has gone.
    omsa_test::NothingLeftBehind m_kNothingLeftBehind{omsa_test::NothingLeftBehind::WarmUp::ScriptEngine};

    static std::string bundle(const std::string& name) { return std::string(OMSA_TEST_BUNDLES) + "/" + name; }

    void SetUp() override {
        oskit::RunLoop::setMain(m_main);
        m_mainThread = std::thread([this] {
            m_main->addTimer(std::chrono::milliseconds(16), true, [](oskit::Timer&) {
                if (brennRuntime* host = brennRuntime::GetIOSBrennRuntime()) host->renderFrame();
            });
            m_main->run();
        });
    }

    void TearDown() override {
        onMain([this] {
            if (m_host) m_host->destory();
            m_host.reset();
            m_pEngineLog.reset();
            m_pView.reset();
        });
        m_main->stop();
        m_mainThread.join();
        oskit::RunLoop::setMain(nullptr);
    }

    // The same over a real GL view of the engine's size, which the host gets (GL tests:
    // ThreadSanitizer cannot see into Mesa). Fails the test when no context can be had.
    void startEngineWithGLView(const std::string& bundleName, int width, int height) {
        m_bWithGLView = true;
        startEngine(bundleName, width, height);
        ASSERT_TRUE(m_pView) << "no GL context";
    }

    // Builds the host on the main thread and starts the engine on the bundle.
    void startEngine(const std::string& bundleName, int width = 1024, int height = 768) {
        omsa::setTypedArrayAPIVersion(m_fOSVersion);
        oskit::setHomeDirectory(m_home.path());
        oskit::Bundle::main().setResourcePath(bundle(bundleName));
        onMain([&] {
            // A GL view belongs to the main thread, whose context it makes current. The
            // first one opens Mesa's display, whose threads stay with the process.
            if (m_bWithGLView) {
                m_kNothingLeftBehind.allowThreadsStartedBy([&] { m_pView = oskit::GlView::create({width, height, 3}); });
            }
            m_pEngineLog.reset();
            m_host = std::make_unique<brennRuntime>(m_pView.get(), brennRuntime::Rect{0, 0, 1024, 768}, 3);
            // After the host, which installs the platform's sink that the capture passes on to.
            m_pEngineLog = std::make_unique<omsa_test::LogCapture>();
            m_host->onGLReady(width, height, 3);
        });
        // Every later generation's start wakes the waits for a running script thread.
        runtime()->scriptThread().on(omsa::JCWorkerThread::EVENT_THREAD_START, [this](auto) {
            {
                std::lock_guard<std::mutex> lock(m_kStartLock);
                ++m_nGenerations;
            }
            m_kStarted.notify_all();
        });
        waitForScriptThread();
    }

    // Every log line from the engine's start on.
    const omsa_test::LogCapture& engineLog() { return *m_pEngineLog; }

    omsa::JCBrenn* engine() { return omsa::JCBrenn::s_pBrenn; }
    omsa::JCScriptRuntime* runtime() { return m_host ? m_host->scriptRuntime() : nullptr; }
    omsa::JCBrennRender* render() { return omsa::JCBrenn::s_pBrennRender.get(); }

    // Runs fn on the main thread and waits for it.
    void onMain(std::function<void()> fn) {
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> finished = done->get_future();
        m_main->post([fn, done] {
            fn();
            done->set_value();
        });
        ASSERT_EQ(finished.wait_for(kBound), std::future_status::ready) << "the main thread did not run the task";
    }

    // Waits until the current generation runs its loop, so that posts reach it. The
    // state turns to running as the start event begins; a round trip through the loop
    // then waits out the event's listeners, this fixture's count among them.
    void waitForScriptThread() {
        ASSERT_TRUE(runtime()->waitForThreadState(omsa::JCScriptRuntime::THREAD_RUNNING, kBound))
            << "the script thread did not start";
        onScript<bool>([] { return true; });
    }

    // The number of script-thread starts seen since startEngine (the first may be missed).
    int generations() {
        std::lock_guard<std::mutex> lock(m_kStartLock);
        return m_nGenerations;
    }

    // Waits until more than `after` starts were seen and the script thread runs.
    void waitForGeneration(int after) {
        std::unique_lock<std::mutex> lock(m_kStartLock);
        ASSERT_TRUE(m_kStarted.wait_for(lock, kBound, [&] {
            return m_nGenerations > after &&
                   runtime()->getThreadState() == omsa::JCScriptRuntime::THREAD_RUNNING;
        })) << "no new script thread started";
    }

    // Runs fn on the script thread and returns its result.
    template <class R>
    R onScript(std::function<R()> fn) {
        auto done = std::make_shared<std::promise<R>>();
        std::future<R> result = done->get_future();
        runtime()->scriptThread().post([fn, done] { done->set_value(fn()); });
        if (result.wait_for(kBound) != std::future_status::ready) {
            ADD_FAILURE() << "the script thread did not run the task";
            return R();
        }
        return result.get();
    }

    // Evaluates script text on the script thread; the result's string form.
    std::string eval(const std::string& text) {
        return onScript<std::string>([text] {
            JSValueRef value = nullptr;
            if (!omsa::__JSRun::Run(text.c_str(), &value) || value == nullptr) return std::string("<exception>");
            auto str = omsa::__JSRun::__ToCppString(value, omsa::__TlsData::GetCurContext());
            return std::string(str ? str.get() : "<null>");
        });
    }

    // Evaluates the condition on the script thread every 10 ms until it gives true;
    // false when it did not within the bound.
    bool evalUntil(const std::string& condition) {
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> met = done->get_future();
        auto check = std::make_shared<std::function<void()>>();
        std::weak_ptr<std::function<void()>> again = check;
        *check = [condition, done, again] {
            JSValueRef value = nullptr;
            JSContextRef ctx = omsa::__TlsData::GetCurContext();
            if (omsa::__JSRun::Run(condition.c_str(), &value) && value && JSValueToBoolean(ctx, value)) {
                done->set_value();
                return;
            }
            oskit::RunLoop::current()->addTimer(std::chrono::milliseconds(10), false, [again](oskit::Timer&) {
                if (auto next = again.lock()) (*next)();
            });
        };
        runtime()->scriptThread().post([check] { (*check)(); });
        const bool ok = met.wait_for(kBound) == std::future_status::ready;
        check.reset();  // a pending check finds nothing to run again
        return ok;
    }

    // Ends the running generation and starts the next one, as command 4459 does.
    void reload() {
        const int before = generations();
        onMain([this] {
            CToObjectCRunStopJSLoop();
            engine()->reload();
        });
        waitForGeneration(before);
    }

    // The OS version that picks the typed-array path: the C interface from 10.0 on.
    float m_fOSVersion = 12.0f;
    // Set by startEngineWithGLView.
    bool m_bWithGLView = false;
    std::unique_ptr<oskit::GlView> m_pView;
    omsa_test::TempDir m_home;
    std::shared_ptr<oskit::RunLoop> m_main = oskit::RunLoop::create();
    std::thread m_mainThread;
    std::unique_ptr<brennRuntime> m_host;
    std::unique_ptr<omsa_test::LogCapture> m_pEngineLog;
    std::mutex m_kStartLock;
    std::condition_variable m_kStarted;
    int m_nGenerations = 0;
};
