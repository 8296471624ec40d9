// The publisher's requests: the signed form and its request object, the plain form's
// reply handling, the facade's text checks and device orientation, the error table, the
// age calculation and the reply models.
#include <gtest/gtest.h>

#include <memory>

#include "PublisherFixture.h"
#include "oskit/Device.h"
#include "oskit/NotificationCenter.h"
#include "sdk/ZUGAMESDK/Src/HTTP/HTTPTools.h"
#include "sdk/ZUGAMESDK/Src/HTTP/MQRequest.h"
#include "sdk/ZUGAMESDK/Src/HTTP/PublisherForm.h"
#include "sdk/ZUGAMESDK/Src/HTTP/ZUGameSDKLogonModel.h"
#include "sdk/ZUGAMESDK/Src/Tools/Calculate.h"
#include "sdk/ZUGAMESDK/Src/Tools/CharacterTools.h"
#include "sdk/ZUGAMESDK/Src/Tools/ErrorManage.h"
#include "sdk/ZUGAMESDK/Tool/URLEncode.h"
#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

using json = nlohmann::json;
using omsa_test::PublisherMock;

// Both helpers work the same way: start the request on the main thread, let settle() wait for the
// transfer, then read the outcome back on the main thread. The handlers fold success and failure
// into one JSON array, so a test can check which handler ran and what it got in a single
// comparison.
class PublisherRequests : public omsa_test::PublisherFixture {
protected:
    // The outcome of one signed request: ["success", reply] or ["failure", object].
    json signedOutcome(const std::string& path, const HTTPTools::Params& params) {
        // Stays null if neither handler runs, which equals no expected outcome. The handlers hold
        // the shared pointer by value, so the result does not depend on this function's stack.
        auto seen = std::make_shared<json>();
        m_kMain.run([&] {
            HTTPTools::getdata(m_kPublisher.server() + path, params,
                               [seen](const json& r) { *seen = json::array({"success", r}); },
                               [seen](const json& f) { *seen = json::array({"failure", f}); });
        });
        settle();
        return m_kMain.run([seen] { return *seen; });
    }
    // Takes a path alone, since PublisherForm finds the server in the settings, while
    // signedOutcome passes a full address. The failure handler gets a text here, not a JSON value.
    json formOutcome(const std::string& path, const PublisherForm::Pairs& pairs, PublisherForm::Handling handling) {
        auto seen = std::make_shared<json>();
        m_kMain.run([&] {
            PublisherForm::post(path, pairs, handling, [seen](const json& r) { *seen = json::array({"success", r}); },
                                [seen](const std::string& e) { *seen = json::array({"failure", e}); });
        });
        settle();
        return m_kMain.run([seen] { return *seen; });
    }
};

TEST_F(PublisherRequests, SignedFormSortsSkipsEmptyAndSignsTheRawPairs) {
    const HTTPTools::Params example{{"token", ""}, {"realName", "张"}, {"cardId", "X"}, {"timestamp", "1"}};
    // The empty token is dropped and the other keys come in alphabetical order. Values are base64
    // of their UTF-8 bytes: "X" becomes "WA==" and "张" (E5 BC A0) becomes "5byg". The trailing "&"
    // stays, so the sign can be appended directly.
    EXPECT_EQ(HTTPTools::sortByKey(example), "cardId=WA==&realName=5byg&timestamp=MQ==&");
    // The fixed digest depends on kTestSignKey, which SetUp wrote to the settings; another key
    // there changes each digest in this test.
    EXPECT_EQ(HTTPTools::buildPostParams(example),
              "cardId=WA==&realName=5byg&timestamp=MQ==&sign=96e7e0b5e9bb3c1ceb3b08cbd6e97318");
    // "+" of base64 is escaped in the body; the sign is over the pair as it was.
    EXPECT_EQ(HTTPTools::buildPostParams({{"a", "\xfb\xff"}}), "a=%2B/8=&sign=5ae5c64c5b281918e4178d26d3b16a8f");
    // "appType" is sent as it is.
    EXPECT_EQ(HTTPTools::sortByKey({{"appType", "ios"}, {"b", "1"}}), "appType=ios&b=MQ==&");
    // With its one value empty no pair is left, so the body is the sign alone and the signed text
    // comes down to the key itself.
    EXPECT_EQ(HTTPTools::buildPostParams({{"x", ""}}), "sign=" + URLEncode::md5String(omsa_test::kTestSignKey));
}

TEST_F(PublisherRequests, SignedRepliesAreAcceptedOnlyForTheTextOne) {
    struct Case {
        PublisherMock::Reply reply;
        json expected;
    };
    // The code must be the text "1": the number 1 fails although the rest of the reply is the
    // same. A refused reply reaches the failure handler whole, an unparsable one as null, and an
    // HTTP error as a text, even when its body holds an accepted code.
    const std::vector<Case> cases = {
        {PublisherMock::json({{"code", "1"}, {"msg", "ok"}}), {"success", {{"code", "1"}, {"msg", "ok"}}}},
        {PublisherMock::json({{"code", 1}, {"msg", "ok"}}), {"failure", {{"code", 1}, {"msg", "ok"}}}},
        {PublisherMock::json({{"code", "0"}, {"msg", "no"}}), {"failure", {{"code", "0"}, {"msg", "no"}}}},
        {PublisherMock::raw(200, "not json"), {"failure", nullptr}},
        {PublisherMock::raw(500, R"({"code":"1"})"), {"failure", "Request failed: HTTP status 500"}},
    };
    for (const Case& c : cases) {
        m_kPublisher.queue("/api/member/realName", c.reply);
        EXPECT_EQ(signedOutcome("/api/member/realName", {{"realName", "张"}}), c.expected) << c.reply.body;
    }
    const auto sent = m_kPublisher.requests("/api/member/realName");
    // An assertion, because the lines below index into the list; it also shows that each case sent
    // exactly one request.
    ASSERT_EQ(sent.size(), cases.size());
    EXPECT_EQ(sent[0].contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(sent[0].keys(), (std::vector<std::string>{"realName", "sign"}));
    EXPECT_EQ(sent[0].field("realName"), "5byg");
    // None of the four failures above shows a toast; a refused reply or an HTTP error is left to
    // the caller's failure handler.
    EXPECT_TRUE(toasts().empty());
}

TEST_F(PublisherRequests, UnreachableNetworkToastsAndStillSends) {
    // The check is static and outlives this test, so it is taken out again at the end. The checks
    // between are expectations, not assertions, so a failed one does not skip that step.
    m_kMain.run([] { MQRequest::setReachabilityCheck([] { return false; }); });
    m_kPublisher.queue("/api/member/realName", PublisherMock::json({{"code", "0"}, {"msg", "no"}}));
    // This failure comes from the queued reply's code "0", not from the missing network: the
    // request went out and was answered.
    EXPECT_EQ(signedOutcome("/api/member/realName", {{"cardId", "X"}})[0], "failure");
    EXPECT_EQ(m_kPublisher.requests().size(), 1u);
    EXPECT_EQ(toasts(), std::vector<std::string>{"无网络连接"});
    m_kMain.run([] { MQRequest::setReachabilityCheck(nullptr); });
}

// The one test that waits for a timeout: a second of it.
TEST_F(PublisherRequests, ATimedOutRequestToastsAndFails) {
    m_kPublisher.queue("/stall", PublisherMock::stall());
    auto seen = std::make_shared<std::string>();
    m_kMain.run([&] {
        // Goes to MQRequest directly with a ready body, so no form or sign is involved. The last
        // argument is the timeout in seconds.
        MQRequest::request(
            m_kPublisher.server() + "/stall", "a=1", [seen](const std::string&) { *seen = "complete"; },
            [seen](const std::string& e) { *seen = e; }, 1);
    });
    settle();
    EXPECT_EQ(m_kMain.run([seen] { return *seen; }), MQRequest::kTimedOut);
    EXPECT_EQ(toasts(), std::vector<std::string>{"请求超时，请检查网络"});
}

TEST_F(PublisherRequests, PlainFormTakesJSONOnlyOfTheTextTypes) {
    struct Case {
        std::string contentType;
        bool accepted;
    };
    // The body is the same valid JSON in each case, so the content type alone decides. Parameters
    // after the type do not matter: "text/html; charset=utf-8" passes as text/html.
    const std::vector<Case> cases = {{"application/json", true}, {"text/json", true},      {"text/javascript", true},
                                     {"text/html; charset=utf-8", true}, {"text/plain", true}, {"application/xml", false}};
    for (const Case& c : cases) {
        m_kPublisher.queue("/api/mix/userInfoV2", PublisherMock::json({{"code", 1}}, c.contentType));
        const json out = formOutcome("/api/mix/userInfoV2", {{"a", "1"}}, PublisherForm::Handling::JSON);
        EXPECT_EQ(out[0], c.accepted ? "success" : "failure") << c.contentType;
        if (c.accepted) {
            EXPECT_EQ(out[1], json({{"code", 1}}));
        }
    }
    // Type and body would pass with status 200; the 404 alone makes it fail.
    m_kPublisher.queue("/api/mix/userInfoV2", PublisherMock::raw(404, R"({"code":1})", "application/json"));
    EXPECT_EQ(formOutcome("/api/mix/userInfoV2", {}, PublisherForm::Handling::JSON)[0], "failure");
}

TEST_F(PublisherRequests, RawFormParsesFragmentsOfAnyType) {
    // Raw handling ignores the content type that JSON handling refuses, and a bare value counts as
    // a reply: the body "1" arrives as the number 1.
    m_kPublisher.queue("/api/mix/memRoleInfo", PublisherMock::raw(200, "1", "application/xml"));
    EXPECT_EQ(formOutcome("/api/mix/memRoleInfo", {}, PublisherForm::Handling::Raw), json({"success", 1}));
    // A body that does not parse is still a success here, with null as the reply, so a caller must
    // be ready for null. The signed request reports the same situation as a failure.
    m_kPublisher.queue("/api/mix/memRoleInfo", PublisherMock::raw(200, "<ok/>", "application/xml"));
    EXPECT_EQ(formOutcome("/api/mix/memRoleInfo", {}, PublisherForm::Handling::Raw), json({"success", nullptr}));
    // The status still counts: "1" was a success with 200 and fails with 503.
    m_kPublisher.queue("/api/mix/memRoleInfo", PublisherMock::raw(503, "1"));
    EXPECT_EQ(formOutcome("/api/mix/memRoleInfo", {}, PublisherForm::Handling::Raw)[0], "failure");
}

TEST_F(PublisherRequests, PlainFormKeepsOrderEscapesAndLeavesOutAbsentValues) {
    m_kPublisher.queue("/api/mix/userInfoV2", PublisherMock::json({{"code", 1}}));
    // An absent value (nullopt) drops its key, while an empty one is sent as "a=". This differs
    // from the signed form, which leaves out empty values and sorts its keys.
    formOutcome("/api/mix/userInfoV2", {{"z", "a+b c"}, {"gone", std::nullopt}, {"a", ""}, {"m", "张"}},
                PublisherForm::Handling::JSON);
    const auto sent = m_kPublisher.requests("/api/mix/userInfoV2");
    ASSERT_EQ(sent.size(), 1u);
    // The plus becomes %2B and the space %20, so the two stay distinct, and "张" is escaped as its
    // three UTF-8 bytes.
    EXPECT_EQ(sent[0].body, "z=a%2Bb%20c&a=&m=%E5%BC%A0");
    EXPECT_EQ(sent[0].contentType, "application/x-www-form-urlencoded");
}

TEST_F(PublisherRequests, PlainHttpToAnotherHostIsNotSent) {
    // Replaces the mock's address from SetUp; the mock keeps running, so its request list can show
    // that nothing reached it instead.
    writeSettings({{"publisherServer", "http://example.invalid"}});
    const json out = formOutcome("/api/mix/userInfoV2", {}, PublisherForm::Handling::JSON);
    EXPECT_EQ(out[0], "failure");
    EXPECT_TRUE(m_kPublisher.requests().empty());
}

TEST(CharacterTools, TextChecks) {
    struct Case {
        std::string text;
        bool textView;
        bool chinese;
    };
    // Tab, line breaks and even NUL pass as text, while U+0001 does not. The NUL case gives its
    // length, since the literal would otherwise end at the NUL. IsChinese needs just one character
    // from U+4E01 to U+9FFE, as "1" followed by U+9FFE shows; the cases on both sides of each
    // bound pin it.
    const std::vector<Case> cases = {
        {"", true, false},
        {"11010519491231002X", true, false},
        {"a\tb\nc\rd", true, false},
        {std::string("a\0b", 3), true, false},
        {"a\x01", false, false},
        {"\xef\xbf\xbe", false, false},      // U+FFFE
        {"\xf0\x9f\x98\x80", false, false},  // past U+FFFF: two surrogates
        {"\xff", false, false},              // no UTF-8
        {"\xe4\xb8\x80", true, false},       // U+4E00, just below the range
        {"\xe4\xb8\x81", true, true},        // U+4E01
        {"1\xe9\xbf\xbe", true, true},       // U+9FFE
        {"\xe9\xbf\xbf", true, false},       // U+9FFF
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CharacterTools::isTextViewString(c.text), c.textView) << c.text;
        EXPECT_EQ(CharacterTools::IsChinese(c.text), c.chinese) << c.text;
    }
    EXPECT_EQ(CharacterTools::encodeBase64(""), "");
    EXPECT_EQ(CharacterTools::encodeBase64("5"), "NQ==");
    EXPECT_TRUE(CharacterTools::isAllNum("12.x"));
    EXPECT_FALSE(CharacterTools::isAllNum("1x2"));
    // The two numbers differ in the second digit alone, 3 against 2, so that digit decides.
    EXPECT_TRUE(CharacterTools::isMobileNumber("13800138000"));
    EXPECT_FALSE(CharacterTools::isMobileNumber("12800138000"));
    EXPECT_EQ(CharacterTools::URLDecodedString(CharacterTools::urlEncode("a b/&=张")), "a b/&=张");
    EXPECT_EQ(CharacterTools::deviceVersion("iPhone7,2"), "iPhone 6");
    // An identifier without a known device name comes back unchanged.
    EXPECT_EQ(CharacterTools::deviceVersion("x86_64"), "x86_64");
}

// The device turns as asked, and says so as a turned device does; what is no interface
// orientation leaves it where it is.
TEST(CharacterTools, InterfaceOrientationTurnsTheDevice) {
    omsa_test::LogCapture log;
    std::vector<int> heard;
    oskit::NotificationCenter& center = oskit::NotificationCenter::defaultCenter();
    // The centre is shared by the process and the observer refers to a local vector, so it has to
    // be removed before the test returns.
    const uint64_t token = center.addObserver(oskit::Device::kOrientationDidChangeNotification, [&heard](const auto&) {
        heard.push_back(oskit::Device::current().orientation());
    });
    const int before = oskit::Device::current().orientation();
    // The first 3 turns the device and is heard; the second changes nothing and posts nothing; 0
    // and 5 are refused with one log line each; 1 is heard again. This needs a device that does
    // not start at 3, or the first turn would be silent too.
    for (int asked : {3, 3, 0, 5, 1}) CharacterTools::interfaceOrientation(asked);
    center.removeObserver(token);
    EXPECT_EQ(heard, (std::vector<int>{3, 1}));
    EXPECT_EQ(log.count("is no interface orientation"), 2u);
    oskit::Device::current().setOrientation(before);
}

TEST(ZUGameSDKLogonModel, MissingKeysAreEmptyAndNullsAbsent) {
    // Three kinds of input are told apart: a number becomes its text (42 gives "42"), a null
    // becomes nullopt, and a missing key becomes an empty string. The nested realNameInfo follows
    // the same rules.
    const auto model = ZUGameSDKLogonModel::fromJSON(
        {{"code", 1}, {"data", 42}, {"token", nullptr}, {"realNameInfo", {{"age", 19}, {"isAdult", nullptr}}}});
    EXPECT_EQ(model.code, "1");
    EXPECT_EQ(model.data, "42");
    EXPECT_EQ(model.msg, "");
    EXPECT_EQ(model.token, std::nullopt);
    EXPECT_EQ(model.realNameInfo.age, "19");
    EXPECT_EQ(model.realNameInfo.isAdult, std::nullopt);
    EXPECT_EQ(model.realNameInfo.thirdUserId, "");
    // Without the whole realNameInfo object its fields are still there to read, as empty strings.
    EXPECT_EQ(ZUGameSDKLogonModel::fromJSON({{"code", 1}}).realNameInfo.age, "");
}

TEST(ErrorManage, KnownCodesHaveTheirTextOthersNone) {
    const std::pair<const char*, const char*> cases[] = {
        {"9999", "请求失败"},           {"6000", "参数缺失"},
        {"6001", "签名验证失败"},       {"6002", "session失效"},
        {"6003", "验证码错误"},         {"6004", "验证码失效"},
        {"6005", "短信发送申请过于频繁"}, {"6006", "已达到本日短信发送上限"},
        {"6007", "验证码已发送，请稍后再试"}, {"6008", "请求无数据"},
        {"6009", "分页无数据"},         {"6010", "商品已下架"},
        {"6011", "手机号码格式不正确"}, {"1234", ""},
        {"", ""},                       {" 6003", ""},
        {"6003 ", ""},
    };
    // The lookup is exact: a space before or after "6003" makes it unknown, and an unknown or
    // empty code gives an empty text, not a default message.
    for (const auto& [code, text] : cases) EXPECT_EQ(ErrorManage::showErrorMesWithOpcode(code), text) << code;
}

TEST(Calculate, AgeIsThisYearInShanghaiMinusTheLeadingNumber) {
    using namespace std::chrono;
    // 2024-12-31 16:30 UTC is already 2025 in Shanghai; 15:59 is still 2024.
    const system_clock::time_point newYear = sys_days(2024y / December / 31) + 16h + 30min;
    const system_clock::time_point lastDay = sys_days(2024y / December / 31) + 15h + 59min;
    // Shanghai is eight hours ahead of UTC, so the two moments are 00:30 on 1 January and 23:59 on
    // 31 December there.
    EXPECT_EQ(Calculate::yearInShanghai(newYear), 2025);
    EXPECT_EQ(Calculate::yearInShanghai(lastDay), 2024);
    // Leading spaces are skipped, a sign is honoured and reading stops at the first other
    // character: "1990abc" gives 2025 - 1990 = 35 and "-5" gives 2030. Text without a number
    // counts as 0, hence "2025". A number too large is held at 2147483647, and 2025 minus that is
    // -2147481622.
    const std::pair<const char*, const char*> cases[] = {
        {"2000", "25"}, {"abc", "2025"}, {"", "2025"},  {"1990abc", "35"},
        {" 2010", "15"}, {"-5", "2030"}, {"+2025", "0"}, {"99999999999", "-2147481622"},
    };
    for (const auto& [text, age] : cases) EXPECT_EQ(Calculate::calculateUserCardIdByAge(text, newYear), age) << text;
    // Without a moment: this year.
    const int year = Calculate::yearInShanghai(system_clock::now());
    // The default moment follows the clock, so the expected age is worked out from the current
    // year, not fixed.
    EXPECT_EQ(Calculate::calculateUserCardIdByAge("2000"), std::to_string(year - 2000));
}

}  // namespace OMSA_UNITY_ID
