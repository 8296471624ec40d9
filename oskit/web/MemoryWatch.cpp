// The memory bound of the engine's processes; see MemoryWatch.h.
#include "oskit/web/MemoryWatch.h"

#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

#include "oskit/web/ProcessTable.h"

namespace oskit::web {

namespace {

// What a process of the table is to the watch.
struct Watched {
    enum Kind { Foreign, Marked, Network, Web, Other } kind = Foreign;
    int pidfd = -1;      // held once marked: a signal reaches this process, never one that took its number
    bool ended = false;  // killed here
};

std::string procText(pid_t pid, const char* name) {
    std::string text;
    std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/" + name), text, '\0');
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// What a marked process is, by its name; Marked while it is none of WebKit's (the X
// server, or a process not yet running its program).
Watched::Kind kindOf(pid_t pid) {
    const std::string name = procText(pid, "comm");
    if (name.rfind("WebKitNetwork", 0) == 0) return Watched::Network;
    if (name.rfind("WebKitWebProc", 0) == 0) return Watched::Web;
    if (name.rfind("WebKit", 0) == 0) return Watched::Other;
    return Watched::Marked;
}

// The parent of a process, 0 when it cannot be read.
pid_t parentOf(pid_t pid) {
    const std::string stat = procText(pid, "stat");
    const size_t name = stat.rfind(')');
    // After the name in parentheses: the state, then the parent.
    return name == std::string::npos ? 0
                                     : static_cast<pid_t>(std::atol(stat.c_str() + std::min(name + 4, stat.size())));
}

// The memory the process holds of its own, in kB; 0 when it cannot be read.
unsigned long memoryKB(pid_t pid) {
    const std::string status = procText(pid, "status");
    unsigned long total = 0;
    for (const char* field : {"\nRssAnon:", "\nRssShmem:", "\nVmSwap:"}) {
        const size_t at = status.find(field);
        if (at != std::string::npos) total += std::strtoul(status.c_str() + at + std::strlen(field), nullptr, 10);
    }
    return total;
}

}  // namespace

MemoryWatch::MemoryWatch(std::string mark, unsigned limitMB)
    : m_sMark(std::move(mark)), m_nLimitKB(static_cast<unsigned long>(limitMB) * 1024) {
    m_kThread = std::thread([this] {
        pthread_setname_np(pthread_self(), "WebMemoryWatch");
        run();
    });
}

MemoryWatch::~MemoryWatch() {
    {
        std::lock_guard<std::mutex> lock(m_kLock);
        m_bStop = true;
    }
    m_kWake.notify_all();
    m_kThread.join();
}

bool MemoryWatch::takeEnded() {
    unsigned ended = m_nEnded.load();
    while (ended > 0 && !m_nEnded.compare_exchange_weak(ended, ended - 1)) {
    }
    return ended > 0;
}

void MemoryWatch::run() {
    // Every process listed at the last look: a process that is not marked is read once.
    std::map<pid_t, Watched> known;
    const auto poll = std::chrono::duration<double>(kPollSeconds);
    std::unique_lock<std::mutex> lock(m_kLock);
    while (!m_kWake.wait_for(lock, poll, [this] { return m_bStop; })) {
        lock.unlock();
        std::map<pid_t, Watched> listed;
        ProcessTable table;
        for (pid_t pid = table.next(); pid != 0; pid = table.next()) {
            auto it = known.find(pid);
            Watched process;
            if (it != known.end()) {
                process = it->second;
                known.erase(it);
            } else {
                const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
                if (pidfd >= 0 &&
                    ProcessTable::markOf(pid, m_sMark.c_str(), m_sMark.size()) == ProcessTable::Mark::Carried) {
                    process = {Watched::Marked, pidfd, false};
                } else {
                    if (pidfd >= 0) close(pidfd);
                    // A child of the program's that is yet to run its program reads the
                    // program's first environment, without the mark: it is read again.
                    if (parentOf(pid) == getpid()) continue;
                }
            }
            if (process.kind == Watched::Marked) process.kind = kindOf(pid);
            if (process.kind >= Watched::Network && !process.ended && memoryKB(pid) > m_nLimitKB) {
                process.ended = true;
                // Counted before it ends: its page hears of the end after this.
                if (process.kind == Watched::Web) m_nEnded.fetch_add(1);
                syscall(SYS_pidfd_send_signal, process.pidfd, SIGKILL, nullptr, 0);
                if (process.kind == Watched::Network) {
                    std::fprintf(stderr, "web view: the engine's network process took too much memory\n");
                } else if (process.kind == Watched::Other) {
                    std::fprintf(stderr, "web view: the engine's process %s took too much memory\n",
                                 procText(pid, "comm").c_str());
                }
            }
            listed.emplace(pid, process);
        }
        // Those no longer listed have gone.
        for (const auto& [pid, process] : known) {
            if (process.pidfd >= 0) close(process.pidfd);
        }
        known = std::move(listed);
        lock.lock();
    }
    for (const auto& [pid, process] : known) {
        if (process.pidfd >= 0) close(process.pidfd);
    }
}

}  // namespace oskit::web
