// Reflective calls on the main thread: class methods, instances created by "<init>" and
// their methods, every refusal with its log line, the result object sent back to the
// script, and the bridge call that carries a call to the main thread. The argument text
// (login and payment data travel in it) never reaches the log.
#include "platform/Reflection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <nlohmann/json.hpp>

#include "HostFixture.h"
#include "oskit/ClassRegistry.h"
#include "platform/CToObjectC.h"
#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

using oskit::ClassRegistry;
using oskit::Value;

class Wallet : public oskit::Object {
public:
    std::vector<std::string> notes;
};

class ReflectionTest : public testing::Test {
protected:
    void SetUp() override {
        registry.registerClass("Bridge");
        registry.addClassMethod("Bridge", "pay:", [this](const ClassRegistry::Args& a) { calls.push_back(a[0].dump()); });
        registry.addClassMethod("Bridge", "ping", [this](const ClassRegistry::Args&) { calls.push_back("ping"); });
        registry.registerClass("Wallet", "", [] { return std::make_unique<Wallet>(); });
        registry.registerClass("RichWallet", "Wallet", [] { return std::make_unique<Wallet>(); });
        registry.addInstanceMethod("Wallet", "note:", [](oskit::Object& self, const ClassRegistry::Args& a) {
            static_cast<Wallet&>(self).notes.push_back(a[0].get<std::string>());
        });
        registry.registerClass("Broken", "", [] { return std::unique_ptr<oskit::Object>(); });
    }

    // Runs the call and returns what it logged.
    std::string call(int id, const std::string& cls, const std::string& method, const std::string& param) {
        omsa_test::LogCapture captured;
        reflection.callMethod(id, cls, method, param);
        return captured.text();
    }

    ClassRegistry registry;
    Reflection reflection{registry};
    std::vector<std::string> calls;
};

TEST_F(ReflectionTest, AClassMethodGetsTheArrayElementsAndTheArgumentsStayOutOfTheLog) {
    const std::string log = call(-1, "Bridge", "pay:", R"([{"order":"secret-order-77"}])");
    EXPECT_EQ(calls, std::vector<std::string>{R"({"order":"secret-order-77"})"});
    EXPECT_EQ(log.find("secret-order-77"), std::string::npos) << log;
    EXPECT_NE(log.find("2 [-1] [Bridge] [pay:] [29 bytes]"), std::string::npos) << log;
    EXPECT_NE(log.find("array   [29 bytes]"), std::string::npos) << log;

    call(-1, "Bridge", "ping", "[]");
    EXPECT_EQ(calls.back(), "ping");
}

TEST_F(ReflectionTest, RefusedCallsAreLoggedAndSendNothing) {
    struct Case {
        int id;
        const char* cls;
        const char* method;
        const char* param;
        const char* line;
    };
    const Case cases[] = {
        {-1, "NSFileManager", "defaultManager", "[]", "reflection error : can not find class [NSFileManager]"},
        {-1, "Bridge", "missing:", "[1]", "reflection error: can not find method signature"},
        {-1, "Bridge", "", "[]", "reflection error\n"},
        {-1, "Bridge", "pay:", R"({"a":1})", "reflection error\n"},
        {-1, "Bridge", "pay:", "not json", "reflection error\n"},
        {-1, "Bridge", "ping", "[1]", "reflection error: argument number is [1] but need [0]"},
        {-1, "Bridge", "pay:", "[]", "reflection error: argument number is [0] but need [1]"},
        {5, "Wallet", "note:", R"(["x"])", "reflection error : can not find object id [5]"},
        {3, "Broken", "<init>", "[]", "reflection error : alloc init class [Broken] object failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.param);
        EXPECT_NE(call(c.id, c.cls, c.method, c.param).find(c.line), std::string::npos);
    }
    // Arguments nested past any a call needs are refused before they become a value.
    const std::string deep = "[" + std::string(100000, '[') + std::string(100000, ']') + "]";
    EXPECT_NE(call(-1, "Bridge", "pay:", deep).find("reflection error: the arguments nest deeper than 512 levels"),
              std::string::npos);
    EXPECT_TRUE(calls.empty());
}

TEST_F(ReflectionTest, InitFilesAnInstanceWhoseMethodsTheIdReaches) {
    call(7, "RichWallet", "<init>", "ignored");
    auto first = reflection.objectForId(7);
    ASSERT_TRUE(first);
    call(7, "Wallet", "note:", R"(["a"])");  // a RichWallet is a kind of Wallet
    EXPECT_EQ(static_cast<Wallet&>(*first).notes, std::vector<std::string>{"a"});

    EXPECT_NE(call(7, "Bridge", "note:", R"(["b"])").find("reflection error : object of id [7] is not king of class [Bridge]"),
              std::string::npos);

    // A second "<init>" under the id replaces the instance.
    call(7, "Wallet", "<init>", "[]");
    EXPECT_NE(reflection.objectForId(7), first);

    reflection.clearReflectionObjects();
    EXPECT_FALSE(reflection.objectForId(7));
    EXPECT_NE(call(7, "Wallet", "note:", R"(["c"])").find("can not find object id [7]"), std::string::npos);
}

TEST(ReflectionResult, IsAPrettyObjectBuiltByASerializer) {
    EXPECT_EQ(Reflection::resultJson(-1, "Bridge", "pay:", Value("ok")),
              "{\n  \"objId\": -1,\n  \"cName\": \"Bridge\",\n  \"mName\": \"pay:\",\n  \"v\": \"ok\"\n}");
    // No value: "v" is empty text. Quotes and line breaks in values stay inside strings.
    const Value parsed = Value::parse(Reflection::resultJson(4, "", "a\"b\n", Value()));
    EXPECT_EQ(parsed["objId"], 4);
    EXPECT_EQ(parsed["mName"], "a\"b\n");
    EXPECT_EQ(parsed["v"], "");
    EXPECT_EQ(Value::parse(Reflection::resultJson(-1, "C", "m", Value{{"n", 1}}))["v"]["n"], 1);
    // Text that is not UTF-8 cannot be sent.
    EXPECT_EQ(Reflection::resultJson(-1, "C", std::string("\xff\xfe"), Value()), "");
}

TEST_F(HostTest, CallMethodPostsToTheHostsReflectionWithoutLoggingTheArguments) {
    std::vector<std::string> got;
    ClassRegistry::shared().registerClass("HostBridgeProbe");
    ClassRegistry::shared().addClassMethod("HostBridgeProbe", "login:",
                                           [&](const ClassRegistry::Args& a) { got.push_back(a[0].get<std::string>()); });
    omsa_test::LogCapture captured;
    CToObjectCCallMethod(-1, true, "HostBridgeProbe", "login:", R"(["token-123"])");
    // Posted, not run: the sync flag does not make the call wait.
    EXPECT_TRUE(got.empty());
    drainMain();
    const std::string log = captured.text();
    ClassRegistry::shared().unregisterClass("HostBridgeProbe");
    EXPECT_EQ(got, std::vector<std::string>{"token-123"});
    EXPECT_NE(log.find("1 [-1] [1] [HostBridgeProbe] [login:] [13 bytes]"), std::string::npos) << log;
    EXPECT_EQ(log.find("token-123"), std::string::npos) << log;
}

}  // namespace OMSA_UNITY_ID
