// Start-up: from exec to the first frame shown of the sample bundle, against the bare
// program beside this file, which makes the same kind of GL context and drawable and a
// JavaScriptCore context, clears and shows one frame. tarkoBT plays two frames
// (`--frames 2`, headless, its home kept from round to round as a player's is): the
// second frame is handed over only once the first was drawn, and the engine's stop then
// says "render will exit"; the bare program says "frame shown". The clock stops at those
// lines, not at the processes' ends. Both run in alternating rounds after a warm-up of
// each; "ratio" is the median of the rounds' tarkoBT time over their bare time. The goal
// is 1.3.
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

constexpr const char* kAppMarker = "render will exit";
constexpr const char* kBareMarker = "frame shown";

// The wall time from the spawn of argv to the line marker on its standard error (its
// standard output discarded); negative when the line never came or the run did not end
// with status 0.
double runMs(const std::vector<std::string>& args, const char* marker) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return -1;
    }
    double ms = -1;
    std::string pending;
    char chunk[4096];
    for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) > 0;) {
        if (ms >= 0) continue;  // drained until the end
        pending.append(chunk, static_cast<size_t>(n));
        if (pending.find(marker) != std::string::npos) {
            ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        }
    }
    close(fds[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return ms;
}

void BM_StartupOverBareRatio(benchmark::State& state) {
    char pattern[] = "/tmp/startup_bench.XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        state.SkipWithError("cannot make a home directory");
        return;
    }
    const std::string home = pattern;
    const std::vector<std::string> app = {OMSA_TARKOBT, "--bundle", OMSA_SOURCE_DIR "/examples/hello", "--home", home,
                                          "--frames", "2"};
    const std::vector<std::string> bare = {OMSA_BARE_START};
    // The first run of each fills the caches a player's later starts find (the shader
    // cache, the page cache).
    if (runMs(app, kAppMarker) < 0 || runMs(bare, kBareMarker) < 0) {
        state.SkipWithError("a start failed");
        std::filesystem::remove_all(home);
        return;
    }
    std::vector<double> apps, bares, ratios;
    for (auto _ : state) {
        const double b = runMs(bare, kBareMarker);
        const double a = runMs(app, kAppMarker);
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
