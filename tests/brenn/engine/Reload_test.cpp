// A hundred reloads in a row: every generation ends with its thread and its script
// context, so the process keeps its thread count and its memory.
#include <dirent.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "EngineFixture.h"

// A small quarantine, so that resident memory shows what stays allocated rather than
// what the address sanitizer holds back from reuse.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=4"; }

namespace {

int threadCount() {
    int n = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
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
    const int threadsBefore = threadCount();
    const double memoryBefore = residentMB();

    for (int i = 0; i < 100; ++i) ASSERT_NO_FATAL_FAILURE(generation()) << "reload " << i;

    const int threadsAfter = threadCount();
    const double memoryAfter = residentMB();
    std::printf("threads %d -> %d, resident memory %.1f MB -> %.1f MB\n", threadsBefore, threadsAfter, memoryBefore,
                memoryAfter);
    EXPECT_EQ(threadsAfter, threadsBefore);
    // A generation that kept its context would hold several MB: 100 of them would show.
    EXPECT_LT(memoryAfter - memoryBefore, 40.0);
}
