// A hundred reloads in a row: every generation ends with its thread and its script
// context, so the process keeps its thread count, its file handles and its memory. A
// burst of reload requests restarts the script once.
#include <dirent.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <fstream>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

#include "EngineFixture.h"
#include "oskit/ClassRegistry.h"
#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

// The names of the process's threads, as the OS keeps them (15 characters at most).
std::vector<std::string> threadNames() {
    std::vector<std::string> names;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.') continue;
            std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
            std::string name;
            std::getline(comm, name);
            names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

int countNamed(const std::vector<std::string>& names, const std::string& name) {
    return static_cast<int>(std::count(names.begin(), names.end(), name));
}

// The number of open file descriptors.
int openFiles() {
    int n = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] != '.') ++n;
        }
        closedir(dir);
    }
    return n;
}

// Resident memory in MB.
double residentMB() {
    long long size = 0, resident = 0;
    if (FILE* fp = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(fp, "%lld %lld", &size, &resident) != 2) resident = 0;
        std::fclose(fp);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

TEST_F(EngineTest, AHundredReloadsKeepThreadsAndMemoryFlat) {
    startEngine("frameloop");
    // Each generation draws, hands frames over and allocates script objects.
    auto generation = [this] {
        reload();
        ASSERT_TRUE(evalUntil("window.draws >= 2"));
        eval("window.garbage = []; for (var i = 0; i < 2000; i++) window.garbage.push({i: i, s: 'x' + i});");
    };
    // The first reloads warm up the process (lazily started helper threads, caches).
    for (int i = 0; i < 10; ++i) ASSERT_NO_FATAL_FAILURE(generation());
    const std::vector<std::string> threadsBefore = threadNames();
    const int filesBefore = openFiles();
    const double memoryBefore = residentMB();

    for (int i = 0; i < 100; ++i) ASSERT_NO_FATAL_FAILURE(generation()) << "reload " << i;

    const std::vector<std::string> threadsAfter = threadNames();
    const int filesAfter = openFiles();
    const double memoryAfter = residentMB();
    std::printf("threads %zu -> %zu, open files %d -> %d, resident memory %.1f MB -> %.1f MB\n",
                threadsBefore.size(), threadsAfter.size(), filesBefore, filesAfter, memoryBefore, memoryAfter);
    // The same download threads. The script engine starts and ends helper threads of its
    // own on its own schedule (some named after the thread that started them), so the
    // total may move by a few, while a thread kept per generation would add a hundred.
    EXPECT_EQ(countNamed(threadsAfter, "download thread"), countNamed(threadsBefore, "download thread"));
    EXPECT_LE(threadsAfter.size(), threadsBefore.size() + 3);
    // A handle kept per generation (a file, a pipe of a thread's run loop) would add a
    // hundred.
    EXPECT_LE(filesAfter, filesBefore + 3);
    // A generation that kept its context would hold several MB: 100 of them would show.
    EXPECT_LT(memoryAfter - memoryBefore, 40.0);
}

// Scripts that ask for a reload many times in a row: the first request of a generation
// queues the reload, the others are dropped until the next generation starts (one line
// says so), so every burst restarts the script once and the main thread stays free.
TEST_F(EngineTest, ABurstOfReloadRequestsRestartsTheScriptOnce) {
    startEngine("nodraw");
    omsa_test::LogCapture log;
    constexpr int kBursts = 5;
    for (int burst = 0; burst < kBursts; ++burst) {
        eval("window.oldGeneration = true");
        const int before = generations();
        eval("for (var i = 0; i < 100; i++) reloadJS(); 0");
        waitForGeneration(before);
        EXPECT_EQ(eval("typeof window.oldGeneration"), "undefined") << "burst " << burst;
    }
    // Every reload that was queued has run once the main thread reaches this.
    onMain([] {});
    EXPECT_EQ(log.count("JCBrenn::reload start..."), static_cast<size_t>(kBursts)) << log.text();
    EXPECT_EQ(log.count("a reload is already pending"), static_cast<size_t>(kBursts)) << log.text();
    // The next request is a new one: it reloads again.
    const int before = generations();
    eval("reloadJS(); 0");
    waitForGeneration(before);
    onMain([] {});
    EXPECT_EQ(log.count("JCBrenn::reload start..."), static_cast<size_t>(kBursts + 1));
}

// The same from the start script: a hundred requests at each of the first four starts
// give four restarts, after which the fifth generation keeps running.
TEST_F(EngineTest, ReloadRequestsOfAStartScriptRestartItOncePerStart) {
    // Every start reports its number to the main thread through this class.
    std::mutex lock;
    std::condition_variable reported;
    std::vector<int> starts;
    struct Unregister {
        ~Unregister() { oskit::ClassRegistry::shared().unregisterClass("ReloadProbe"); }
    } unregister;
    oskit::ClassRegistry::shared().registerClass("ReloadProbe");
    oskit::ClassRegistry::shared().addClassMethod("ReloadProbe", "started:", [&](const oskit::ClassRegistry::Args& a) {
        {
            std::lock_guard<std::mutex> hold(lock);
            starts.push_back(a.empty() ? -1 : a[0].get<int>());
        }
        reported.notify_all();
    });
    startEngine("reloadburst");
    {
        std::unique_lock<std::mutex> hold(lock);
        ASSERT_TRUE(reported.wait_for(hold, kBound, [&] { return !starts.empty() && starts.back() >= 5; }));
    }
    // Reloads still queued would run before this and start a sixth generation.
    onMain([] {});
    ASSERT_TRUE(evalUntil("window.frames >= 2"));
    EXPECT_EQ(eval("window.starts"), "5");
    EXPECT_EQ(omsa_test::readFile(engine()->m_sAppCachePath + "/starts.txt"), "5");
    {
        std::lock_guard<std::mutex> hold(lock);
        EXPECT_EQ(starts, (std::vector<int>{1, 2, 3, 4, 5}));
    }
}

}  // namespace OMSA_UNITY_ID
