// Start-up and exit of tarkoBT playing the sample bundle, each against the bare program
// beside this file, which makes the same kind of GL context and drawable and a
// JavaScriptCore context, clears and shows one frame.
//   BM_StartupOverBareRatio: from exec to the first frame shown. tarkoBT plays one frame
//   (`--frames 1`, headless, its home kept from round to round as a player's is): its run
//   ends once that frame is drawn, and the engine's stop then says "render will exit";
//   the bare program says "frame shown". The clock stops at those lines, not at the
//   processes' ends.
//   BM_ExitOverBareRatio: from SIGTERM to the process reaped, sent once the first frames
//   are shown: tarkoBT's simulation script says so on standard error after two frames
//   ("steady"), the bare program (`--until-sigterm`) after its frame.
// Both sides run in alternating rounds (which goes first alternates too) after a warm-up
// of each; "ratio" is the median of the rounds' tarkoBT time over their bare time. The
// goal is 1.3. Every round also times first-touch page faults ("fault_us", their median),
// of which a start takes thousands, and reads the load average ("load", the median of
// the rounds' one-minute figure): the figures are given with them.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/support/FaultCost.h"
#include "bench/support/Median.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Side {
    std::vector<std::string> args;
    const char* marker;  // the line on standard error that ends the start
    int status;          // the exit status of a good run
};

// Spawns argv (standard output discarded) and reads its standard error until the marker
// line. Start: the time from the spawn to that line. Exit: SIGTERM is sent at that line,
// and the time runs from there to the process reaped. Negative when the line never came
// or the run did not end with the side's status.
double runMs(const Side& side, bool exit) {
    std::vector<char*> argv;
    for (const std::string& a : side.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    Clock::time_point t0 = Clock::now();
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return -1;
    }
    double ms = -1;
    bool seen = false;
    std::string pending;
    char chunk[4096];
    for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) > 0;) {
        if (seen) continue;  // drained until the end
        pending.append(chunk, static_cast<size_t>(n));
        if (pending.find(side.marker) == std::string::npos) continue;
        seen = true;
        if (exit) {
            t0 = Clock::now();
            kill(pid, SIGTERM);
        } else {
            ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        }
    }
    close(fds[0]);
    if (!seen) kill(pid, SIGKILL);
    int status = 0;
    const bool reaped = waitpid(pid, &status, 0) == pid;
    if (exit && seen) ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    if (!reaped || !WIFEXITED(status) || WEXITSTATUS(status) != side.status) return -1;
    return ms;
}

// Times the two sides in alternating rounds and sets the counters.
void compare(benchmark::State& state, const Side& app, const Side& bare, bool exit) {
    // The first run of each fills the caches a player's later starts find (the shader
    // cache, the page cache).
    if (runMs(app, exit) < 0 || runMs(bare, exit) < 0) {
        state.SkipWithError("a run failed");
        return;
    }
    std::vector<double> apps, bares, ratios, faults, loads;
    bool appFirst = true;
    for (auto _ : state) {
        double a = 0, b = 0;
        if (appFirst) {
            a = runMs(app, exit);
            b = runMs(bare, exit);
        } else {
            b = runMs(bare, exit);
            a = runMs(app, exit);
        }
        appFirst = !appFirst;
        if (a < 0 || b < 0) {
            state.SkipWithError("a run failed");
            return;
        }
        apps.push_back(a);
        bares.push_back(b);
        ratios.push_back(a / b);
        faults.push_back(omsa_bench::pageFaultMicros(256, 5));
        double load = 0;
        if (getloadavg(&load, 1) == 1) loads.push_back(load);
    }
    state.counters["tarkoBT_ms"] = omsa_bench::median(apps);
    state.counters["bare_ms"] = omsa_bench::median(bares);
    state.counters["ratio"] = omsa_bench::median(ratios);
    state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters["rounds"] = static_cast<double>(ratios.size());
    state.counters["fault_us"] = omsa_bench::median(faults);
    state.counters["load"] = omsa_bench::median(loads);
}

// A home directory for tarkoBT's runs, removed at the end.
class Home {
public:
    Home() {
        char pattern[] = "/tmp/startup_bench.XXXXXX";
        if (mkdtemp(pattern) != nullptr) m_sPath = pattern;
    }
    ~Home() {
        if (!m_sPath.empty()) std::filesystem::remove_all(m_sPath);
    }
    const std::string& path() const { return m_sPath; }

private:
    std::string m_sPath;
};

void BM_StartupOverBareRatio(benchmark::State& state) {
    Home home;
    if (home.path().empty()) {
        state.SkipWithError("cannot make a home directory");
        return;
    }
    const Side app{
        {OMSA_TARKOBT, "--bundle", OMSA_SOURCE_DIR "/examples/hello", "--home", home.path(), "--frames", "1"},
        "render will exit",
        0};
    const Side bare{{OMSA_BARE_START}, "frame shown", 0};
    compare(state, app, bare, false);
}
BENCHMARK(BM_StartupOverBareRatio)->Unit(benchmark::kMillisecond)->Iterations(21);

void BM_ExitOverBareRatio(benchmark::State& state) {
    Home home;
    const std::string sim = home.path() + "/steady.sim";
    if (home.path().empty() || !(std::ofstream(sim) << "ticks 2\neval console.error('steady')\n")) {
        state.SkipWithError("cannot write the simulation script");
        return;
    }
    // SIGTERM ends a run with status 128 + 15.
    const Side app{{OMSA_TARKOBT, "--bundle", OMSA_SOURCE_DIR "/examples/hello", "--home", home.path() + "/home",
                    "--sim", sim},
                   "steady",
                   128 + SIGTERM};
    const Side bare{{OMSA_BARE_START, "--until-sigterm"}, "frame shown", 0};
    compare(state, app, bare, true);
}
BENCHMARK(BM_ExitOverBareRatio)->Unit(benchmark::kMillisecond)->Iterations(21);

}  // namespace
