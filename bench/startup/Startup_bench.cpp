// Start-up: from exec to the end of a run of one frame of the sample bundle
// (`tarkoBT --frames 1`, headless, its home kept from round to round as a player's is)
// against the bare program beside this file, which makes the same kind of GL context and
// drawable and a JavaScriptCore context, clears and shows one frame, and ends as cleanly.
// Both run in alternating rounds after a warm-up of each; "ratio" is the median of the
// rounds' tarkoBT time over their bare time. The goal is 1.3.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/Median.h"

extern char** environ;

namespace {

// The wall time of one run of argv, output discarded; negative when it did not end with
// status 0.
double runMs(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    const auto t1 = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

void BM_StartupOverBareRatio(benchmark::State& state) {
    char pattern[] = "/tmp/startup_bench.XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        state.SkipWithError("cannot make a home directory");
        return;
    }
    const std::string home = pattern;
    const std::vector<std::string> app = {OMSA_TARKOBT, "--bundle", OMSA_SOURCE_DIR "/examples/hello", "--home", home,
                                          "--frames", "1"};
    const std::vector<std::string> bare = {OMSA_BARE_START};
    // The first run of each fills the caches a player's later starts find (the shader
    // cache, the page cache).
    if (runMs(app) < 0 || runMs(bare) < 0) {
        state.SkipWithError("a start failed");
        std::filesystem::remove_all(home);
        return;
    }
    std::vector<double> apps, bares, ratios;
    for (auto _ : state) {
        const double b = runMs(bare);
        const double a = runMs(app);
        if (a < 0 || b < 0) {
            state.SkipWithError("a start failed");
            break;
        }
        apps.push_back(a);
        bares.push_back(b);
        ratios.push_back(a / b);
    }
    std::filesystem::remove_all(home);
    state.counters["tarkoBT_ms"] = omsa_bench::median(apps);
    state.counters["bare_ms"] = omsa_bench::median(bares);
    state.counters["ratio"] = omsa_bench::median(ratios);
}
BENCHMARK(BM_StartupOverBareRatio)->Unit(benchmark::kMillisecond)->Iterations(21);

}  // namespace
