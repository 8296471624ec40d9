// The WebSocket client connection against the loopback peer, seen from its delegate:
// the events of a connection's life in order, the handshake on the wire, messages
// joined from frames, and the failures (a refused port, a peer that never answers, text
// that is not UTF-8). Events arrive on the service thread; the tests wait for them.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "brenn/webSocket/WebSocket.h"
#include "servers/ConnectProxy.h"
#include "servers/LoopbackServer.h"
#include "servers/WsPeer.h"
#include "support/GiveUp.h"
#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

using omsa::WebSocket;
using omsa_test::WsPeer;

constexpr std::chrono::seconds kBound = omsa_test::kGiveUp;

// Records every event as text: "open", "text:<bytes>", "binary:<length>", "error:<code>",
// "close"; and the thread each came on.
class RecordingDelegate : public WebSocket::Delegate {
public:
    void onOpen(WebSocket*) override { add("open"); }
    void onMessage(WebSocket*, WebSocket::Data& data) override {
        add(data.isBinary ? "binary:" + std::to_string(data.bytes.size()) : "text:" + data.bytes);
    }
    void onClose(WebSocket*) override { add("close"); }
    void onError(WebSocket*, const WebSocket::ErrorCode& code) override {
        add("error:" + std::to_string(static_cast<int>(code)));
    }

    std::vector<std::string> events() {
        std::lock_guard<std::mutex> lock(m_kLock);
        return m_vEvents;
    }
    // Waits until count events have come.
    bool waitFor(size_t count) {
        std::unique_lock<std::mutex> lock(m_kLock);
        return m_kCond.wait_for(lock, kBound, [&] { return m_vEvents.size() >= count; });
    }
    // Waits until the event has come.
    bool waitFor(const std::string& event) {
        std::unique_lock<std::mutex> lock(m_kLock);
        return m_kCond.wait_for(lock, kBound, [&] {
            for (const std::string& e : m_vEvents)
                if (e == event) return true;
            return false;
        });
    }

private:
    void add(std::string event) {
        {
            std::lock_guard<std::mutex> lock(m_kLock);
            m_vEvents.push_back(std::move(event));
        }
        m_kCond.notify_all();
    }

    std::mutex m_kLock;
    std::condition_variable m_kCond;
    std::vector<std::string> m_vEvents;
};

class WebSocketTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_kPeer.started()) << "the loopback WebSocket peer did not start"; }

    WsPeer m_kPeer;
    RecordingDelegate m_kDelegate;
};

TEST_F(WebSocketTest, TheHandshakeNamesTheHostAndAsksNoSubprotocol) {
    omsa_test::LogCapture log;
    WebSocket socket;
    socket.init(m_kDelegate, m_kPeer.url("/e?k=1"), nullptr);
    EXPECT_TRUE(log.contains("WebSocket::init m_host: 127.0.0.1, m_port: " + std::to_string(m_kPeer.port()) +
                             ", m_path: /e"));
    EXPECT_FALSE(log.contains("k=1")) << "the query stays out of the log";
    ASSERT_TRUE(m_kDelegate.waitFor("open"));
    EXPECT_EQ(socket.getReadyState(), WebSocket::OPEN);
    const std::string handshake = m_kPeer.waitForLine("HANDSHAKE ");
    // libwebsockets writes the origin it is given (the host) as an http origin.
    EXPECT_EQ(handshake, "HANDSHAKE path=/e?k=1 host=127.0.0.1 origin=http://127.0.0.1 protocol=-");
}

TEST_F(WebSocketTest, MessagesGoOutInOrderAndComeBackWhole) {
    WebSocket socket;
    socket.init(m_kDelegate, m_kPeer.url("/"), nullptr);
    // Before the connection is open a message is dropped, not queued.
    socket.send(std::string("too early"));
    ASSERT_TRUE(m_kDelegate.waitFor("open"));
    socket.send(std::string("one"));
    socket.send(std::string());  // an empty frame, which does not hold back the next
    socket.send(std::string("z"));
    const unsigned char bytes[] = {0, 1, 2};
    socket.send(bytes, 3);
    socket.send(std::string("peer:fragments"));
    socket.send(std::string("peer:large"));
    ASSERT_TRUE(m_kDelegate.waitFor(6));
    const std::string large = "text:" + std::string(199999, 'L') + "!";
    EXPECT_EQ(m_kDelegate.events(), (std::vector<std::string>{"open", "text:one", "text:z", "binary:3",
                                                                "text:fr\xC3\xA9ment", large}));
    ASSERT_TRUE(m_kPeer.waitForCount("RECV ", 6));
    const std::vector<std::string> received = m_kPeer.lines();
    EXPECT_EQ(std::vector<std::string>(received.begin() + 1, received.end()),
              (std::vector<std::string>{"RECV text 3", "RECV text 0", "RECV text 1", "RECV binary 3",
                                        "RECV text 14", "RECV text 10"}));
}

// Where a connection goes: the peer, a port that refuses it, or an HTTP server that
// answers the handshake with an error and hangs up (the CONNECT proxy, asked for a GET).
enum class Target { kPeer, kRefusedPort, kNoWebSocket };

// How a connection ends, as its delegate hears it.
struct EndCase {
    const char* name;
    Target target;
    const char* request;  // sent once open; null: the connection is not to open
    std::vector<std::string> events;
    const char* peerLine;  // the peer's line on the close; null: none to check
};

class WebSocketEndTest : public WebSocketTest, public testing::WithParamInterface<EndCase> {};

TEST_P(WebSocketEndTest, EventsInOrderAndOneClose) {
    const EndCase& c = GetParam();
    omsa_test::RefusedPort refused;
    omsa_test::ConnectProxy noWebSocket;
    std::string url = m_kPeer.url("/");
    if (c.target == Target::kRefusedPort) url = "ws://127.0.0.1:" + std::to_string(refused.port()) + "/";
    if (c.target == Target::kNoWebSocket) url = "ws://127.0.0.1:" + std::to_string(noWebSocket.port()) + "/";
    WebSocket socket;
    socket.init(m_kDelegate, url, nullptr);
    if (c.request != nullptr) {
        ASSERT_TRUE(m_kDelegate.waitFor("open"));
        socket.send(std::string(c.request));
    }
    ASSERT_TRUE(m_kDelegate.waitFor("close"));
    // The service thread has ended by itself; a close() now adds nothing.
    socket.close();
    EXPECT_EQ(m_kDelegate.events(), c.events);
    if (c.peerLine != nullptr) {
        EXPECT_EQ(m_kPeer.waitForLine("CLOSED"), c.peerLine);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WebSocketEndTest,
    testing::Values(EndCase{"RefusedPort", Target::kRefusedPort, nullptr, {"error:1", "close"}, nullptr},
                    EndCase{"HandshakeRefused", Target::kNoWebSocket, nullptr, {"error:1", "close"}, nullptr},
                    EndCase{"ServerClose", Target::kPeer, "peer:close", {"open", "close"}, "CLOSED code=1000 clean"},
                    // The peer is told why: invalid payload.
                    EndCase{"TextThatIsNotUtf8",
                            Target::kPeer,
                            "peer:bad-utf8",
                            {"open", "error:1", "close"},
                            "CLOSED code=1007 clean"}),
    [](const testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// close() ends an open connection as the protocol asks: the messages queued before it go
// out, then a close frame with the status, and the peer's answer is waited for; the
// delegate hears the one close that close() itself tells.
TEST_F(WebSocketTest, CloseSendsWhatWasQueuedThenACloseFrame) {
    WebSocket socket;
    socket.init(m_kDelegate, m_kPeer.url("/"), nullptr);
    ASSERT_TRUE(m_kDelegate.waitFor("open"));
    socket.send(std::string("a"));
    socket.send(std::string("bb"));
    socket.close(WebSocket::kCloseGoingAway);
    EXPECT_EQ(m_kDelegate.events().back(), "close");
    EXPECT_EQ(m_kPeer.waitForLine("CLOSED"), "CLOSED code=1001 clean");
    const std::vector<std::string> lines = m_kPeer.lines();
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()),
              (std::vector<std::string>{"RECV text 1", "RECV text 2", "CLOSED code=1001 clean"}));
}

// A peer that reads nothing more never answers the close frame: close() tells the
// delegate and returns; the service thread waits a second for the answer, then says so
// and drops the connection.
TEST_F(WebSocketTest, ThePeersCloseIsWaitedForOnTheServiceThread) {
    omsa_test::LogCapture log;
    WebSocket socket;
    socket.init(m_kDelegate, m_kPeer.url("/"), nullptr);
    ASSERT_TRUE(m_kDelegate.waitFor("open"));
    socket.send(std::string("peer:deaf"));
    ASSERT_FALSE(m_kPeer.waitForLine("RECV text 9").empty());
    socket.close();
    // The wait ends with its line a second after the close: close() has not sat it out.
    EXPECT_FALSE(log.contains("did not answer the close")) << log.text();
    EXPECT_EQ(m_kDelegate.events(), (std::vector<std::string>{"open", "close"}));
    EXPECT_EQ(socket.getReadyState(), WebSocket::CLOSED);
    EXPECT_TRUE(log.waitFor("WebSocket: 127.0.0.1:" + std::to_string(m_kPeer.port()) +
                            " did not answer the close within a second: the connection is dropped"))
        << log.text();
    EXPECT_EQ(m_kDelegate.events(), (std::vector<std::string>{"open", "close"}));
}

// A peer that takes the connection and never answers, neither the WebSocket handshake
// nor, for wss://, the TLS one.
class WebSocketSilentPeerTest : public WebSocketTest, public testing::WithParamInterface<const char*> {};

TEST_P(WebSocketSilentPeerTest, CloseEndsAHandshakeThatNeverGetsAnAnswer) {
    omsa_test::SilentListener silent;
    omsa_test::LogCapture log;
    ASSERT_GT(silent.port(), 0);
    WebSocket socket;
    socket.init(m_kDelegate, std::string(GetParam()) + "://127.0.0.1:" + std::to_string(silent.port()) + "/", nullptr);
    ASSERT_TRUE(silent.waitForConnection());
    socket.close();
    // close() has joined the service thread and told the delegate itself, once.
    EXPECT_EQ(m_kDelegate.events(), std::vector<std::string>{"close"});
    EXPECT_EQ(socket.getReadyState(), WebSocket::CLOSED);
    socket.close();
    EXPECT_EQ(m_kDelegate.events(), std::vector<std::string>{"close"});
    EXPECT_EQ(log.count("websocket connection closed by client"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Schemes, WebSocketSilentPeerTest, testing::Values("ws", "wss"));

// A host name is looked up beside the connection; the name stays the Host header.
TEST_F(WebSocketTest, AHostNameConnectsByItsAddress) {
    WebSocket socket;
    socket.init(m_kDelegate, "ws://localhost:" + std::to_string(m_kPeer.port()) + "/n", nullptr);
    ASSERT_TRUE(m_kDelegate.waitFor("open"));
    EXPECT_EQ(m_kPeer.waitForLine("HANDSHAKE "), "HANDSHAKE path=/n host=localhost origin=http://localhost protocol=-");
}

// A name server that never answers holds neither close() nor the exit behind it.
TEST_F(WebSocketTest, CloseDoesNotWaitForALookup) {
    struct Gate {
        std::mutex lock;
        std::condition_variable changed;
        bool asked = false, open = false;
    };
    auto gate = std::make_shared<Gate>();
    {
        WebSocket socket;
        socket.setResolver([gate](const std::string&) {
            std::unique_lock<std::mutex> lock(gate->lock);
            gate->asked = true;
            gate->changed.notify_all();
            gate->changed.wait(lock, [&] { return gate->open; });
            return std::string("127.0.0.1");
        });
        socket.init(m_kDelegate, "wss://slow.test/", nullptr);
        {
            std::unique_lock<std::mutex> lock(gate->lock);
            ASSERT_TRUE(gate->changed.wait_for(lock, kBound, [&] { return gate->asked; }));
        }
        socket.close();
        EXPECT_EQ(m_kDelegate.events(), std::vector<std::string>{"close"});
    }
    // The lookup ends after its connection has gone, and touches nothing of it.
    {
        std::lock_guard<std::mutex> lock(gate->lock);
        gate->open = true;
    }
    gate->changed.notify_all();
}

// A delegate whose script never takes its messages: each one keeps counting as waiting.
class UntakenDelegate : public RecordingDelegate {
public:
    void onMessage(WebSocket* ws, WebSocket::Data& data) override {
        m_vWaiting.push_back(data.waiting);
        RecordingDelegate::onMessage(ws, data);
    }

private:
    std::vector<std::shared_ptr<void>> m_vWaiting;  // service thread only
};

// Messages may wait for the script up to 64 MiB: eight of 8 MiB come through, the ninth
// closes the connection with one log line, and the peer reads "message too big".
TEST_F(WebSocketTest, MessagesWaitingForTheScriptAreBounded) {
    omsa_test::LogCapture log;
    UntakenDelegate delegate;
    WebSocket socket;
    socket.init(delegate, m_kPeer.url("/"), nullptr);
    ASSERT_TRUE(delegate.waitFor("open"));
    socket.send(std::string("peer:flood"));
    ASSERT_TRUE(delegate.waitFor("close"));
    const std::vector<std::string> events = delegate.events();
    std::vector<std::string> expected{"open"};
    expected.insert(expected.end(), 8, "binary:" + std::to_string(8 << 20));
    expected.insert(expected.end(), {"error:1", "close"});
    EXPECT_EQ(events, expected);
    EXPECT_EQ(m_kPeer.waitForLine("CLOSED"), "CLOSED code=1009 clean");
    EXPECT_TRUE(log.contains("WebSocket: the messages from 127.0.0.1:" + std::to_string(m_kPeer.port()) +
                             " waiting for the script would pass 67108864 bytes; the connection is closed"))
        << log.text();
}

TEST_F(WebSocketTest, AClearedDelegateHearsNothingMore) {
    WebSocket socket;
    socket.init(m_kDelegate, m_kPeer.url("/"), nullptr);
    ASSERT_TRUE(m_kDelegate.waitFor("open"));
    socket.clearDelegate();
    socket.send(std::string("peer:close"));
    ASSERT_FALSE(m_kPeer.waitForLine("CLOSED").empty());
    socket.close();
    EXPECT_EQ(m_kDelegate.events(), std::vector<std::string>{"open"});
}

}  // namespace OMSA_UNITY_ID
