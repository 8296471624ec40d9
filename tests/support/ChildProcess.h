#pragma once
// Programs the tests run as child processes, their standard output and error read as
// one text: runToEnd runs a shell command line to its end; ChildProcess runs a program
// beside the test, to be read as it goes, stopped, or killed with the object.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace omsa_test {

struct RunResult {
    int status = -1;     // the exit status; -1 when killed by a signal or not run
    std::string output;  // standard output and standard error

    // How many times text stands in the output.
    size_t count(const std::string& text) const {
        size_t n = 0;
        for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + text.size())) ++n;
        return n;
    }
};

// Runs the shell command line to its end, its standard error with its standard output.
inline RunResult runToEnd(const std::string& commandLine) {
    RunResult r;
    FILE* p = popen((commandLine + " 2>&1").c_str(), "r");
    if (p == nullptr) return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

class ChildProcess {
public:
    // Starts the program at path with args; env holds NAME=value entries put into the
    // child's environment over the test's own.
    ChildProcess(const std::string& path, const std::vector<std::string>& args,
                 const std::vector<std::string>& env = {}) {
        // Everything the child needs is built before the fork: the child of a threaded
        // process only calls exec.
        std::vector<char*> argv{const_cast<char*>(path.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry(*e);
            const std::string name = entry.substr(0, entry.find('=') + 1);
            bool replaced = false;
            for (const std::string& mine : env) replaced = replaced || mine.compare(0, name.size(), name) == 0;
            if (!replaced) envp.push_back(*e);
        }
        envp.push_back(nullptr);
        int fds[2];
        if (pipe(fds) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            dup2(fds[1], STDERR_FILENO);
            close(fds[0]);
            close(fds[1]);
            execve(path.c_str(), argv.data(), envp.data());
            _exit(127);
        }
        close(fds[1]);
        m_nFd = fds[0];
    }
    ~ChildProcess() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            finish();
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return m_pid; }
    const std::string& output() const { return m_sOutput; }
    // Reads the output until it holds text; false when the program's output ended first.
    bool waitFor(const std::string& text) {
        while (m_sOutput.find(text) == std::string::npos) {
            if (!readSome()) return false;
        }
        return true;
    }
    // Reads the rest of the output and gives the exit status (-1 when killed).
    int finish() {
        while (readSome()) {
        }
        int st = 0;
        if (m_pid <= 0 || waitpid(m_pid, &st, 0) != m_pid) return -1;
        m_pid = -1;
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    // Stops the program as SIGTERM does; its exit status.
    int stop() {
        if (m_pid > 0) kill(m_pid, SIGTERM);
        return finish();
    }

private:
    bool readSome() {
        if (m_nFd < 0) return false;
        char buf[4096];
        const ssize_t n = read(m_nFd, buf, sizeof buf);
        if (n <= 0) {
            close(m_nFd);
            m_nFd = -1;
            return false;
        }
        m_sOutput.append(buf, static_cast<size_t>(n));
        return true;
    }

    pid_t m_pid = -1;
    int m_nFd = -1;
    std::string m_sOutput;
};

}  // namespace omsa_test
