#pragma once
// A WebSocket echo server on 127.0.0.1 written over libwebsockets' server side, for
// benchmarks: native and quick, so that it is not what a client's measurement waits on.
// Every message (joined from its frames) goes back as one frame of its type, in order.
// It runs on a thread of its own, which the destructor stops and joins.
#include <atomic>
#include <thread>

struct lws_context;

namespace omsa_test {

class WsEchoServer {
public:
    WsEchoServer();
    ~WsEchoServer();
    WsEchoServer(const WsEchoServer&) = delete;
    WsEchoServer& operator=(const WsEchoServer&) = delete;

    // -1 when the server could not start.
    int port() const { return m_nPort; }

private:
    lws_context* m_pContext = nullptr;
    int m_nPort = -1;
    std::atomic<bool> m_bStop{false};
    std::thread m_kThread;
};

}  // namespace omsa_test
