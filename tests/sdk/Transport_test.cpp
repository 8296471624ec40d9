// The coded and the plain transport against the platform server mock, over HTTP and
// HTTPS, and the servers they refuse.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <thread>
#include <memory>

#include "SdkFixture.h"
#include "sdk/ZUGAMESDK/NetWorkManager/NetWorkManager.h"
#include "sdk/ZUGAMESDK/NetWorkManager/QDLVkrNetTool.h"
#include "sdk/ZUGAMESDK/NetWorkManager/SDKHttp.h"
#include "sdk/ZUGAMESDK/Src/HTTP/PublisherForm.h"
#include "servers/PlatformMock.h"
#include "servers/RawHttpServer.h"
#include "servers/TestPki.h"
#include "support/GiveUp.h"
#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

using omsa_test::kTestTable;
using omsa_test::PlatformMock;

// What one request ended in.
struct Result {
    bool success = false;
    nlohmann::json reply;
    std::string error;
};

class TransportTest : public omsa_test::SdkFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_kMock.start());
        writeSettings({{"platformServer", m_kMock.server()}});
    }
    void TearDown() override { EXPECT_TRUE(SDKHttp::shared().waitForIdle(omsa_test::kGiveUp)); }

    // Sends on the main thread through send(success, failure) and waits for the outcome.
    template <class Send>
    Result run(Send send) {
        auto outcome = std::make_shared<omsa_test::Outcome<Result>>();
        m_kMain.run([&] {
            send([outcome](const nlohmann::json& reply) { outcome->set({true, reply, {}}); },
                 [outcome](const std::string& error) { outcome->set({false, nullptr, error}); });
        });
        return outcome->get();
    }
    Result coded(const std::string& path, const nlohmann::json& parameters) {
        return run([&](auto success, auto failure) {
            NetWorkManager::sharedInstance().PostCouponURL(path, parameters, success, failure);
        });
    }
    Result plain(const std::string& url, const nlohmann::json& parameters, int method) {
        return run([&](auto success, auto failure) {
            QDLVkrNetTool::sharedTool().requestWithURLString(url, parameters, method, success, failure);
        });
    }

    PlatformMock m_kMock{kTestTable};
};

TEST_F(TransportTest, CodedPostSendsTheDictionaryAndDecodesTheReply) {
    m_kMock.queue("login/dologin", PlatformMock::coded({{"z", 1}, {"x", "ok"}}));
    const Result r = coded("login/dologin", {{"b", "player"}, {"n", 3}});
    EXPECT_TRUE(r.success);
    EXPECT_EQ(r.reply, nlohmann::json({{"z", 1}, {"x", "ok"}}));
    const std::vector<PlatformMock::Request> seen = m_kMock.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].path, "login/dologin");
    EXPECT_EQ(seen[0].headers.at("Content-Type"), "text/html");
    EXPECT_EQ(seen[0].fields, nlohmann::json({{"b", "player"}, {"n", 3}}));
}

TEST_F(TransportTest, CodedRepliesOfEveryShape) {
    struct Case {
        const char* name;
        PlatformMock::Reply reply;
        bool success;
        nlohmann::json decoded;
    };
    const nlohmann::json body = {{"a", 1}, {"b", "1"}};
    const Case cases[] = {
        {"gzip", PlatformMock::coded(body), true, body},
        {"zlib", PlatformMock::codedZlib(body), true, body},
        {"a coded body of status 500", PlatformMock::coded(body, 500), true, body},
        {"an undecodable body", PlatformMock::raw(200, "<html>busy</html>"), true, nullptr},
        {"status 500 without a body", PlatformMock::raw(500, ""), false, nullptr},
        {"a closed connection", PlatformMock::closed(), false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_kMock.queue("Service/getkefu", c.reply);
        const Result r = coded("Service/getkefu", {{"x", "ios"}});
        EXPECT_EQ(r.success, c.success);
        EXPECT_EQ(r.reply, c.decoded);
        if (!c.success) {
            EXPECT_FALSE(r.error.empty());
        }
    }
}

TEST_F(TransportTest, PlainRequests) {
    struct Case {
        const char* name;
        PlatformMock::Reply reply;
        int method;
        bool success;
        nlohmann::json parsed;
    };
    const nlohmann::json list = {{"a", 1}, {"c", {{"lists", nlohmann::json::array()}}}};
    const Case cases[] = {
        {"JSON served as text/html", PlatformMock::plain(list), 0, true, list},
        {"JSON served as application/json", PlatformMock::plain(list, "application/json"), 0, true, list},
        {"a GET", PlatformMock::plain(list), 1, true, list},
        {"a body that is no JSON", PlatformMock::raw(200, "not json"), 0, false, nullptr},
        {"JSON of no dictionary or array", PlatformMock::raw(200, "12"), 0, false, nullptr},
        {"status 404", PlatformMock::raw(404, "{}"), 0, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        omsa_test::LogCapture log;
        m_kMock.queue("Sdkhome/yzm", c.reply);
        const Result r = plain(m_kMock.server() + "/sdkapicoupon2/Sdkhome/yzm", {{"sj", "13800000000"}, {"type", 8}},
                               c.method);
        EXPECT_EQ(r.success, c.success);
        EXPECT_EQ(r.reply, c.parsed);
        if (!c.success && c.method == 0) {
            EXPECT_TRUE(log.contains("error = ")) << "the failure is logged first";
        }
        const PlatformMock::Request seen = m_kMock.requests().back();
        EXPECT_EQ(seen.method, c.method == 0 ? "POST" : "GET");
        EXPECT_EQ(seen.fields, nlohmann::json({{"sj", "13800000000"}, {"type", "8"}}));
    }
}

TEST_F(TransportTest, MethodTwoSendsNothingAndCallsNothing) {
    bool called = false;
    m_kMain.run([&] {
        QDLVkrNetTool::sharedTool().requestWithURLString(
            m_kMock.server() + "/x", {{"a", "1"}}, 2, [&](const nlohmann::json&) { called = true; },
            [&](const std::string&) { called = true; });
    });
    EXPECT_TRUE(SDKHttp::shared().waitForIdle(omsa_test::kGiveUp));
    m_kMain.run([] {});
    EXPECT_FALSE(called);
    EXPECT_TRUE(m_kMock.requests().empty());
}

TEST_F(TransportTest, RequestLogsGiveThePathAndLengthNeverTheBody) {
    omsa_test::LogCapture log;
    m_kMock.queue("login/dologin", PlatformMock::coded({{"z", 1}}));
    m_kMock.queue("Sdkhome/yzm", PlatformMock::raw(500, "secret-reply"));
    coded("login/dologin", {{"c", "pw-Zx81"}, {"sign", "sg-Q17"}});
    plain(m_kMock.server() + "/sdkapicoupon2/Sdkhome/yzm", {{"c", "pw-Zx81"}}, 0);
    EXPECT_TRUE(log.contains("POST /sdkapicoupon2/login/dologin ("));
    for (const char* secret : {"pw-Zx81", "sg-Q17", "secret-reply"}) EXPECT_FALSE(log.contains(secret)) << secret;
}

TEST_F(TransportTest, PlainHttpIsRefusedOutsideLoopback) {
    for (const char* server : {"http://platform.example.test", "http://10.0.0.1:8080", "ftp://127.0.0.1"}) {
        SCOPED_TRACE(server);
        writeSettings({{"platformServer", server}});
        omsa_test::LogCapture log;
        const Result coded = this->coded("login/dologin", {{"a", "1"}});
        EXPECT_FALSE(coded.success);
        const Result plain = this->plain(std::string(server) + "/sdkapicoupon2/Sdkhome/yzm", {{"a", "1"}}, 0);
        EXPECT_FALSE(plain.success);
        EXPECT_TRUE(log.contains("the request is not sent"));
    }
    EXPECT_TRUE(m_kMock.requests().empty());
    // Loopback by name is allowed.
    std::string why;
    EXPECT_TRUE(SDKSettings::isAllowedServer("http://localhost:1/x", why));
    EXPECT_TRUE(SDKSettings::isAllowedServer("http://[::1]:1/x", why));
}

// The rule reads the host as libcurl will connect to it: user information before an "@"
// hides no host, and only http or https URLs are servers at all.
TEST_F(TransportTest, TheServerRuleReadsTheHostAsLibcurlDoes) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"http://localhost:x@192.0.2.2:8080/sdkapicoupon2/", false},
        {"http://127.0.0.1:808@.080/x", false},
        {"http://127.0.0.1@192.0.2.2/x", false},
        {"http://192.0.2.2#@127.0.0.1/x", false},
        {"http://127.0.0.1:8080/x", true},
        {"http://LOCALHOST:1/x", true},
        {"http://[::1]:1/x", true},
        {"https://platform.example.test/x", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"127.0.0.1", false},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(SDKSettings::isAllowedServer(c.url, why), c.allowed) << c.url;
        EXPECT_EQ(why.empty(), c.allowed) << c.url;
    }
}

// Each hop of a redirect meets the rule the first URL met: a plain http host elsewhere
// (127.0.0.2 here) is never reached, and a redirect that would send the body again goes
// only to the same origin. A 303 asks for the new place without the body.
TEST_F(TransportTest, RedirectsMeetTheServerRuleAtEveryHop) {
    omsa_test::RawHttpServer elsewhere(
        [](const omsa_test::RawHttpServer::Request&, int fd) {
            omsa_test::RawHttpServer::reply(fd, 200, "{\"z\":1}", "Content-Type: application/json\r\n");
        },
        "127.0.0.2");
    ASSERT_TRUE(elsewhere.start());
    int port = 0;
    omsa_test::RawHttpServer platform([&](const omsa_test::RawHttpServer::Request& r, int fd) {
        const std::string self = "http://localhost:" + std::to_string(port);
        const auto redirect = [fd](int status, const std::string& to) {
            omsa_test::RawHttpServer::reply(fd, status, "", "Location: " + to + "\r\n");
        };
        if (r.target == "/other307") return redirect(307, elsewhere.url("/stolen"));
        if (r.target == "/other302") return redirect(302, elsewhere.url("/stolen"));
        if (r.target == "/same307") return redirect(307, "/final");
        if (r.target == "/named307") return redirect(307, self + "/final");
        if (r.target == "/named303") return redirect(303, self + "/final");
        omsa_test::RawHttpServer::reply(fd, 200, "{\"z\":\"" + r.method + " " + std::to_string(r.body.size()) + "\"}",
                                        "Content-Type: application/json\r\n");
    });
    ASSERT_TRUE(platform.start());
    port = platform.port();
    struct Case {
        const char* path;
        const char* reached;  // the final reply's "z", or null for a failure
    };
    const Case cases[] = {
        {"/other307", nullptr}, {"/other302", nullptr},   {"/same307", "POST 10"},
        {"/named307", nullptr}, {"/named303", "GET 0"},
    };
    for (const Case& c : cases) {
        omsa_test::LogCapture log;
        const Result r = plain(platform.url(c.path), {{"pwd", "s3cret"}}, 0);
        EXPECT_EQ(r.success, c.reached != nullptr) << c.path << " " << r.error;
        if (c.reached != nullptr) {
            EXPECT_EQ(r.reply.value("z", ""), c.reached) << c.path;
        } else {
            EXPECT_TRUE(log.contains(c.path)) << c.path;
        }
        EXPECT_FALSE(log.contains("s3cret"));
    }
    EXPECT_TRUE(elsewhere.requests().empty()) << "the body went to " << elsewhere.requests().at(0).target;
}

// A reply that never ends stops at the bound, with a line; the data kept is bounded.
TEST_F(TransportTest, AnEndlessReplyEndsAtTheBound) {
    omsa_test::RawHttpServer endless([](const omsa_test::RawHttpServer::Request&, int fd) {
        if (!omsa_test::RawHttpServer::send(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n")) {
            return;
        }
        const std::string spaces(1 << 16, ' ');
        // Four times the bound at most: the client has long hung up by then.
        for (size_t sent = 0; sent < 4 * SDKHttp::kReplyLimit; sent += spaces.size()) {
            if (!omsa_test::RawHttpServer::send(fd, spaces)) return;
        }
    });
    ASSERT_TRUE(endless.start());
    omsa_test::LogCapture log;
    const Result r = plain(endless.url("/endless"), {{"a", "1"}}, 1);
    EXPECT_FALSE(r.success);
    EXPECT_NE(r.error.find("larger than"), std::string::npos) << r.error;
    EXPECT_TRUE(log.contains("GET /endless: the reply is larger than"));
}

// Replies nested deeper than any reply of the server are refused with a line, in either
// transport, and nothing is walked.
TEST_F(TransportTest, DeepRepliesAreRefused) {
    const std::string deep = std::string(10000, '[') + std::string(10000, ']');
    m_kMock.queue("Sdkhome/deep", PlatformMock::raw(200, deep, "application/json"));
    m_kMock.queue("login/dologin", PlatformMock::raw(200, PlatformMock::encode(deep, kTestTable)));
    omsa_test::LogCapture log;
    const Result plain = this->plain(m_kMock.server() + "/sdkapicoupon2/Sdkhome/deep", {{"a", "1"}}, 0);
    EXPECT_FALSE(plain.success);
    const Result coded = this->coded("login/dologin", {{"a", "1"}});
    EXPECT_TRUE(coded.success);
    EXPECT_TRUE(coded.reply.is_null());
    EXPECT_EQ(log.count("a reply nested deeper than 512 levels is refused"), 2u);
}

// Requests do not take a thread each: a slow server holding many of them adds no more
// than the one worker, and they all end once it answers.
TEST_F(TransportTest, ManyRequestsShareOneWorker) {
    const auto threads = [] {
        size_t n = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
        return n;
    };
    // The server answers only once released.
    omsa_test::RawHttpServer* held = nullptr;
    omsa_test::RawHttpServer stalling([&held](const omsa_test::RawHttpServer::Request&, int fd) {
        held->waitForRelease(omsa_test::kGiveUp);
        omsa_test::RawHttpServer::reply(fd, 200, "{}", "Content-Type: application/json\r\n");
    });
    held = &stalling;
    ASSERT_TRUE(stalling.start());
    const size_t before = threads();
    constexpr int kRequests = 120;
    auto answered = std::make_shared<std::atomic<int>>(0);
    m_kMain.run([&] {
        for (int i = 0; i < kRequests; ++i) {
            QDLVkrNetTool::sharedTool().requestWithURLString(
                stalling.url("/role"), {{"i", i}}, 0, [answered](const nlohmann::json&) { ++*answered; },
                [answered](const std::string&) { ++*answered; });
        }
    });
    ASSERT_TRUE(stalling.waitForRequests(SDKHttp::kMaxActive, omsa_test::kGiveUp));
    // The worker, a connection thread of the server and at most a name lookup of libcurl's
    // a transfer in flight, and a few more of the process's own; far from one a request.
    EXPECT_LE(threads(), before + 1 + 2 * SDKHttp::kMaxActive + 4);
    EXPECT_EQ(stalling.requests().size(), SDKHttp::kMaxActive);
    stalling.release();
    EXPECT_TRUE(SDKHttp::shared().waitForIdle(omsa_test::kGiveUp));
    m_kMain.run([] {});
    EXPECT_EQ(answered->load(), kRequests);
    EXPECT_EQ(stalling.requests().size(), static_cast<size_t>(kRequests));
}

// A client that ends abandons what is in flight at once, however long its server takes,
// and calls nobody back.
TEST_F(TransportTest, AnEndingClientAbandonsItsTransfersAtOnce) {
    omsa_test::RawHttpServer* held = nullptr;
    // The server and the requests outlast the wait for the client's end: a client that
    // waited for its transfers would not end within it.
    static constexpr std::chrono::seconds kHeld = 2 * omsa_test::kGiveUp;
    omsa_test::RawHttpServer stalling([&held](const omsa_test::RawHttpServer::Request&, int fd) {
        held->waitForRelease(kHeld);
        omsa_test::RawHttpServer::reply(fd, 200, "{}");
    });
    held = &stalling;
    ASSERT_TRUE(stalling.start());
    auto client = std::make_unique<SDKHttp>();
    auto called = std::make_shared<std::atomic<int>>(0);
    for (int i = 0; i < 3; ++i) {
        SDKHttp::Request request;
        request.url = stalling.url("/role");
        request.timeoutSeconds = kHeld.count();
        client->send(request, [called](const SDKHttp::Response&) { ++*called; });
    }
    ASSERT_TRUE(stalling.waitForRequests(3, omsa_test::kGiveUp));
    std::promise<void> ended;
    std::thread ending([&] {
        client.reset();
        ended.set_value();
    });
    const bool quick = ended.get_future().wait_for(omsa_test::kGiveUp) == std::future_status::ready;
    stalling.release();  // lets a client that waits for its transfers end, so that the test ends
    ending.join();
    EXPECT_TRUE(quick) << "the client waited for its transfers";
    m_kMain.run([] {});
    EXPECT_EQ(called->load(), 0);
}

class HttpsTransportTest : public omsa_test::SdkFixture {
protected:
    void SetUp() override { ASSERT_TRUE(m_kPki.make(m_kDir.path())); }
    omsa_test::TestPki m_kPki;
};

TEST_F(HttpsTransportTest, VerifiesTheServer) {
    struct Case {
        const char* name;
        bool rightHost;
        bool trustCA;
        bool success;
    };
    const Case cases[] = {
        {"trusted and named for 127.0.0.1", true, true, true},
        {"an unknown CA", true, false, false},
        {"named for another host", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlatformMock mock(kTestTable, c.rightHost ? m_kPki.serverCert : m_kPki.wrongHostCert,
                          c.rightHost ? m_kPki.serverKey : m_kPki.wrongHostKey);
        ASSERT_TRUE(mock.start());
        ASSERT_EQ(mock.server().rfind("https://", 0), 0u);
        nlohmann::json settings = {{"platformServer", mock.server()}};
        // Without a CA file the system's bundle is used, which does not know the test CA.
        if (c.trustCA) settings["platformCAFile"] = m_kPki.caCert;
        writeSettings(settings);
        mock.queue("Service/getkefu", PlatformMock::coded({{"code", 1}}));
        auto outcome = std::make_shared<omsa_test::Outcome<bool>>();
        m_kMain.run([&] {
            NetWorkManager::sharedInstance().PostCouponURL(
                "Service/getkefu", {{"x", "ios"}}, [outcome](const nlohmann::json&) { outcome->set(true); },
                [outcome](const std::string&) { outcome->set(false); });
        });
        EXPECT_EQ(outcome->get(), c.success);
        EXPECT_TRUE(SDKHttp::shared().waitForIdle(omsa_test::kGiveUp));
    }
}

// "platformVerifyTLS": false spares the platform server alone: a publisher's server with
// the same certificate named for another host is still refused.
TEST_F(HttpsTransportTest, TurningVerificationOffSparesThePlatformServerOnly) {
    PlatformMock platform(kTestTable, m_kPki.wrongHostCert, m_kPki.wrongHostKey);
    PlatformMock publisher(kTestTable, m_kPki.wrongHostCert, m_kPki.wrongHostKey);
    ASSERT_TRUE(platform.start());
    ASSERT_TRUE(publisher.start());
    writeSettings({{"platformServer", platform.server()},
                   {"publisherServer", publisher.server()},
                   {"platformCAFile", m_kPki.caCert},
                   {"platformVerifyTLS", false}});
    platform.queue("Service/getkefu", PlatformMock::coded({{"code", 1}}));
    publisher.serve("/api/x", PlatformMock::plain({{"code", 1}}, "application/json"));
    auto toPlatform = std::make_shared<omsa_test::Outcome<bool>>();
    auto toPublisher = std::make_shared<omsa_test::Outcome<bool>>();
    m_kMain.run([&] {
        NetWorkManager::sharedInstance().PostCouponURL(
            "Service/getkefu", {{"x", "ios"}}, [toPlatform](const nlohmann::json&) { toPlatform->set(true); },
            [toPlatform](const std::string&) { toPlatform->set(false); });
        PublisherForm::post(
            "/api/x", {{"a", "1"}}, PublisherForm::Handling::JSON,
            [toPublisher](const nlohmann::json&) { toPublisher->set(true); },
            [toPublisher](const std::string&) { toPublisher->set(false); });
    });
    EXPECT_TRUE(toPlatform->get());
    EXPECT_FALSE(toPublisher->get());
    EXPECT_TRUE(publisher.requests().empty());
    EXPECT_TRUE(SDKHttp::shared().waitForIdle(omsa_test::kGiveUp));
}

}  // namespace OMSA_UNITY_ID
