/*
 * Echoes WebSocket messages from a libwebsockets context that is serviced on its own thread.
 * onEvent() joins the fragments of a message in the connection's Session, queues the whole and
 * asks for a writeable callback, in which writeEchoes() sends from the queue. The destructor joins
 * the service thread before it destroys the context.
 */
#include "servers/WsEchoServer.h"

#include <libwebsockets.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace omsa_test {

namespace {

// One connection: the message being joined and the messages waiting to go back.
struct Session {
    std::string joining;
    bool binary = false;
    std::deque<std::pair<std::string, bool>> echoes;
};

void writeEchoes(lws* wsi, Session& session) {
    std::vector<unsigned char> frame;
    while (!session.echoes.empty()) {
        const auto& [bytes, binary] = session.echoes.front();
        // lws_write() puts the frame header into the LWS_PRE bytes before the payload, so they
        // must belong to the buffer.
        frame.resize(LWS_PRE + bytes.size());
        if (!bytes.empty()) std::memcpy(frame.data() + LWS_PRE, bytes.data(), bytes.size());
        if (lws_write(wsi, frame.data() + LWS_PRE, bytes.size(), binary ? LWS_WRITE_BINARY : LWS_WRITE_TEXT) < 0) {
            return;  // the connection is closing
        }
        // Popped after the write, because bytes refers into the front entry.
        session.echoes.pop_front();
        // A full pipe ends the round; the rest waits for the next writeable callback.
        if (lws_send_pipe_choked(wsi)) break;
    }
    if (!session.echoes.empty()) lws_callback_on_writable(wsi);
}

int onEvent(lws* wsi, lws_callback_reasons reason, void* user, void* in, size_t len) {
    // The library's memory for each connection holds just a pointer, since it runs no C++
    // constructor for a Session.
    auto* slot = static_cast<Session**>(user);
    switch (reason) {
        case LWS_CALLBACK_ESTABLISHED:
            *slot = new Session();
            break;
        case LWS_CALLBACK_CLOSED:
            delete *slot;
            *slot = nullptr;
            break;
        case LWS_CALLBACK_RECEIVE: {
            Session* session = *slot;
            if (session == nullptr) break;
            // The type is read while nothing is joined yet, since later fragments are
            // continuations.
            if (session->joining.empty()) session->binary = lws_frame_is_binary(wsi) != 0;
            session->joining.append(static_cast<const char*>(in), len);
            // One frame may arrive in several pieces, so the last fragment must also have no
            // payload left.
            if (lws_is_final_fragment(wsi) && lws_remaining_packet_payload(wsi) == 0) {
                session->echoes.emplace_back(std::move(session->joining), session->binary);
                session->joining.clear();
                lws_callback_on_writable(wsi);
            }
            break;
        }
        case LWS_CALLBACK_SERVER_WRITEABLE:
            if (*slot != nullptr) writeEchoes(wsi, **slot);
            break;
        default:
            break;
    }
    return 0;
}

const lws_protocols kProtocols[] = {
    {"echo", &onEvent, sizeof(Session*), 65536, 0, nullptr, 0},
    {nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

}  // namespace

WsEchoServer::WsEchoServer() {
    // Errors and warnings only, through whatever output function is set.
    lws_set_log_level(LLL_ERR | LLL_WARN, nullptr);
    lws_context_creation_info info;
    std::memset(&info, 0, sizeof info);
    info.port = 0;  // the kernel picks a free one
    info.iface = "127.0.0.1";
    info.protocols = kProtocols;
    info.gid = -1;
    info.uid = -1;
    m_pContext = lws_create_context(&info);
    if (m_pContext == nullptr) return;
    lws_vhost* vhost = lws_get_vhost_by_name(m_pContext, "default");
    m_nPort = vhost != nullptr ? lws_get_vhost_listen_port(vhost) : -1;
    m_kThread = std::thread([this] {
        while (!m_bStop.load()) lws_service(m_pContext, 0);
    });
}

WsEchoServer::~WsEchoServer() {
    if (m_pContext == nullptr) return;
    m_bStop.store(true);
    // Wakes lws_service(), so that the loop sees m_bStop, which is set before.
    lws_cancel_service(m_pContext);
    if (m_kThread.joinable()) m_kThread.join();
    lws_context_destroy(m_pContext);
}

}  // namespace omsa_test
