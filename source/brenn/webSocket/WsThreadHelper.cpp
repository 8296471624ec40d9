/*
 * Runs a socket's service loop on its own thread and carries messages both ways: outgoing ones
 * through a locked queue, events by a direct call under the event mutex. The loop in run() lasts
 * until a quit request or a non-zero result from the socket. The end is then flagged for the
 * owner, who can wait for it before joining.
 */
#include "brenn/webSocket/WsThreadHelper.h"

#include <utility>

#include "brenn/webSocket/WebSocket.h"

namespace omsa {

WsThreadHelper::~WsThreadHelper() {
    // Joined first, because the running thread still uses this object; the join itself requests no
    // quit.
    joinSubThread();
    std::lock_guard<std::mutex> lock(m_kSendQueueLock);
    m_kSendQueue.clear();
}

void WsThreadHelper::createThread(WebSocket* socket) {
    m_pSocket = socket;
    m_kThread = std::thread([this] { run(); });
}

void WsThreadHelper::run() {
    m_pSocket->onSubThreadStarted();
    bool byQuit = true;
    while (!quitRequested()) {
        if (m_pSocket->onSubThreadLoop() != 0) {
            byQuit = false;
            break;
        }
    }
    // A loop ended by the socket has destroyed the context already.
    if (byQuit) m_pSocket->destroyContext();
    m_pSocket->onSubThreadEnded();
    {
        // Set after the socket's last callback, and under the lock so that a waiter cannot miss
        // the notification between its test and its sleep.
        std::lock_guard<std::mutex> lock(m_kEndLock);
        m_bEnded = true;
    }
    m_kEndChanged.notify_all();
}

bool WsThreadHelper::sendMessageToSubThread(std::unique_ptr<WsMessage> message) {
    std::lock_guard<std::mutex> lock(m_kSendQueueLock);
    const bool wasEmpty = m_kSendQueue.empty();
    m_kSendQueue.push_back(std::move(message));
    return wasEmpty;
}

void WsThreadHelper::sendMessageToJSThread(std::unique_ptr<WsMessage> message) {
    std::lock_guard<std::mutex> lock(m_kEventLock);
    m_pSocket->onJSThreadReceiveMessage(message.get());
}

bool WsThreadHelper::waitForEnd(std::chrono::steady_clock::time_point deadline) {
    if (!m_kThread.joinable()) return true;
    std::unique_lock<std::mutex> lock(m_kEndLock);
    return m_kEndChanged.wait_until(lock, deadline, [this] { return m_bEnded; });
}

bool WsThreadHelper::hasEnded() {
    if (!m_kThread.joinable()) return true;
    std::lock_guard<std::mutex> lock(m_kEndLock);
    return m_bEnded;
}

void WsThreadHelper::joinSubThread() {
    if (m_kThread.joinable() && m_kThread.get_id() != std::this_thread::get_id()) m_kThread.join();
}

}  // namespace omsa
