#include "brenn/webSocket/WebSocket.h"

#include <arpa/inet.h>
#include <libwebsockets.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "brenn/JCBrenn.h"
#include "brenn/JCProcessPaths.h"
#include "brenn/webSocket/WsThreadHelper.h"
#include "common/JCSystemConfig.h"
#include "common/fileSystem/JCFileSource.h"
#include "common/util/Log.h"

namespace omsa {

JCLocked<std::string>& WebSocket::s_strProxy = JCSystemConfig::s_strWebSocketProxy;

namespace {

// Context and virtual-host options: global TLS initialisation and explicit virtual
// hosts; without a CA file also "peer certificate not required", which concerns the
// certificates of clients of a server and leaves our own checks of the server as they are.
constexpr uint64_t kContextOptions = LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT | LWS_SERVER_OPTION_EXPLICIT_VHOSTS;
constexpr uint64_t kNoCaFileOptions = kContextOptions | LWS_SERVER_OPTION_PEER_CERT_NOT_REQUIRED;
static_assert(kContextOptions == 0x3000 && kNoCaFileOptions == 0x3080);

constexpr size_t kReceiveBufferSize = 65536;
constexpr const char* kDefaultProtocol = "default-protocol";
constexpr int kMaxPort = 65535;

// libwebsockets' own errors and warnings go to the engine's log; its notices (one per
// context created) are left out.
void emitLibraryLog(int level, const char* line) {
    size_t length = std::strlen(line);
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) --length;
    if (level & LLL_ERR) {
        LOGE("libwebsockets: %.*s", static_cast<int>(length), line);
    } else {
        LOGW("libwebsockets: %.*s", static_cast<int>(length), line);
    }
}

void routeLibraryLogOnce() {
    static std::once_flag s_once;
    std::call_once(s_once, [] { lws_set_log_level(LLL_ERR | LLL_WARN, &emitLibraryLog); });
}

// Moves the state to `to` unless the owner has closed the socket meanwhile.
void setStateUnlessClosed(std::atomic<int32_t>& state, int32_t to) {
    int32_t now = state.load();
    while (now != WebSocket::CLOSED && !state.compare_exchange_weak(now, to)) {
    }
}

bool isNumericHost(const std::string& host) {
    unsigned char address[sizeof(in6_addr)];
    return inet_pton(AF_INET, host.c_str(), address) == 1 || inet_pton(AF_INET6, host.c_str(), address) == 1;
}

// The system's lookup: the first IPv4 address of the name, else its first IPv6 one.
std::string resolveHost(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return {};
    std::string text;
    for (int family : {AF_INET, AF_INET6}) {
        for (const addrinfo* a = found; a != nullptr && text.empty(); a = a->ai_next) {
            if (a->ai_family != family) continue;
            char buffer[INET6_ADDRSTRLEN] = {};
            const void* where = nullptr;
            if (family == AF_INET) {
                where = &reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr;
            } else {
                where = &reinterpret_cast<const sockaddr_in6*>(a->ai_addr)->sin6_addr;
            }
            if (inet_ntop(family, where, buffer, sizeof buffer) != nullptr) text = buffer;
        }
    }
    freeaddrinfo(found);
    return text;
}

}  // namespace

// What the lookup's thread hands the service thread.
struct WebSocket::HostLookup {
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
    std::string address;
};

// The callback of every protocol entry.
struct WebSocketCallbackWrapper {
    static int onSocketCallback(lws* wsi, enum lws_callback_reasons reason, void* user, void* in, size_t len) {
        if (reason == LWS_CALLBACK_GET_THREAD_ID) {
            return static_cast<int>(std::hash<std::thread::id>()(std::this_thread::get_id()) & 0x7FFFFFFF);
        }
        if (wsi == nullptr) return 0;
        lws_context* context = lws_get_context(wsi);
        auto* socket = context != nullptr ? static_cast<WebSocket*>(lws_context_user(context)) : nullptr;
        if (socket == nullptr) return 0;
        return socket->onSocketCallback(wsi, static_cast<int>(reason), in, len);
    }
};

WebSocket::UrlParts WebSocket::parseUrl(const std::string& url) {
    UrlParts parts;
    std::string rest = url;
    if (rest.starts_with("ws://")) rest.erase(0, 5);
    if (rest.starts_with("wss://")) {
        rest.erase(0, 6);
        parts.port = 443;
        parts.tls = true;
    }
    // User information ("user:password@") before the host names no host: dropped, up to
    // the last '@' before the path (a password may hold '@').
    const size_t authorityEnd = rest.find('/');
    const size_t at = rest.rfind('@', authorityEnd);
    if (at != std::string::npos && at < authorityEnd) rest.erase(0, at + 1);
    const size_t colon = rest.find(':');
    if (colon != std::string::npos) {
        // Digits up to the first other character; a number past the last port is no port.
        long value = 0;
        for (size_t i = colon + 1; i < rest.size() && rest[i] >= '0' && rest[i] <= '9'; ++i) {
            value = value * 10 + (rest[i] - '0');
            if (value > kMaxPort) {
                value = 0;
                break;
            }
        }
        parts.port = static_cast<int>(value);
    }
    const size_t slash = rest.find('/');
    if (slash != std::string::npos) parts.path.append(rest, slash + 1, std::string::npos);  // after its "/"
    parts.host = rest.substr(0, colon != std::string::npos ? colon : slash);
    return parts;
}

WebSocket::WebSocket() = default;

WebSocket::~WebSocket() {
    close();
    // A service thread that ends by itself (the server closed, a close frame of this side
    // going out) may still be running: it hears nothing more, is given what is left of
    // the owner's close wait, then ends whatever a peer does, and is joined before the
    // helper it uses goes.
    m_bOwnerClosed.store(true);
    finishClose(closeDeadline());
    m_pHelper.reset();
}

bool WebSocket::init(Delegate& delegate, const std::string& url, const std::vector<std::string>* protocols) {
    m_pDelegate = &delegate;
    const UrlParts parts = parseUrl(url);
    m_strHost = parts.host;
    m_nPort = parts.port;
    m_strPath = parts.path;
    m_nSSLFlags = parts.tls ? LCCSCF_USE_SSL : 0;
    m_strCaPath = gResourcePath + kCaFile;
    JCFileSource* assets = JCBrenn::s_pAssetsFiles;
    m_bHaveCaFile = assets != nullptr && assets->isFileExist(kCaFile);
    // The query may carry tokens: the path is logged without it.
    const std::string logPath = m_strPath.substr(0, m_strPath.find_first_of("?#"));
    LOGI("WebSocket::init m_host: %s, m_port: %d, m_path: %s", m_strHost.c_str(), m_nPort, logPath.c_str());

    if (protocols != nullptr) {
        m_vProtocolNames = *protocols;
    } else {
        m_vProtocolNames = {kDefaultProtocol};
    }
    m_pProtocols = std::make_unique<lws_protocols[]>(m_vProtocolNames.size() + 1);  // zeroed; the last ends the table
    for (size_t i = 0; i < m_vProtocolNames.size(); ++i) {
        m_pProtocols[i].name = m_vProtocolNames[i].c_str();
        m_pProtocols[i].callback = &WebSocketCallbackWrapper::onSocketCallback;
        m_pProtocols[i].per_session_data_size = 0;
        m_pProtocols[i].rx_buffer_size = kReceiveBufferSize;
    }

    m_pLookup = std::make_shared<HostLookup>();
    m_pHelper = std::make_unique<WsThreadHelper>();
    m_pHelper->createThread(this);
    return true;
}

void WebSocket::send(const std::string& text) {
    if (m_nReadyState.load() != OPEN || !m_pHelper) return;
    auto message = std::make_unique<WsMessage>();
    message->kind = WsMessage::SEND_TEXT;
    message->data = std::make_unique<Data>(Data{text, false, nullptr});
    if (m_pHelper->sendMessageToSubThread(std::move(message))) wakeServiceThread();
}

void WebSocket::send(const unsigned char* bytes, unsigned int length) {
    if (m_nReadyState.load() != OPEN || !m_pHelper) return;
    auto message = std::make_unique<WsMessage>();
    message->kind = WsMessage::SEND_BINARY;
    message->data = std::make_unique<Data>();
    if (length > 0) message->data->bytes.assign(reinterpret_cast<const char*>(bytes), length);
    message->data->isBinary = true;
    if (m_pHelper->sendMessageToSubThread(std::move(message))) wakeServiceThread();
}

void WebSocket::close(int status) {
    if (!startClose(status)) return;
    if (!m_pHelper) {
        if (m_pDelegate != nullptr) m_pDelegate->onClose(this);
        return;
    }
    std::lock_guard<std::mutex> lock(m_pHelper->eventMutex());
    if (m_pDelegate != nullptr) m_pDelegate->onClose(this);
}

bool WebSocket::startClose(int status) {
    int32_t state = m_nReadyState.load();
    const auto deadline = std::chrono::steady_clock::now() + kCloseWait;
    do {
        if (state == CLOSING || state == CLOSED) {
            // The service thread may wait in libwebsockets still: woken, it looks at the
            // state and ends (unless a close frame of this side is still going out).
            wakeServiceThread();
            return false;
        }
        // An open connection is closed with a close frame: the deadline and the status
        // stand before the state, which the service thread reads first. One still being
        // made has nobody to tell and is dropped.
        if (state == OPEN) {
            m_nCloseDeadline.store(deadline.time_since_epoch().count());
            m_nOwnerCloseStatus.store(status);
        }
    } while (!m_nReadyState.compare_exchange_weak(state, CLOSED));
    LOGI("websocket connection closed by client");
    m_bOwnerClosed.store(true);
    if (state != OPEN) m_bCloseRequested.store(true);
    wakeServiceThread();
    return true;
}

void WebSocket::finishClose(std::chrono::steady_clock::time_point deadline) {
    if (!m_pHelper) return;
    m_pHelper->waitForEnd(deadline);
    m_bCloseRequested.store(true);
    wakeServiceThread();
    m_pHelper->joinSubThread();
}

bool WebSocket::joinIfEnded() {
    if (!m_pHelper) return true;
    if (!m_pHelper->hasEnded()) return false;
    m_pHelper->joinSubThread();
    return true;
}

std::chrono::steady_clock::time_point WebSocket::closeDeadline() const {
    return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(m_nCloseDeadline.load()));
}

void WebSocket::clearDelegate() {
    if (!m_pHelper) {
        m_pDelegate = nullptr;
        return;
    }
    std::lock_guard<std::mutex> lock(m_pHelper->eventMutex());
    m_pDelegate = nullptr;
}

void WebSocket::wakeServiceThread() {
    if (m_pLookup) {
        { std::lock_guard<std::mutex> lock(m_pLookup->lock); }
        m_pLookup->changed.notify_all();
    }
    std::lock_guard<std::mutex> lock(m_kContextLock);
    if (m_pContext != nullptr) lws_cancel_service(m_pContext);
}

bool WebSocket::lookUpHost(std::string& address) {
    std::shared_ptr<HostLookup> lookup = m_pLookup;
    Resolver resolve = m_fnResolve ? m_fnResolve : Resolver(&resolveHost);
    try {
        std::thread([lookup, resolve = std::move(resolve), host = m_strHost] {
            std::string found = resolve(host);
            {
                std::lock_guard<std::mutex> lock(lookup->lock);
                lookup->address = std::move(found);
                lookup->done = true;
            }
            lookup->changed.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return true;  // libwebsockets looks the name up itself
    }
    std::unique_lock<std::mutex> lock(lookup->lock);
    lookup->changed.wait(lock, [&] { return lookup->done || m_bCloseRequested.load(); });
    if (!lookup->done) return false;
    // A name that did not resolve goes to libwebsockets as it is: it fails the connection
    // as it fails any name it cannot resolve, and frees what it made for it.
    if (!lookup->address.empty()) address = lookup->address;
    return true;
}

// ---- Service thread ----

void WebSocket::onSubThreadStarted() {
    routeLibraryLogOnce();

    lws_context_creation_info info;
    std::memset(&info, 0, sizeof info);
    info.port = CONTEXT_PORT_NO_LISTEN;
    info.protocols = m_pProtocols.get();
    info.gid = -1;
    info.uid = -1;
    info.options = kContextOptions;
    info.user = this;
    lws_context* context = lws_create_context(&info);
    if (context == nullptr) {
        LOGE("WebSocket: the libwebsockets context for %s:%d could not be created", m_strHost.c_str(), m_nPort);
        failConnection();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_kContextLock);
        m_pContext = context;
    }

    const std::string& caPath = m_strCaPath;
    const bool haveCa = m_bHaveCaFile;
    info.options = haveCa ? kContextOptions : kNoCaFileOptions;
    // A plain connection's virtual host makes no TLS client context: it would load the
    // whole CA store for nothing, and libwebsockets 4.1 sometimes never frees such a
    // context when several connections come and go at once.
    if (!(m_nSSLFlags & LCCSCF_USE_SSL)) info.options &= ~uint64_t{LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT};
    if (m_nSSLFlags & LCCSCF_USE_SSL) {
        if (haveCa) {
            LOGI("find ca file in [%s]", caPath.c_str());
            info.client_ssl_ca_filepath = caPath.c_str();
        } else {
            // Checked against the system's CA store instead, with the host name.
            LOGI("can not find ca file in [%s]", caPath.c_str());
        }
    }
    lws_vhost* vhost = lws_create_vhost(context, &info);
    if (vhost == nullptr) {
        LOGE("WebSocket: the libwebsockets virtual host for %s:%d could not be created", m_strHost.c_str(), m_nPort);
        failConnection();
        return;
    }
    const std::string proxy = s_strProxy.get();
    if (!proxy.empty() && lws_set_proxy(vhost, proxy.c_str()) != 0) {
        LOGE("WebSocket: the proxy setting (%zu characters) was not taken", proxy.size());
    }

    // libwebsockets looks a name up on this thread, which close() joins: a name is looked
    // up here instead, and libwebsockets gets its address (the name stays the Host header
    // and the name TLS checks). Through a proxy the proxy looks it up.
    std::string address = m_strHost;
    if (proxy.empty() && !isNumericHost(m_strHost) && !lookUpHost(address)) return;

    lws_client_connect_info connect;
    std::memset(&connect, 0, sizeof connect);
    connect.context = context;
    connect.vhost = vhost;
    connect.address = address.c_str();
    connect.port = m_nPort;
    connect.ssl_connection = m_nSSLFlags;
    connect.path = m_strPath.c_str();
    connect.host = m_strHost.c_str();
    connect.origin = m_strHost.c_str();
    connect.protocol = nullptr;  // no subprotocol header: the table only binds the callback
    connect.ietf_version_or_minus_one = -1;
    connect.pwsi = &m_pWsi;
    if (lws_client_connect_via_info(&connect) == nullptr && m_nReadyState.load() == CONNECTING) {
        LOGW("WebSocket: the connection to %s:%d could not be started", m_strHost.c_str(), m_nPort);
        failConnection();
    }
}

int WebSocket::onSubThreadLoop() {
    const int32_t state = m_nReadyState.load();
    // A close this side started (a failure, or the owner's close) goes on being serviced
    // until its close frame is out and the peer's has come, unless the owner ends it; the
    // owner's close for kCloseWait at most.
    const bool sendingClose = state == CLOSING && m_nCloseStatus != 0 && m_pWsi != nullptr;
    const bool ownerClosing = state == CLOSED && m_nOwnerCloseStatus.load() != 0 && m_pWsi != nullptr;
    const bool closeWaitOver =
        ownerClosing && (m_bCloseWaitOver || std::chrono::steady_clock::now() >= closeDeadline());
    if ((state == CLOSING && !sendingClose) || (state == CLOSED && !ownerClosing) || m_bCloseRequested.load() ||
        closeWaitOver) {
        // The peer's answer ends the connection inside libwebsockets: one still here has
        // not come.
        if (ownerClosing) {
            LOGW("WebSocket: %s:%d did not answer the close within a second: the connection is dropped",
                 m_strHost.c_str(), m_nPort);
        }
        destroyContext();
        // A failure whose context gave no close (none was made, or it had no connection).
        if (m_nReadyState.load() == CLOSING) sendEvent(WsMessage::CLOSE);
        return 1;
    }
    if (ownerClosing && !m_bCloseTimerSet) {
        // libwebsockets' wait ends at the deadline at the latest: the timer's callback.
        const auto left = closeDeadline() - std::chrono::steady_clock::now();
        const auto leftUs = std::chrono::duration_cast<std::chrono::microseconds>(left).count();
        lws_set_timer_usecs(m_pWsi, leftUs > 0 ? leftUs : 1);
        m_bCloseTimerSet = true;
    }
    // Waits until something happens on the connection or the owner wakes it.
    if (m_pContext != nullptr) lws_service(m_pContext, 0);
    return 0;
}

void WebSocket::onSubThreadEnded() {}

void WebSocket::destroyContext() {
    lws_context* context = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_kContextLock);
        std::swap(context, m_pContext);
    }
    // Its callbacks (protocol destroy, a connection closed) run inside.
    if (context != nullptr) lws_context_destroy(context);
    m_pWsi = nullptr;
}

void WebSocket::failConnection() {
    setStateUnlessClosed(m_nReadyState, CLOSING);
    sendEvent(WsMessage::ERROR);
    // Called inside libwebsockets' service (a connection error, a timeout), which would
    // go on to wait for its next timeout before the loop sees the state.
    wakeServiceThread();
}

void WebSocket::sendEvent(int kind, std::unique_ptr<Data> data) {
    // Once the owner has closed the socket it hears nothing more from this thread: the
    // state it sets first already holds back all but the close of a connection this
    // thread saw end.
    if (m_bOwnerClosed.load() || (kind != WsMessage::CLOSE && m_nReadyState.load() == CLOSED)) return;
    if (kind == WsMessage::CLOSE) {
        if (m_bCloseSent) return;
        m_bCloseSent = true;
    }
    auto message = std::make_unique<WsMessage>();
    message->kind = kind;
    message->data = std::move(data);
    m_pHelper->sendMessageToJSThread(std::move(message));
}

void WebSocket::onJSThreadReceiveMessage(WsMessage* message) {
    if (m_pDelegate == nullptr || message == nullptr) return;
    switch (message->kind) {
        case WsMessage::OPEN:
            m_pDelegate->onOpen(this);
            break;
        case WsMessage::MESSAGE:
            if (message->data) m_pDelegate->onMessage(this, *message->data);
            break;
        case WsMessage::ERROR:
            m_pDelegate->onError(this, ErrorCode::CONNECTION_FAILURE);
            break;
        case WsMessage::CLOSE:
            m_pDelegate->onClose(this);
            break;
        default:
            break;
    }
}

int WebSocket::onSocketCallback(lws* wsi, int reason, void* in, size_t len) {
    switch (reason) {
        case LWS_CALLBACK_CLIENT_CONNECTION_ERROR:
            LOGW("WebSocket: the connection to %s:%d failed: %.*s", m_strHost.c_str(), m_nPort,
                 in != nullptr ? static_cast<int>(len) : 4, in != nullptr ? static_cast<const char*>(in) : "(no reason)");
            m_pWsi = nullptr;
            failConnection();
            break;
        case LWS_CALLBACK_CLIENT_ESTABLISHED: {
            int32_t connecting = CONNECTING;
            m_nReadyState.compare_exchange_strong(connecting, OPEN);
            sendEvent(WsMessage::OPEN);
            lws_callback_on_writable(wsi);
            break;
        }
        case LWS_CALLBACK_CLIENT_CLOSED:
        case LWS_CALLBACK_CLOSED:
            m_pHelper->quitSubThread();
            wakeServiceThread();
            m_pWsi = nullptr;
            m_kJoiner.reset();
            if (m_nReadyState.exchange(CLOSED) != CLOSED) sendEvent(WsMessage::CLOSE);
            break;
        case LWS_CALLBACK_CLIENT_RECEIVE:
            return receive(wsi, static_cast<const char*>(in), len);
        case LWS_CALLBACK_CLIENT_WRITEABLE: {
            if (m_nCloseStatus != 0) {
                // libwebsockets sends the reason only for a close asked for here; one asked
                // for by the receive callback loses it.
                lws_close_reason(wsi, static_cast<lws_close_status>(m_nCloseStatus), nullptr, 0);
                return -1;
            }
            const int ownerStatus = m_nOwnerCloseStatus.load();
            if (ownerStatus != 0 && m_bCloseFrameSent) break;
            // The owner's close follows the messages queued before it, on a turn of its own.
            if (m_pHelper->withSendQueueLocked([](auto& queue) { return !queue.empty(); })) {
                writeQueued(wsi);
                if (ownerStatus != 0) lws_callback_on_writable(wsi);
                break;
            }
            if (ownerStatus != 0) return sendCloseFrame(wsi, ownerStatus);
            break;
        }
        case LWS_CALLBACK_WS_PEER_INITIATED_CLOSE:
            // The answer to this side's close frame ends the connection; a close the peer
            // begins is answered by libwebsockets.
            return m_bCloseFrameSent ? 1 : 0;
        case LWS_CALLBACK_PROTOCOL_DESTROY:
            if (m_nReadyState.load() == CONNECTING) {
                sendEvent(WsMessage::ERROR);
                setStateUnlessClosed(m_nReadyState, CLOSING);
            } else if (m_nReadyState.load() == CLOSING) {
                sendEvent(WsMessage::CLOSE);
            }
            break;
        case LWS_CALLBACK_TIMER:
            // Set only for the owner's close: its wait for the peer is over. libwebsockets
            // runs the timer at the start of a service pass, which would then wait on.
            m_bCloseWaitOver = true;
            wakeServiceThread();
            break;
        case LWS_CALLBACK_EVENT_WAIT_CANCELLED:
            // The owner queued a message or closed: ask for the socket's turn to write.
            if (m_pWsi == nullptr) break;
            if (m_nOwnerCloseStatus.load() != 0 ||
                (m_nReadyState.load() == OPEN &&
                 m_pHelper->withSendQueueLocked([](auto& queue) { return !queue.empty(); }))) {
                lws_callback_on_writable(m_pWsi);
            }
            break;
        default:
            break;
    }
    return 0;
}

int WebSocket::receive(lws* wsi, const char* bytes, size_t len) {
    // What comes after this side has failed the connection is dropped.
    if (m_nCloseStatus != 0) return 0;
    const bool binary = lws_frame_is_binary(wsi) != 0;
    const bool final = lws_is_final_fragment(wsi) != 0;
    switch (m_kJoiner.add(bytes, len, binary, final)) {
        case WsMessageJoiner::Result::kPending:
        case WsMessageJoiner::Result::kEmpty:
            return 0;
        case WsMessageJoiner::Result::kMessage: {
            auto data = std::make_unique<Data>();
            data->isBinary = m_kJoiner.isBinary();
            data->bytes = m_kJoiner.take();
            const size_t size = data->bytes.size();
            if (m_pWaitingBytes->load() + size > kMaxWaitingBytes) {
                LOGE("WebSocket: the messages from %s:%d waiting for the script would pass %zu bytes; the connection "
                     "is closed",
                     m_strHost.c_str(), m_nPort, kMaxWaitingBytes);
                return closeWith(wsi, LWS_CLOSE_STATUS_MESSAGE_TOO_LARGE);
            }
            m_pWaitingBytes->fetch_add(size);
            data->waiting = std::shared_ptr<void>(nullptr, [counter = m_pWaitingBytes, size](void*) {
                counter->fetch_sub(size);
            });
            sendEvent(WsMessage::MESSAGE, std::move(data));
            return 0;
        }
        case WsMessageJoiner::Result::kTooLarge:
            LOGE("WebSocket: a message from %s:%d grew past %zu bytes; the connection is closed", m_strHost.c_str(),
                 m_nPort, WsMessageJoiner::kDefaultMaxMessageBytes);
            return closeWith(wsi, LWS_CLOSE_STATUS_MESSAGE_TOO_LARGE);
        case WsMessageJoiner::Result::kBadText:
            LOGE("WebSocket: a text message from %s:%d is not UTF-8; the connection is closed", m_strHost.c_str(),
                 m_nPort);
            return closeWith(wsi, LWS_CLOSE_STATUS_INVALID_PAYLOAD);
    }
    return 0;
}

int WebSocket::sendCloseFrame(lws* wsi, int status) {
    // A close frame written here, as libwebsockets writes one (its private write kind 4):
    // closing through the callback's result would drop the connection without waiting
    // for the peer's close frame.
    constexpr int kWriteClose = 4;
    unsigned char frame[LWS_PRE + 2];
    frame[LWS_PRE] = static_cast<unsigned char>(status >> 8);
    frame[LWS_PRE + 1] = static_cast<unsigned char>(status & 0xFF);
    if (lws_write(wsi, frame + LWS_PRE, 2, static_cast<lws_write_protocol>(kWriteClose)) < 0) return -1;
    m_bCloseFrameSent = true;
    return 0;
}

int WebSocket::closeWith(lws* wsi, int status) {
    failConnection();
    m_kJoiner.reset();
    m_nCloseStatus = status;
    // The close frame goes out on the socket's next turn to write.
    lws_callback_on_writable(wsi);
    return 0;
}

bool WebSocket::writeQueued(lws* wsi) {
    return m_pHelper->withSendQueueLocked([&](std::list<std::unique_ptr<WsMessage>>& queue) {
        while (!queue.empty()) {
            WsMessage& message = *queue.front();
            if (message.kind != WsMessage::SEND_TEXT && message.kind != WsMessage::SEND_BINARY) {
                queue.pop_front();
                continue;
            }
            const std::string& bytes = message.data->bytes;
            std::vector<unsigned char> frame(LWS_PRE + bytes.size());
            if (!bytes.empty()) std::memcpy(frame.data() + LWS_PRE, bytes.data(), bytes.size());
            const int written = lws_write(wsi, frame.data() + LWS_PRE, bytes.size(),
                                          message.kind == WsMessage::SEND_TEXT ? LWS_WRITE_TEXT : LWS_WRITE_BINARY);
            if (written < 0) {
                // The connection is broken; libwebsockets closes it and the close follows.
                LOGE("WebSocket::onSocketCallback libwebsocket_write error! ");
                return false;
            }
            if (written == 0 && !bytes.empty()) break;
            queue.pop_front();
            // One frame at a time while the socket is full; the rest on its next turn.
            if (lws_send_pipe_choked(wsi)) break;
        }
        if (queue.empty()) return true;
        lws_callback_on_writable(wsi);
        return false;
    });
}

}  // namespace omsa
