#pragma once
// One WebSocket client connection over libwebsockets. Each connection owns a libwebsockets
// context, one client connection in it and a service thread of its own (WsThreadHelper).
// The owner starts it with a URL and a delegate; the service thread connects, services the
// connection, joins received frames into messages, writes queued messages when the socket
// can take them, and reports open, message, error and close to the delegate, on the
// service thread and under the helper's event mutex. Moving events to the script thread
// is the delegate's business. send() and close() are called from the owner's thread.
//
// TLS connections are verified, with the host-name check: against the bundle's
// "ca/cacert.pem" when it has one, else against the system's CA store.
//
// libwebsockets 4.1 may wait inside a service pass until something happens on the
// connection; send() and close() wake it (lws_cancel_service), so that queued messages
// go out at once and close() never waits on a quiet connection.
//
// close() of an open connection ends it as the protocol asks: the messages still queued
// go out, then a close frame, and the peer's close frame is waited for, at most a second
// (kCloseWait), so that the peer sees a clean close and not a dropped connection. close()
// returns at once: the service thread carries the close on, waits for the peer, drops a
// connection whose peer did not answer in time and ends. A connection not yet open is
// dropped at once.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "brenn/webSocket/WsMessageJoiner.h"
#include "common/util/JCLocked.h"

struct lws;
struct lws_context;
struct lws_protocols;

namespace omsa {

class WsThreadHelper;
struct WsMessage;

class WebSocket {
public:
    enum State : int32_t { CONNECTING = 0, OPEN = 1, CLOSING = 2, CLOSED = 3 };

    // A received message. The bytes of a text message are UTF-8, checked.
    struct Data {
        std::string bytes;
        bool isBinary = false;
        // Counts the bytes as waiting for the script until the last copy of it goes: the
        // delegate keeps it with the message until the script has taken it.
        std::shared_ptr<void> waiting;
    };
    // The received bytes that may wait for the script at once (64 MiB): a message that
    // would pass it closes the connection (reason 1009, message too big) with a log line.
    static constexpr size_t kMaxWaitingBytes = size_t{64} << 20;

    enum class ErrorCode : int32_t { CONNECTION_FAILURE = 1 };

    class Delegate {
    public:
        virtual ~Delegate() = default;
        virtual void onOpen(WebSocket* ws) = 0;
        // The data's bytes are the delegate's from then on: it may move them out.
        virtual void onMessage(WebSocket* ws, Data& data) = 0;
        virtual void onClose(WebSocket* ws) = 0;
        virtual void onError(WebSocket* ws, const ErrorCode& error) = 0;
    };

    // What init takes from a URL.
    struct UrlParts {
        std::string host;
        int port = 80;
        std::string path = "/";
        bool tls = false;
    };
    // "ws://" or "wss://" (port 443 and TLS), optional user information ("user:pw@",
    // dropped), a host, an optional ":port" and a path with its query. The port is the number after the first ':' (0 when no digit follows it,
    // and when it exceeds 65535); the host is the text before that ':' or, without one,
    // before the first '/'; the path is "/" and everything after the first '/'.
    static UrlParts parseUrl(const std::string& url);

    // The proxy ("host:port" or "user:password@host:port") new connections go through;
    // set by brennConfig.setWebsocketProxy. Never logged: it may carry a password.
    static JCLocked<std::string>& s_strProxy;
    // The bundle file that holds the CA certificates TLS connections are checked against.
    static constexpr const char* kCaFile = "ca/cacert.pem";

    WebSocket();
    // close(); then waits for the service thread until the close's wait has run out (at
    // most kCloseWait after the close began), ends it and joins it, and drops the queue.
    // An owner that must not wait keeps the socket until joinIfEnded() says it has ended.
    virtual ~WebSocket();
    WebSocket(const WebSocket&) = delete;
    WebSocket& operator=(const WebSocket&) = delete;

    // The lookup of a host name: its address as text, "" when the name does not resolve.
    // A host that is no numeric address is looked up on a thread of its own, which close()
    // does not wait for: a name server that never answers cannot hold it. Set before init
    // to replace the system's lookup (getaddrinfo).
    using Resolver = std::function<std::string(const std::string& host)>;
    void setResolver(Resolver resolver) { m_fnResolve = std::move(resolver); }

    // Parses the URL, builds the protocol table (protocols, or one internal entry when
    // null: no subprotocol is asked of the server either way) and starts the service
    // thread, which connects. Always true: failures reach the delegate as an error and a
    // close.
    bool init(Delegate& delegate, const std::string& url, const std::vector<std::string>* protocols);

    // Owner's thread. Queued for the service thread while the connection is open;
    // otherwise dropped.
    void send(const std::string& text);
    void send(const unsigned char* bytes, unsigned int length);
    // The close statuses this side ends a connection with.
    static constexpr int kCloseNormal = 1000;
    static constexpr int kCloseGoingAway = 1001;
    // The longest a close waits for the peer's close frame (on the service thread).
    static constexpr std::chrono::milliseconds kCloseWait{1000};

    // Owner's thread; returns at once. Ends the connection: the state becomes CLOSED, no
    // event comes from the service thread any more, and the delegate's onClose is called
    // on this thread. The service thread then sends an open connection's queued messages
    // and a close frame with the status, waits for the peer's close frame, at most
    // kCloseWait from this call, drops the connection when it did not come (with a log
    // line), and ends. When the state already is CLOSING or CLOSED the service thread is
    // only woken from its wait, to look at the state: nothing else happens.
    void close(int status = kCloseNormal);
    // close() without the delegate's onClose, for closing many connections in one bound:
    // false when there was nothing to close.
    bool startClose(int status);
    // Owner's thread: waits until the service thread has ended by itself (the peer's close
    // frame came, or the close's own wait ran out), at most until the deadline; then ends
    // it, dropping a connection that still waits for its peer, and joins it.
    void finishClose(std::chrono::steady_clock::time_point deadline);
    // Owner's thread, never waits: joins the service thread when it has ended; true when
    // none runs any more (it has ended, or was never started).
    bool joinIfEnded();
    // Any thread: no event reaches the delegate after this returns.
    void clearDelegate();

    int getReadyState() const { return m_nReadyState.load(); }
    const std::string& host() const { return m_strHost; }
    int port() const { return m_nPort; }
    const std::string& path() const { return m_strPath; }

    // ---- Service thread ----
    virtual void onSubThreadStarted();
    // Non-zero ends the service loop.
    virtual int onSubThreadLoop();
    virtual void onSubThreadEnded();
    // Under the event mutex: hands one event to the delegate.
    virtual void onJSThreadReceiveMessage(WsMessage* message);
    // Destroys the context when there is one.
    void destroyContext();
    // The libwebsockets callback for this connection's events.
    int onSocketCallback(lws* wsi, int reason, void* in, size_t len);

private:
    // When the owner's close stops waiting for the peer; the clock's epoch (long past)
    // while the owner has not closed an open connection.
    std::chrono::steady_clock::time_point closeDeadline() const;
    void sendEvent(int kind, std::unique_ptr<Data> data = nullptr);
    // The connection could not be started or has failed: an error and, once, a close.
    void failConnection();
    // Writes the queued messages the socket takes; true when none is left.
    bool writeQueued(lws* wsi);
    int receive(lws* wsi, const char* bytes, size_t len);
    // Fails the connection from this side: the error now, then a close frame with the
    // status (1009, 1007) on the socket's next turn to write.
    int closeWith(lws* wsi, int status);
    // Writes the owner's close frame with the status; the connection stays until the
    // peer's close frame comes. -1 when it cannot be written.
    int sendCloseFrame(lws* wsi, int status);
    // Wakes the service thread from libwebsockets' wait (and from a name lookup), so that
    // it looks at the state: without it the wait sits out its timeout, some 25 seconds.
    void wakeServiceThread();
    // Service thread: the host's address by the lookup (the name itself when it did not
    // resolve), waiting for it or for a close. False when closed meanwhile.
    bool lookUpHost(std::string& address);
    struct HostLookup;

    std::atomic<int32_t> m_nReadyState{CONNECTING};
    // The bytes of received messages not yet taken by the script; shared with the
    // messages' counts, which may outlive the connection.
    std::shared_ptr<std::atomic<size_t>> m_pWaitingBytes = std::make_shared<std::atomic<size_t>>(0);
    // The owner has closed: no event goes to the delegate from the service thread.
    std::atomic<bool> m_bOwnerClosed{false};
    // The status of the close frame the owner asked for; 0 when it has not.
    std::atomic<int> m_nOwnerCloseStatus{0};
    // When the wait for the peer's answer to the owner's close frame runs out (the
    // steady clock's count); written before the status, 0 while the owner has not closed.
    std::atomic<std::chrono::steady_clock::rep> m_nCloseDeadline{0};
    // The service thread is to end at once, the connection dropped.
    std::atomic<bool> m_bCloseRequested{false};
    std::string m_strHost;
    int m_nPort = 80;
    std::string m_strPath;
    std::unique_ptr<WsThreadHelper> m_pHelper;
    Resolver m_fnResolve;
    // Made by init; shared with the lookup's thread, which may outlive the connection.
    std::shared_ptr<HostLookup> m_pLookup;
    // Service thread only.
    lws* m_pWsi = nullptr;
    // Written by the service thread under m_kContextLock; the owner's thread reads it
    // under the lock to wake the service pass.
    lws_context* m_pContext = nullptr;
    std::mutex m_kContextLock;
    // Read and written under the helper's event mutex.
    Delegate* m_pDelegate = nullptr;
    int m_nSSLFlags = 0;
    // Looked up by init on the owner's thread, while the engine's bundle files exist.
    std::string m_strCaPath;
    bool m_bHaveCaFile = false;
    std::vector<std::string> m_vProtocolNames;
    std::unique_ptr<lws_protocols[]> m_pProtocols;
    // Service thread only.
    WsMessageJoiner m_kJoiner;
    bool m_bCloseSent = false;
    // Service thread only: the owner's close frame is written.
    bool m_bCloseFrameSent = false;
    // Service thread only: libwebsockets' timer is set for the owner's close deadline;
    // it has fired.
    bool m_bCloseTimerSet = false;
    bool m_bCloseWaitOver = false;
    // The close status this side fails the connection with; 0 while it has not.
    int m_nCloseStatus = 0;
};

// A message between the service thread and its peers.
struct WsMessage {
    enum Kind : int32_t { SEND_TEXT = 0, SEND_BINARY = 1, OPEN = 2, MESSAGE = 3, ERROR = 4, CLOSE = 5 };
    int32_t kind = SEND_TEXT;
    std::unique_ptr<WebSocket::Data> data;
};

}  // namespace omsa
