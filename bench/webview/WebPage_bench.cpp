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
//
// The game's memory after a page: tarkoBT fills 200 MiB of the script's memory, opens a
// page over the game (or none), and once the page has loaded the script writes all of it
// again, timed by the script itself; "ratio" is the median of the rounds' time with the
// page over their time without one. The web engine's processes share none of the game's
// memory: the goal is 1.2.
//
// What the watch of the frames costs a page: the bare program shows a page whose script
// adds 100,000 elements to its document one by one, without the web view's watcher of the
// frames and with it (the documents' watcher and the guard before each navigation, as
// the web view has them), in alternating rounds after a warm-up of each. "ratio" is the
// median of the rounds' time with the watch over their time without, "memory_ratio" the
// same of the memory, "watch_MB" the median of the memory it adds; the goal is 1.05 on
// both ratios.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <httplib.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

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

// Spawns argv and hands each line of its standard error to line until it says it has
// what it needs (true), then ends the program (SIGTERM); the spawn's time, or none when
// it could not be spawned.
bool run(const std::vector<std::string>& args, const std::function<bool(pid_t, const std::string&)>& line,
         std::chrono::steady_clock::time_point& spawned) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    pid_t pid = -1;
    spawned = std::chrono::steady_clock::now();
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return false;
    }
    std::string pending;
    char chunk[4096];
    bool done = false;
    for (ssize_t n; !done && (n = read(fds[0], chunk, sizeof chunk)) > 0;) {
        pending.append(chunk, static_cast<size_t>(n));
        for (size_t end; !done && (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            done = line(pid, pending.substr(0, end));
        }
    }
    kill(pid, SIGTERM);
    while (read(fds[0], chunk, sizeof chunk) > 0) {
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return true;
}

// Runs argv, times from the line holding first (null: from the spawn) to the line
// holding second on its standard error, and takes the memory then.
Round run(const std::vector<std::string>& args, const char* first, const char* second) {
    Round round;
    std::chrono::steady_clock::time_point asked;  // the spawn's time, until the first line
    bool seenFirst = first == nullptr;
    run(
        args,
        [&](pid_t pid, const std::string& line) {
            if (!seenFirst && line.find(first) != std::string::npos) {
                seenFirst = true;
                asked = std::chrono::steady_clock::now();
            } else if (seenFirst && line.find(second) != std::string::npos) {
                round.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count();
                round.kb = treePeakKB(pid);
                return true;
            }
            return false;
        },
        asked);
    return round;
}

// A loopback server of the small page; its URL, or empty.
std::string servePage(omsa_test::LoopbackServer& server) {
    server.http().Get("/page", [](const httplib::Request&, httplib::Response& res) { res.set_content(kPage, "text/html"); });
    return server.start() ? server.url("/page") : std::string();
}

// A fresh directory for the program's home, or empty.
std::string makeHome() {
    char pattern[] = "/tmp/webpage_bench.XXXXXX";
    return mkdtemp(pattern) == nullptr ? std::string() : std::string(pattern);
}

// The rounds of one page, served by the handler.
void pageOverBare(benchmark::State& state, const httplib::Server::Handler& handler) {
    omsa_test::LoopbackServer server;
    server.http().Get("/page", handler);
    const std::string url = server.start() ? server.url("/page") : std::string();
    const std::string home = makeHome();
    if (url.empty() || home.empty()) {
        state.SkipWithError("no loopback server or no home directory");
        return;
    }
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

void BM_WatchedPageOverBareRatio(benchmark::State& state) {
    omsa_test::LoopbackServer server;
    server.http().Get("/page", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(
            "<!doctype html><html><body><script>for (let i = 0; i < 100000; ++i) {"
            " const e = document.createElement('div'); e.textContent = i; document.body.appendChild(e); }"
            "</script></body></html>",
            "text/html");
    });
    const std::string url = server.start() ? server.url("/page") : std::string();
    const std::string home = makeHome();
    if (url.empty() || home.empty()) {
        state.SkipWithError("no loopback server or no home directory");
        return;
    }
    const std::vector<std::string> bare = {OMSA_BARE_WEBPAGE, url, home + "/bare"};
    std::vector<std::string> watched = bare;
    watched.push_back("--watch");
    if (run(bare, nullptr, "page shown").ms < 0 || run(watched, nullptr, "page shown").ms < 0) {
        state.SkipWithError("a page was not shown");
        std::filesystem::remove_all(home);
        return;
    }
    std::vector<double> ratios, memoryRatios, added;
    for (auto _ : state) {
        const Round b = run(bare, nullptr, "page shown");
        const Round w = run(watched, nullptr, "page shown");
        if (w.ms < 0 || b.ms <= 0 || b.kb == 0) {
            state.SkipWithError("a page was not shown");
            break;
        }
        ratios.push_back(w.ms / b.ms);
        memoryRatios.push_back(static_cast<double>(w.kb) / static_cast<double>(b.kb));
        added.push_back(static_cast<double>(w.kb - b.kb) / 1024.0);
    }
    std::filesystem::remove_all(home);
    state.counters["ratio"] = omsa_bench::median(ratios);
    state.counters["memory_ratio"] = omsa_bench::median(memoryRatios);
    state.counters["watch_MB"] = omsa_bench::median(added);
}
BENCHMARK(BM_WatchedPageOverBareRatio)->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_WebPageOverBareRatio(benchmark::State& state) {
    pageOverBare(state, [](const httplib::Request&, httplib::Response& res) { res.set_content(kPage, "text/html"); });
}
BENCHMARK(BM_WebPageOverBareRatio)->Unit(benchmark::kMillisecond)->Iterations(7);

// The script's time to write its 200 MiB again (ms), from its line "rewrote MS"; -1 when
// it said none.
double rewrite(const std::vector<std::string>& args) {
    double ms = -1;
    std::chrono::steady_clock::time_point spawned;
    run(
        args,
        [&](pid_t, const std::string& line) {
            const size_t at = line.find("rewrote ");
            if (at == std::string::npos) return false;
            ms = std::atof(line.c_str() + at + 8);
            return true;
        },
        spawned);
    return ms;
}

void BM_RewriteAfterPageOverNoPageRatio(benchmark::State& state) {
    omsa_test::LoopbackServer server;
    const std::string url = servePage(server);
    const std::string home = makeHome();
    if (url.empty() || home.empty()) {
        state.SkipWithError("no loopback server or no home directory");
        return;
    }
    const char* fill = "eval globalThis.heap = new Uint8Array(200 * 1048576); heap.fill(1)\n";
    const char* write =
        "eval var t = tmGetCurms(); heap.fill(2); console.log(\"rewrote \" + (tmGetCurms() - t) + \" \" + heap[7])\n";
    {
        std::ofstream sim(home + "/page.sim");
        sim << fill << "eval brenn.setExternalLink(\"" << url << "\", 0, 0, 0, 0, false)\nwebview idle\n" << write;
    }
    {
        std::ofstream sim(home + "/none.sim");
        sim << fill << write;
    }
    auto args = [&](const char* sim) {
        return std::vector<std::string>{OMSA_TARKOBT,     "--bundle", OMSA_SOURCE_DIR "/examples/hello", "--home",
                                        home + "/" + sim, "--sim",    home + "/" + sim + ".sim"};
    };
    const std::vector<std::string> page = args("page"), none = args("none");
    if (rewrite(page) < 0 || rewrite(none) < 0) {
        state.SkipWithError("the script did not write its memory");
        std::filesystem::remove_all(home);
        return;
    }
    std::vector<double> pages, nones, ratios;
    for (auto _ : state) {
        const double n = rewrite(none);
        const double p = rewrite(page);
        if (n <= 0 || p < 0) {
            state.SkipWithError("the script did not write its memory");
            break;
        }
        pages.push_back(p);
        nones.push_back(n);
        ratios.push_back(p / n);
    }
    std::filesystem::remove_all(home);
    state.counters["page_ms"] = omsa_bench::median(pages);
    state.counters["no_page_ms"] = omsa_bench::median(nones);
    state.counters["ratio"] = omsa_bench::median(ratios);
}
BENCHMARK(BM_RewriteAfterPageOverNoPageRatio)->Unit(benchmark::kMillisecond)->Iterations(7);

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
