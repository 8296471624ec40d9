// "BrennWebSocket" on a whole engine against the loopback peer: what a script sees of a
// conversation (handlers, their arguments and this, readyState, timegap), of failures and
// of close(), TLS with and without the bundle's CA file, and an object collected while
// its deliveries are queued. The websocket bundle records every handler call in
// window.got.
#include <JavaScriptCore/JavaScript.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "servers/ConnectProxy.h"
#include "servers/LoopbackServer.h"
#include "servers/TestPki.h"
#include "servers/WsPeer.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

// JavaScriptCore's collection that runs at once (JSGarbageCollect only schedules one).
extern "C" JS_EXPORT void JSSynchronousGarbageCollectForDebugging(JSContextRef ctx);

namespace OMSA_UNITY_ID {

using omsa_test::WsPeer;

class JSWebSocketTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(m_kPeer.started()) << "the loopback WebSocket peer did not start";
    }

    void start(const std::string& bundleName = "websocket") {
        startEngine(bundleName);
        onScript<int>([] {
            omsa::gbAlertException = false;
            return 0;
        });
    }
    void TearDown() override {
        EngineTest::TearDown();
        omsa::gbAlertException = true;
    }

    std::string got() { return eval("JSON.stringify(window.got)"); }
    static std::string quoted(const std::string& text) { return "'" + text + "'"; }

    // A copy of the websocket bundle in a directory of the test's own, with the file
    // ca/cacert.pem when caFile is given; its name as startEngine takes it.
    std::string bundleCopy(const std::string& caFile) {
        namespace fs = std::filesystem;
        const fs::path root = fs::path(m_kBundles.path()) / "bundle";
        fs::create_directories(root);
        fs::copy(bundle("websocket"), root, fs::copy_options::recursive);
        if (!caFile.empty()) {
            fs::create_directories(root / "ca");
            fs::copy_file(caFile, root / "ca" / "cacert.pem");
        }
        return fs::relative(root, OMSA_TEST_BUNDLES).string();
    }

    WsPeer m_kPeer;
    omsa_test::TempDir m_kBundles;
};

TEST_F(JSWebSocketTest, AConversation) {
    start();
    omsa_test::LogCapture log;
    // readyState is 1 at once, before the connection is open.
    EXPECT_EQ(eval("connect(" + quoted(m_kPeer.url("/e?k=1")) + ")"), "1");
    ASSERT_TRUE(evalUntil("count('open') === 1"));
    EXPECT_EQ(got(), R"([["open","",1,true,1]])");
    EXPECT_EQ(m_kPeer.waitForLine("HANDSHAKE"), "HANDSHAKE path=/e?k=1 host=127.0.0.1 origin=http://127.0.0.1 protocol=-");

    eval("window.got = [];"
         "ws.binaryType = 'blob';"  // binary messages still arrive as ArrayBuffers
         "ws.send('h\\u00e9llo \\u2713 \\ud83d\\ude00');"
         "ws.send('a\\u0000b');"
         "ws.send(new Uint8Array([1, 2, 3]).buffer);"
         "ws.send(new Uint16Array([0x0201, 0x0403]).subarray(1));"
         "ws.send('');"
         "ws.send('z');"
         "ws.send('peer:fragments');"
         "ws.send('peer:large');"
         "ws.send('peer:binary');"
         "ws.send(42);");
    ASSERT_TRUE(evalUntil("count('message') === 8"));
    EXPECT_EQ(got(), "[[\"message\",\"text\",\"h\u00e9llo \u2713 \U0001F600\",true],"
                     R"(["message","text","a\u0000b",true],)"
                     R"(["message","binary",[1,2,3],true],)"
                     R"(["message","binary",[3,4],true],)"
                     R"(["message","text","z",true],)"
                     "[\"message\",\"text\",\"fr\u00e9ment\",true],"
                     R"(["message","text","200000 L !",true],)"
                     R"(["message","binary",[0,1,2,255],true]])");
    EXPECT_EQ(eval("ws.binaryType"), "blob");
    // The empty message went out as an empty frame and came back; it is not delivered.
    EXPECT_EQ(m_kPeer.lines()[2], "RECV text 3") << "a\\0b";
    EXPECT_EQ(m_kPeer.lines()[5], "RECV text 0");
    EXPECT_TRUE(log.contains("JSWebSocket::JsSend send不支持的参数!"));
    EXPECT_EQ(m_kPeer.lines().size(), 10u) << "the number sent nothing";

    // The server closes: onclose("error") once, readyState 1 and timegap counting.
    EXPECT_EQ(eval("ws.timegap"), "0");
    eval("window.got = []; ws.send('peer:close')");
    ASSERT_TRUE(evalUntil("count('close') === 1"));
    EXPECT_EQ(got(), R"([["close","error",1,true,1]])");
    EXPECT_EQ(eval("ws.readyState"), "1");
    EXPECT_TRUE(evalUntil("ws.timegap > 0"));
    EXPECT_EQ(got(), R"([["close","error",1,true,1]])");
}

TEST_F(JSWebSocketTest, WithoutAUrlOrWithOneThatIsNoText) {
    start();
    EXPECT_EQ(eval("connect()"), "0");
    EXPECT_EQ(eval("ws.send('x'); ws.close(); ws.readyState + ' ' + ws.timegap + ' [' + ws.binaryType + ']'"),
              "0 0 []");
    EXPECT_EQ(eval("connect({ toString: function () { throw new Error('no text'); } })"), "3");
    EXPECT_EQ(eval("ws.close(); ws.readyState"), "3");
    EXPECT_EQ(eval("ws.binaryType = 'nonsense'; ws.binaryType = null; ws.binaryType"), "");
    EXPECT_EQ(eval("ws.binaryType = 'arraybuffer'; ws.binaryType"), "arraybuffer");
    EXPECT_EQ(got(), "[]");
}

TEST_F(JSWebSocketTest, ARefusedPortGivesAnErrorThenAClose) {
    start();
    omsa_test::RefusedPort refused;
    omsa_test::LogCapture log;
    EXPECT_EQ(eval("connect('ws://127.0.0.1:" + std::to_string(refused.port()) + "/')"), "1");
    ASSERT_TRUE(evalUntil("count('close') === 1"));
    EXPECT_EQ(got(), R"([["error","error",1,true,1],["close","error",1,true,1]])");
    EXPECT_TRUE(log.contains("JSWebSocketDelegate::onError( code=1 )this="));
}

TEST_F(JSWebSocketTest, CloseWhileTheHandshakeWaitsCallsNoHandler) {
    start();
    omsa_test::SilentListener silent;
    omsa_test::LogCapture log;
    eval("connect('ws://127.0.0.1:" + std::to_string(silent.port()) + "/')");
    ASSERT_TRUE(silent.waitForConnection());
    // 2 during close(), and a second close() does nothing.
    EXPECT_EQ(eval("ws.close(); var during = ws.readyState; ws.close(); during"), "2");
    // The close delivery has run since: the state is 1 again, and no handler was called.
    EXPECT_EQ(eval("ws.readyState"), "1");
    EXPECT_EQ(got(), "[]");
    EXPECT_EQ(log.count("websocket connection closed by client"), 1u);
    EXPECT_TRUE(evalUntil("ws.timegap >= 0"));
}

TEST_F(JSWebSocketTest, ACollectedSocketGetsNoDeliveries) {
    start();
    // Handlers that do not hold the socket, so that nothing keeps it alive.
    eval("(function () {"
         "  var ws = new BrennWebSocket(" + quoted(m_kPeer.url("/")) + ");"
         "  ws.onopen = function () { note(['open']); };"
         "  ws._onmessage = function (m) { note(['message', m]); };"
         "  ws.onclose = function () { note(['close']); };"
         "  window.ws = ws;"
         "})()");
    ASSERT_TRUE(evalUntil("count('open') === 1"));
    omsa_test::LogCapture log;
    // In one turn of the script thread: send, wait until the echoes and the close have
    // been posted to this thread, then collect the socket before they run.
    const bool collected = onScript<bool>([&log] {
        omsa::__JSRun::Run("ws.send('a'); ws.send('b'); ws.send('peer:close');");
        if (!log.waitFor("JSWebSocketDelegate::onClose()")) return false;
        omsa::__JSRun::Run("window.ws = null;");
        JSSynchronousGarbageCollectForDebugging(omsa::__TlsData::GetCurContext());
        return log.contains("release JSWebSocket this=");
    });
    ASSERT_TRUE(collected) << "the socket was not collected";
    EXPECT_EQ(got(), R"([["open"]])");
}

// However a connection ends on this side, the peer sees a clean close: a close frame
// with the status, its own answered. The script's close() and the object's collection
// close with 1000 (no handler is called), the script thread's end with 1001 (going away).
struct EndCase {
    const char* name;
    const char* how;
    const char* peerLine;
};

class JSWebSocketEndTest : public JSWebSocketTest, public testing::WithParamInterface<EndCase> {};

TEST_P(JSWebSocketEndTest, ThePeerSeesACleanClose) {
    const EndCase& c = GetParam();
    start();
    // Handlers that do not hold the socket, so that it can be collected.
    eval(
        "(function () {"
        "  var ws = new BrennWebSocket(" +
        quoted(m_kPeer.url("/")) +
        ");"
        "  ws.onopen = function () { note(['open']); };"
        "  ws.onclose = function () { note(['close']); };"
        "  window.ws = ws;"
        "})()");
    ASSERT_TRUE(evalUntil("count('open') === 1"));
    // A message queued just before the close still goes out before it.
    eval("ws.send('last')");
    const std::string how = c.how;
    omsa_test::LogCapture log;
    if (how == "close") {
        EXPECT_EQ(eval("ws.close(); ws.readyState"), "2");
        EXPECT_TRUE(evalUntil("ws.readyState === 1"));
        EXPECT_EQ(got(), R"([["open"]])");
    } else if (how == "collected") {
        const bool collected = onScript<bool>([&log] {
            omsa::__JSRun::Run("window.ws = null;");
            JSSynchronousGarbageCollectForDebugging(omsa::__TlsData::GetCurContext());
            return log.contains("release JSWebSocket this=");
        });
        ASSERT_TRUE(collected) << "the socket was not collected";
    } else {
        onMain([this] {
            m_host->destory();
            m_host.reset();
        });
    }
    EXPECT_EQ(m_kPeer.waitForLine("CLOSED"), c.peerLine);
    EXPECT_EQ(m_kPeer.lines()[1], "RECV text 4");
    EXPECT_FALSE(log.contains("did not answer the close")) << log.text();
}

INSTANTIATE_TEST_SUITE_P(Cases, JSWebSocketEndTest,
                         testing::Values(EndCase{"ScriptClose", "close", "CLOSED code=1000 clean"},
                                         EndCase{"Collected", "collected", "CLOSED code=1000 clean"},
                                         EndCase{"ScriptThreadEnds", "end", "CLOSED code=1001 clean"}),
                         [](const testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// close() and the object's collection send the close frame and return: the wait for the
// peer's answer, a second at most, goes on on each connection's service thread. Five
// sockets to a peer that reads the close frames and never answers them are closed, or
// dropped and collected, in one turn of the script thread; then the program runs on, or
// stops at once, which ends the waits still going on.
struct QuickCloseCase {
    const char* name;
    bool collected;
    bool stop;
};

class JSWebSocketQuickCloseTest : public JSWebSocketTest, public testing::WithParamInterface<QuickCloseCase> {};

TEST_P(JSWebSocketQuickCloseTest, FiveClosesInOneTurnWaitForNoPeer) {
    const QuickCloseCase& c = GetParam();
    start();
    // Handlers that do not hold the sockets, so that they can be collected.
    eval(
        "window.socks = [];"
        "for (var i = 0; i < 5; ++i) (function () {"
        "  var ws = new BrennWebSocket(" +
        quoted(m_kPeer.url("/mute")) +
        ");"
        "  ws.onopen = function () { note(['open']); };"
        "  ws.onclose = function () { note(['close']); };"
        "  socks.push(ws);"
        "})()");
    ASSERT_TRUE(evalUntil("count('open') === 5"));
    omsa_test::LogCapture log;
    // Each wait for a peer ends with a line, a second after its close began: a close or a
    // finaliser that sat out its wait has logged it before the turn ends. The turn itself
    // (five calls, or one collection of a small heap) takes a small part of that second.
    const bool collected = c.collected;
    const size_t waitsEndedInTheTurn = onScript<size_t>([&log, collected] {
        if (collected) {
            omsa::__JSRun::Run("socks = null;");
            JSSynchronousGarbageCollectForDebugging(omsa::__TlsData::GetCurContext());
        } else {
            omsa::__JSRun::Run("socks.forEach(function (ws) { ws.close(); });");
        }
        return log.count("did not answer the close");
    });
    EXPECT_EQ(waitsEndedInTheTurn, 0u) << log.text();
    if (collected) {
        EXPECT_EQ(log.count("release JSWebSocket this="), 5u);
    }
    if (c.stop) {
        onMain([this] {
            m_host->destory();
            m_host.reset();
        });
        // The stop has ended every wait, its peer dropped, before it returned.
        EXPECT_EQ(log.count("did not answer the close"), 5u) << log.text();
    } else {
        // The script's own close() calls no handler, and its readyState is 1 again.
        if (!collected) {
            EXPECT_TRUE(evalUntil("socks.every(function (ws) { return ws.readyState === 1; })"));
        }
        EXPECT_EQ(got(), R"([["open"],["open"],["open"],["open"],["open"]])");
    }
    // The peer got every close frame (status 1000) and answered none; each connection was
    // dropped at the end of its wait, after its line.
    EXPECT_TRUE(m_kPeer.waitForCount("RECV close 1000", 5));
    EXPECT_TRUE(m_kPeer.waitForCount("CLOSED code=1000 unclean", 5));
    EXPECT_EQ(log.count("did not answer the close"), 5u) << log.text();
    if (!c.stop) {
        EXPECT_EQ(got(), R"([["open"],["open"],["open"],["open"],["open"]])");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, JSWebSocketQuickCloseTest,
                         testing::Values(QuickCloseCase{"ScriptClose", false, false},
                                         QuickCloseCase{"Collected", true, false},
                                         QuickCloseCase{"ScriptCloseThenStop", false, true},
                                         QuickCloseCase{"CollectedThenStop", true, true}),
                         [](const testing::TestParamInfo<QuickCloseCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(JSWebSocketTest, ThroughTheProxyTheScriptSets) {
    omsa_test::ConnectProxy proxy;
    ASSERT_GT(proxy.port(), 0);
    start();
    omsa_test::LogCapture log;
    eval("brennConfig.setWebsocketProxy('user:s3cret@127.0.0.1:" + std::to_string(proxy.port()) + "')");
    eval("connect(" + quoted(m_kPeer.url("/p")) + ")");
    ASSERT_TRUE(evalUntil("count('open') === 1"));
    eval("ws.send('tunnelled')");
    ASSERT_TRUE(evalUntil("count('message') === 1"));
    EXPECT_EQ(got(), R"([["open","",1,true,1],["message","text","tunnelled",true]])");
    EXPECT_EQ(proxy.requests(),
              std::vector<std::string>{"CONNECT 127.0.0.1:" + std::to_string(m_kPeer.port()) + " HTTP/1.1"});
    EXPECT_FALSE(log.contains("s3cret")) << "the proxy's password was logged";
    eval("ws.close(); brennConfig.setWebsocketProxy('')");
}

// What the bundle holds as ca/cacert.pem.
enum class BundleCa { kNone, kTestCa, kNotACertificate };

struct TlsCase {
    const char* name;
    BundleCa caInBundle;
    bool rightHost;
    // The test CA stands in for the system's CA store (OpenSSL's SSL_CERT_FILE).
    bool caInSystemStore;
    bool opens;
    const char* caLog;
};

// Sets an environment variable (when value is not empty) for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_pName(name) {
        if (value.empty()) return;
        if (const char* before = std::getenv(name)) m_sBefore = before;
        m_bSet = true;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (!m_bSet) return;
        if (m_sBefore) {
            ::setenv(m_pName, m_sBefore->c_str(), 1);
        } else {
            ::unsetenv(m_pName);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_pName;
    std::optional<std::string> m_sBefore;
    bool m_bSet = false;
};

class JSWebSocketTlsTest : public JSWebSocketTest, public testing::WithParamInterface<TlsCase> {};

TEST_P(JSWebSocketTlsTest, TheServerIsCheckedAgainstTheBundlesCa) {
    const TlsCase& c = GetParam();
    omsa_test::TempDir dir;
    omsa_test::TestPki pki;
    ASSERT_TRUE(pki.make(dir.path())) << "openssl failed";
    WsPeer tlsPeer(c.rightHost ? pki.serverCert : pki.wrongHostCert, c.rightHost ? pki.serverKey : pki.wrongHostKey);
    ASSERT_TRUE(tlsPeer.started());
    // Before the engine's threads start, which read the environment.
    ScopedEnv systemStore("SSL_CERT_FILE", c.caInSystemStore ? pki.caCert : "");
    std::string caFile;
    if (c.caInBundle == BundleCa::kTestCa) caFile = pki.caCert;
    if (c.caInBundle == BundleCa::kNotACertificate) {
        caFile = dir.path() + "/garbage.pem";
        std::ofstream(caFile) << "-----BEGIN CERTIFICATE-----\nnot base64 at all\n-----END CERTIFICATE-----\n";
    }
    start(bundleCopy(caFile));
    omsa_test::LogCapture log;
    eval("connect(" + quoted(tlsPeer.url("/tls")) + ")");
    if (c.opens) {
        ASSERT_TRUE(evalUntil("count('open') === 1"));
        eval("ws.send('over tls')");
        ASSERT_TRUE(evalUntil("count('message') === 1"));
        EXPECT_EQ(got(), R"([["open","",1,true,1],["message","text","over tls",true]])");
    } else {
        ASSERT_TRUE(evalUntil("count('close') === 1"));
        EXPECT_EQ(got(), R"([["error","error",1,true,1],["close","error",1,true,1]])");
    }
    EXPECT_TRUE(log.contains(c.caLog));
}

INSTANTIATE_TEST_SUITE_P(Cases, JSWebSocketTlsTest,
                         testing::Values(TlsCase{"BundleCa", BundleCa::kTestCa, true, false, true, "find ca file in ["},
                                         TlsCase{"BundleCaWrongHost", BundleCa::kTestCa, false, false, false,
                                                 "find ca file in ["},
                                         // A file that holds no certificate trusts no one.
                                         TlsCase{"BundleCaNotACertificate", BundleCa::kNotACertificate, true, false,
                                                 false, "find ca file in ["},
                                         TlsCase{"SystemCaStore", BundleCa::kNone, true, false, false,
                                                 "can not find ca file in ["},
                                         TlsCase{"SystemCaStoreHoldingTheCa", BundleCa::kNone, true, true, true,
                                                 "can not find ca file in ["},
                                         TlsCase{"SystemCaStoreWrongHost", BundleCa::kNone, false, true, false,
                                                 "can not find ca file in ["}),
                         [](const testing::TestParamInfo<TlsCase>& info) { return std::string(info.param.name); });

}  // namespace OMSA_UNITY_ID
