// The coded and the plain transport against the platform server mock, over HTTP and
// HTTPS, and the servers they refuse.
#include <gtest/gtest.h>

#include <memory>

#include "SdkFixture.h"
#include "sdk/ZUGAMESDK/NetWorkManager/NetWorkManager.h"
#include "sdk/ZUGAMESDK/NetWorkManager/QDLVkrNetTool.h"
#include "sdk/ZUGAMESDK/NetWorkManager/SDKHttp.h"
#include "servers/PlatformMock.h"
#include "servers/TestPki.h"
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
    void TearDown() override { EXPECT_TRUE(SDKHttp::shared().waitForIdle(std::chrono::seconds(20))); }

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
    EXPECT_TRUE(SDKHttp::shared().waitForIdle(std::chrono::seconds(20)));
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
        EXPECT_TRUE(SDKHttp::shared().waitForIdle(std::chrono::seconds(20)));
    }
}

}  // namespace OMSA_UNITY_ID
