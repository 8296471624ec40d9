// A hundred reloads in a row: every generation ends with its thread and its script
// context, so the process keeps its thread count and its memory.
#include <dirent.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "EngineFixture.h"

// A small quarantine, so that resident memory shows what stays allocated rather than
// what the address sanitizer holds back from reuse.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=4"; }

namespace {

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

// Resident memory in MB.
double residentMB() {
    long long size = 0, resident = 0;
    if (FILE* fp = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(fp, "%lld %lld", &size, &resident) != 2) resident = 0;
        std::fclose(fp);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

}  // namespace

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
    const double memoryBefore = residentMB();

    for (int i = 0; i < 100; ++i) ASSERT_NO_FATAL_FAILURE(generation()) << "reload " << i;

    const std::vector<std::string> threadsAfter = threadNames();
    const double memoryAfter = residentMB();
    std::printf("threads %zu -> %zu, resident memory %.1f MB -> %.1f MB\n", threadsBefore.size(),
                threadsAfter.size(), memoryBefore, memoryAfter);
    // The same download threads. The script engine starts and ends helper threads of its
    // own on its own schedule (some named after the thread that started them), so the
    // total may move by a few, while a thread kept per generation would add a hundred.
    EXPECT_EQ(countNamed(threadsAfter, "download thread"), countNamed(threadsBefore, "download thread"));
    EXPECT_LE(threadsAfter.size(), threadsBefore.size() + 3);
    // A generation that kept its context would hold several MB: 100 of them would show.
    EXPECT_LT(memoryAfter - memoryBefore, 40.0);
}
