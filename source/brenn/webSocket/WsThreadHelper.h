#pragma once
// The service thread of one WebSocket connection, its send queue and its event mutex.
// The owner's thread appends outgoing messages to the queue; the service thread takes
// them when the socket can be written, and hands every event to the socket under the
// event mutex, so that clearing the socket's delegate under the same mutex keeps any
// event from reaching a delegate that is going away.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace omsa {

class WebSocket;
struct WsMessage;

class WsThreadHelper {
public:
    WsThreadHelper() = default;
    // Joins the thread when joinable and drops what is left in the queue.
    ~WsThreadHelper();
    WsThreadHelper(const WsThreadHelper&) = delete;
    WsThreadHelper& operator=(const WsThreadHelper&) = delete;

    // Starts the service thread for socket.
    void createThread(WebSocket* socket);
    // Any thread: appends to the send queue. True when the queue was empty before, the one
    // case in which the service thread must be told: while it holds messages it asks for
    // the socket's turn to write, and takes everything queued by then.
    bool sendMessageToSubThread(std::unique_ptr<WsMessage> message);
    // Service thread: the socket's onJSThreadReceiveMessage under the event mutex.
    void sendMessageToJSThread(std::unique_ptr<WsMessage> message);
    void quitSubThread() { m_nQuit.store(1); }
    bool quitRequested() const { return m_nQuit.load() != 0; }
    void joinSubThread();
    // Owner's thread: waits until the service thread has ended (or was never started),
    // or until the deadline; true when it has ended.
    bool waitForEnd(std::chrono::steady_clock::time_point deadline);
    // Owner's thread: whether the service thread has ended (or was never started); no wait.
    bool hasEnded();

    // Runs fn(queue) under the send-queue mutex.
    template <class F>
    auto withSendQueueLocked(F&& fn) {
        std::lock_guard<std::mutex> lock(m_kSendQueueLock);
        return fn(m_kSendQueue);
    }
    std::mutex& eventMutex() { return m_kEventLock; }

private:
    void run();

    std::list<std::unique_ptr<WsMessage>> m_kSendQueue;  // oldest first
    WebSocket* m_pSocket = nullptr;
    std::atomic<int> m_nQuit{0};
    std::thread m_kThread;
    std::mutex m_kSendQueueLock;
    std::mutex m_kEventLock;
    std::mutex m_kEndLock;
    std::condition_variable m_kEndChanged;
    bool m_bEnded = false;  // guarded by m_kEndLock
};

}  // namespace omsa
