#pragma once
// The loopback WebSocket peer of tests: tests/servers/ws_peer.py run by
// /usr/bin/python3 (python3-websockets) as a child process on a free port of 127.0.0.1.
// It echoes what it receives and sends frames of given shapes on request (see the
// script); every handshake and received message is one line of its output, which a test
// waits for. The child is ended (by its process id) and reaped when the object goes, and
// by the kernel when the thread that made the object ends: make it on a thread that
// outlives its use.
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/GiveUp.h"

namespace omsa_test {

class WsPeer {
public:
    // A plain peer, or a TLS one presenting certFile with keyFile.
    WsPeer();
    WsPeer(const std::string& certFile, const std::string& keyFile);
    ~WsPeer();
    WsPeer(const WsPeer&) = delete;
    WsPeer& operator=(const WsPeer&) = delete;

    // False when the peer did not start (no python3-websockets, no port).
    bool started() const { return m_nPort > 0; }
    int port() const { return m_nPort; }
    // "ws://127.0.0.1:PORT" + path ("wss://" for a TLS peer).
    std::string url(const std::string& path) const;

    // The output lines so far (without the PORT line).
    std::vector<std::string> lines();
    // Waits until a line that begins with prefix has come, or the timeout; that line, or
    // "" on timeout.
    std::string waitForLine(const std::string& prefix, std::chrono::milliseconds timeout = omsa_test::kGiveUp);
    // Waits until count lines begin with prefix; false on timeout.
    bool waitForCount(const std::string& prefix, size_t count, std::chrono::milliseconds timeout = omsa_test::kGiveUp);

private:
    void start(const std::vector<std::string>& extra);
    void readOutput();
    size_t countLocked(const std::string& prefix) const;

    pid_t m_nPid = -1;
    int m_nOut = -1;
    int m_nPort = -1;
    bool m_bTls = false;
    std::thread m_kReader;
    std::mutex m_kLock;
    std::condition_variable m_kCond;
    std::vector<std::string> m_vLines;
    bool m_bEnded = false;
};

// A loopback port that accepts TCP connections (the kernel completes them) and never
// reads or answers: a WebSocket handshake to it waits for ever.
class SilentListener {
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    int port() const { return m_nPort; }
    // Waits until a connection is pending (never taken); false on timeout.
    bool waitForConnection(std::chrono::milliseconds timeout = omsa_test::kGiveUp);

private:
    int m_nFd = -1;
    int m_nPort = -1;
};

}  // namespace omsa_test
