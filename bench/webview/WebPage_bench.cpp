// The first page shown: tarkoBT opens a web view on a small loopback page (the script's
// brenn.setExternalLink, the platform's overlay) and the clock runs from the load asked
// for (the event log's "webview" "load") to the page's first drawn frame after it loaded
// ("webpage" "drawn"), the web engine's start included (its libraries mapped, its X
// server, GTK and its processes), as a player's first page has it. Against it, the bare
// program beside this file shows the same page with the same engine the same way and
// nothing else, timed from its start (its libraries linked, its X server, GTK, its
// processes) to its "page shown". Memory: the peak
// resident sizes of the program and every process under it (the engine's web and network
// processes and its X server), added up, when the page was shown. Both run in
// alternating rounds after a warm-up of each; "ratio" is the median of the rounds'
// tarkoBT time over their bare time, "memory_ratio" the same of the memory. The goal is
// 1.3 on both. A second row does the same with the page grown to 1 MiB and sent without
// a length, which tarkoBT fetches into a file before it shows it (no goal).
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include <httplib.h>

#include "bench/support/Median.h"
#include "servers/LoopbackServer.h"

extern char** environ;

namespace {

const char* kPage = R"(<!doctype html><html><body style="margin:0;font:16px sans-serif">
<h1 style="color:#1e90ff">Welcome</h1><p>A small page of the publisher's, with a form.</p>
<form><input name="q"><button>Go</button></form></body></html>)";

// The peak resident size (kB) of the process and every process under it, added up.
long treePeakKB(pid_t root) {
    std::map<pid_t, pid_t> parents;
    std::map<pid_t, long> peaks;
    if (DIR* proc = opendir("/proc")) {
        while (dirent* entry = readdir(proc)) {
            const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
            if (pid <= 0) continue;
            std::ifstream status("/proc/" + std::to_string(pid) + "/status");
            for (std::string line; std::getline(status, line);) {
                if (line.rfind("PPid:", 0) == 0) parents[pid] = static_cast<pid_t>(std::atol(line.c_str() + 5));
                if (line.rfind("VmHWM:", 0) == 0) peaks[pid] = std::atol(line.c_str() + 6);
            }
        }
        closedir(proc);
    }
    long total = 0;
    for (const auto& [pid, peak] : peaks) {
        for (pid_t p = pid; p > 1; p = parents.count(p) ? parents[p] : 0) {
            if (p == root) {
                total += peak;
                break;
            }
        }
    }
    return total;
}

struct Round {
    double ms = -1;  // from the first marker to the second
    long kb = 0;     // the tree's peak memory at the second
};

// Spawns argv, times from the line holding first (null: from the spawn) to the line
// holding second on its standard error, takes the memory then and ends the program
// (SIGTERM).
Round run(const std::vector<std::string>& args, const char* first, const char* second) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    Round round;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return round;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    pid_t pid = -1;
    std::chrono::steady_clock::time_point asked = std::chrono::steady_clock::now();
    bool seenFirst = first == nullptr;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return round;
    }
    std::string pending;
    char chunk[4096];
    for (ssize_t n; round.ms < 0 && (n = read(fds[0], chunk, sizeof chunk)) > 0;) {
        pending.append(chunk, static_cast<size_t>(n));
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            const std::string line = pending.substr(0, end);
            if (!seenFirst && line.find(first) != std::string::npos) {
                seenFirst = true;
                asked = std::chrono::steady_clock::now();
            } else if (seenFirst && round.ms < 0 && line.find(second) != std::string::npos) {
                round.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count();
                round.kb = treePeakKB(pid);
                break;
            }
        }
    }
    kill(pid, SIGTERM);
    while (read(fds[0], chunk, sizeof chunk) > 0) {
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return round;
}

// The rounds of one page, served by the handler.
void pageOverBare(benchmark::State& state, const httplib::Server::Handler& handler) {
    omsa_test::LoopbackServer server;
    server.http().Get("/page", handler);
    if (!server.start()) {
        state.SkipWithError("no loopback server");
        return;
    }
    const std::string url = server.url("/page");
    char pattern[] = "/tmp/webpage_bench.XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        state.SkipWithError("cannot make a home directory");
        return;
    }
    const std::string home = pattern;
    {
        std::ofstream sim(home + "/open.sim");
        sim << "eval brenn.setExternalLink(\"" << url << "\", 0, 0, 0, 0, false)\n";
    }
    const std::vector<std::string> app = {OMSA_TARKOBT, "--bundle", OMSA_SOURCE_DIR "/examples/hello",
                                          "--home",     home,       "--sim",
                                          home + "/open.sim", "--events", "/dev/stderr"};
    const std::vector<std::string> bare = {OMSA_BARE_WEBPAGE, url, home + "/bare"};
    const char* appAsked = R"("action":"load")";
    const char* appShown = R"("action":"drawn")";
    if (run(app, appAsked, appShown).ms < 0 || run(bare, nullptr, "page shown").ms < 0) {
        state.SkipWithError("a page was not shown");
        std::filesystem::remove_all(home);
        return;
    }
    std::vector<double> apps, bares, ratios, appMB, bareMB, memoryRatios;
    for (auto _ : state) {
        const Round b = run(bare, nullptr, "page shown");
        const Round a = run(app, appAsked, appShown);
        if (a.ms < 0 || b.ms < 0 || b.kb == 0) {
            state.SkipWithError("a page was not shown");
            break;
        }
        apps.push_back(a.ms);
        bares.push_back(b.ms);
        ratios.push_back(a.ms / b.ms);
        appMB.push_back(a.kb / 1024.0);
        bareMB.push_back(b.kb / 1024.0);
        memoryRatios.push_back(static_cast<double>(a.kb) / static_cast<double>(b.kb));
    }
    std::filesystem::remove_all(home);
    state.counters["tarkoBT_ms"] = omsa_bench::median(apps);
    state.counters["bare_ms"] = omsa_bench::median(bares);
    state.counters["ratio"] = omsa_bench::median(ratios);
    state.counters["tarkoBT_MB"] = omsa_bench::median(appMB);
    state.counters["bare_MB"] = omsa_bench::median(bareMB);
    state.counters["memory_ratio"] = omsa_bench::median(memoryRatios);
}

void BM_WebPageOverBareRatio(benchmark::State& state) {
    pageOverBare(state, [](const httplib::Request&, httplib::Response& res) { res.set_content(kPage, "text/html"); });
}
BENCHMARK(BM_WebPageOverBareRatio)->Unit(benchmark::kMillisecond)->Iterations(7);

// The same page grown to 1 MiB by a comment and sent in chunks without a length: tarkoBT
// fetches it whole into a file (counted as it comes), reads it back and shows it, where
// the bare program shows it as it streams.
void BM_UnsizedWebPageOverBareRatio(benchmark::State& state) {
    auto body = std::make_shared<const std::string>(std::string(kPage) + "<!--" +
                                                    std::string((1u << 20) - std::strlen(kPage) - 7, 'x') + "-->");
    pageOverBare(state, [body](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/html", [body](size_t offset, httplib::DataSink& sink) {
            if (offset < body->size()) {
                return sink.write(body->data() + offset, std::min<size_t>(64 << 10, body->size() - offset));
            }
            sink.done();
            return true;
        });
    });
}
BENCHMARK(BM_UnsizedWebPageOverBareRatio)->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace
