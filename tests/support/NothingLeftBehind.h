#pragma once
// Checks that a test which started an engine or a runtime host leaves nothing behind: no
// engine object, renderer, script runtime, decode thread, host or host-owned bundle source
// still registered, and no more threads than before it started.
//
// Make it the first member of a fixture (or the first local of a test): it takes the
// thread count when it is built, before the fixture starts anything, and checks when it
// goes, after the fixture's tear-down and every other member (servers included).
//
// Threads that libraries keep for themselves are not the engine's:
// - ThreadSanitizer starts its background thread when the process first starts a thread:
//   a warm-up starts (and joins) one before the count is taken.
// - JavaScriptCore runs one unnamed thread of its own (it takes the name of the thread
//   that made it) from its first script context on; it ends it after a while without
//   work and starts it again when scripts run. A warm-up makes and drops a context on a
//   thread of its own before each count, so that the count includes that thread.
// - Mesa starts its llvmpipe rasterizers, queue threads and shader-cache thread for good
//   when the process first opens its display: the threads that making the first GL view
//   starts are added to the count (allowThreadsStartedBy).
// - JavaScriptCore's pools of "HeapHelper" and "JITWorker" threads grow and shrink with
//   the script's load (one to three JIT workers, for instance): threads of those names
//   are never counted.
// - JavaScriptCore's signal sender, which its execution time limit (set for every script
//   thread) starts once and keeps for the process: its name ends in "Signal Sender".
// - The web engine's threads, which the first web view starts for the life of the
//   process (oskit/web/WebEngine.h): "WebEngine" and the threads started from it, its
//   memory watch "WebMemoryWatch", GLib's "gmain", "gdbus" and "pool-*", WebKit's
//   "ebsiteDataStore", "PressureMonitor", "ReceiveQueue" and "VBlankMonitor", and Mesa's
//   rasterizers ("llvmpipe-N") and shader
//   cache ("...:disk$N"), which the engine's display brings as a GL view's does.
#include <JavaScriptCore/JavaScript.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "brenn/JCBrenn.h"
#include "brenn/JCScriptRuntime.h"
#include "platform/brennRuntime.h"
#include "support/GiveUp.h"

namespace omsa_test {

// One thread of this process as /proc/self/task lists it.
struct ProcessThread {
    long id;
    std::string name;
};

inline std::vector<ProcessThread> processThreads() {
    std::vector<ProcessThread> threads;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir("/proc/self/task"), closedir);
    if (!dir) return threads;
    while (const dirent* entry = readdir(dir.get())) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string name;
        std::getline(comm, name);
        threads.push_back({std::atol(entry->d_name), name});
    }
    return threads;
}

// The threads that count: all but those of JavaScriptCore's on-demand pools and the web
// engine's.
inline size_t processThreadCount() {
    size_t n = 0;
    for (const ProcessThread& t : processThreads()) {
        const bool signalSender = t.name.ends_with("Signal Sender");
        const bool webEngine = t.name == "WebEngine" || t.name == "WebMemoryWatch" || t.name == "gmain" ||
                               t.name == "gdbus" || t.name.starts_with("pool-") || t.name == "ebsiteDataStore" ||
                               t.name == "PressureMonitor" || t.name == "ReceiveQueue" || t.name == "VBlankMonitor" ||
                               t.name.starts_with("llvmpipe-") || t.name.find(":disk$") != std::string::npos;
        if (t.name != "HeapHelper" && t.name != "JITWorker" && !signalSender && !webEngine) ++n;
    }
    return n;
}

// A joined thread leaves /proc/self/task a moment after the join returns (the kernel
// wakes the joiner before it removes the task), and nothing signals that moment: look
// again until the condition holds or the bound passes.
template <class Pred>
bool waitForThreads(Pred pred, std::chrono::milliseconds bound = omsa_test::kGiveUp) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class NothingLeftBehind {
public:
    enum class WarmUp { None, ScriptEngine };

    explicit NothingLeftBehind(WarmUp warmUp = WarmUp::None) : m_nAllowed(processThreadCount()) {
        static bool s_bThreadStarted = false;
        if (!s_bThreadStarted) {
            s_bThreadStarted = true;
            m_nAllowed += threadsLeftBy([] {});
        }
        if (warmUp == WarmUp::ScriptEngine) warmUpScriptEngine();
    }
    ~NothingLeftBehind() { check(); }
    NothingLeftBehind(const NothingLeftBehind&) = delete;
    NothingLeftBehind& operator=(const NothingLeftBehind&) = delete;

    // Script contexts: makes and drops one on a thread of its own, which (re)starts the
    // thread JavaScriptCore keeps. Call it before the test first uses JavaScriptCore.
    void warmUpScriptEngine() {
        m_nAllowed += threadsLeftBy([] { JSGlobalContextRelease(JSGlobalContextCreate(nullptr)); });
    }

    // Runs fn, whose new threads a library keeps for the life of the process: making the
    // first GL view, which opens Mesa's display. Nothing else may start threads meanwhile.
    template <class Fn>
    void allowThreadsStartedBy(Fn fn) {
        const size_t before = processThreadCount();
        fn();
        const size_t after = processThreadCount();
        if (after > before) m_nAllowed += after - before;
    }

private:
    // Runs fn on a thread of its own; the number of threads it left running.
    static size_t threadsLeftBy(void (*fn)()) {
        const size_t before = processThreadCount();
        long id = 0;
        std::thread([&id, fn] {
            id = static_cast<long>(syscall(SYS_gettid));
            fn();
        }).join();
        const bool gone = waitForThreads([id] {
            for (const ProcessThread& t : processThreads()) {
                if (t.id == id) return false;
            }
            return true;
        });
        if (!gone) ADD_FAILURE() << "the warm-up thread did not end";
        const size_t after = processThreadCount();
        return after > before ? after - before : 0;
    }

    void check() const {
        EXPECT_EQ(omsa::JCBrenn::s_pBrenn, nullptr) << "an engine object is left";
        EXPECT_EQ(omsa::JCBrenn::s_pBrennRender.get(), nullptr) << "a renderer is left";
        EXPECT_EQ(omsa::JCBrenn::s_pAssetsFiles, nullptr) << "the bundle's file source is still registered";
        EXPECT_EQ(omsa::g_DecThread, nullptr) << "the image decode thread is left";
        EXPECT_EQ(omsa::JCScriptRuntime::current(), nullptr) << "a script runtime is left on the test's thread";
        EXPECT_EQ(brennRuntime::GetIOSBrennRuntime(), nullptr) << "a runtime host is left";
        if (!waitForThreads([this] { return processThreadCount() <= m_nAllowed; })) {
            std::string names;
            for (const ProcessThread& t : processThreads()) names += " [" + t.name + "]";
            ADD_FAILURE() << "threads are left: " << processThreadCount() << " running, " << m_nAllowed
                          << " before the test:" << names;
        }
    }

    size_t m_nAllowed = 0;
};

}  // namespace omsa_test
