// The platform login in tarkoBT, driven by --sim as a user would, against the platform
// mock: each page's checks, the SMS count-down, the forms, automatic login through to
// the picked sub-account, failed attempts before a good one, the chooser's add and its
// refused last-login check, the announcement rules, the registration's screenshot and
// the entry's forced-update refusal.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "ProgramOutput.h"
#include "SdkFixture.h"
#include "servers/PlatformMock.h"
#include "support/ChildProcess.h"
#include "support/ReadPng.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

using nlohmann::json;
using omsa_test::PlatformMock;

// One line of events: what the user saw or the game heard, in order.
std::string describe(const json& e) {
    if (e["event"] == "toast") return "toast " + e["text"].get<std::string>();
    return e["source"].get<std::string>() + " " + e["callback"].get<std::string>() + " " + e["args"].dump();
}

void collect(const json& node, std::vector<json>& out) {
    out.push_back(node);
    if (node.contains("root")) collect(node["root"], out);
    for (const char* list : {"windows", "children"}) {
        if (node.contains(list)) {
            for (const json& child : node[list]) collect(child, out);
        }
    }
}

class LoginProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_kMock.start());
        std::filesystem::copy(std::string(OMSA_SOURCE_DIR) + "/examples/hello", bundle(),
                              std::filesystem::copy_options::recursive);
        omsa_test::writeFile(bundle() + "/ZUGameSDK.json",
                             json{{"platformServer", m_kMock.server()}, {"scrambleTable", omsa_test::kTestTable}}.dump());
        omsa_test::writeFile(bundle() + "/TC.plist",
                             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                             "\t<key>TEVCMS_APPID</key>\n\t<string>101</string>\n"
                             "\t<key>TEVCMS_GAMEID</key>\n\t<string>202</string>\n"
                             "\t<key>TEVCMS_AGENT</key>\n\t<string>agent7</string>\n</dict>\n</plist>\n");
    }

    std::string bundle() const { return m_kDir / "bundle"; }
    std::string home() const { return m_kDir / "home"; }

    // Plays the script (quit added) and expects a clean end.
    void run(const std::string& script) {
        m_kRun = omsa_test::playScript(m_kDir, bundle(), home(), "480x320", script);
        ASSERT_EQ(m_kRun.status, 0) << m_kRun.output;
    }

    std::vector<json> events(std::initializer_list<const char*> kinds) const {
        std::vector<json> out;
        std::istringstream lines(omsa_test::readFile(m_kDir / "events.jsonl"));
        for (std::string line; std::getline(lines, line);) {
            json e = json::parse(line, nullptr, false);
            if (!e.is_object()) continue;
            for (const char* kind : kinds) {
                if (e["event"] == kind) out.push_back(e);
            }
        }
        return out;
    }
    // The toasts and the SDK's callbacks, in order.
    std::vector<std::string> seen() const {
        std::vector<std::string> out;
        for (const json& e : events({"toast", "sdk"})) out.push_back(describe(e));
        return out;
    }
    // The screens that showed ("NAME show") and went, in order.
    std::vector<std::string> screens() const {
        std::vector<std::string> out;
        for (const json& e : events({"screen"})) out.push_back(e["name"].get<std::string>() + " " + e["action"].get<std::string>());
        return out;
    }
    std::vector<PlatformMock::Request> sent(const std::string& path) const {
        std::vector<PlatformMock::Request> out;
        for (const auto& r : m_kMock.requests()) {
            if (r.path == path) out.push_back(r);
        }
        return out;
    }
    // Every view of a dump the run wrote.
    std::vector<json> nodes(const std::string& dump) const {
        std::vector<json> out;
        collect(json::parse(omsa_test::readFile(m_kDir / dump)), out);
        return out;
    }
    // The frontmost view with the identifier.
    json node(const std::string& dump, const std::string& id) const {
        json found;
        for (const json& n : nodes(dump)) {
            if (n.value("id", "") == id) found = n;
        }
        return found;
    }
    size_t count(const std::string& dump, const std::string& kind) const {
        size_t n = 0;
        for (const json& v : nodes(dump)) n += v.value("kind", "") == kind || v.value("screen", "") == kind;
        return n;
    }
    bool shows(const std::string& dump, const std::string& kind) const { return count(dump, kind) > 0; }
    // The views of a dump's shown windows that are not hidden, with their frames on the screen.
    std::vector<json> shownNodes(const std::string& dump) const {
        std::vector<json> out;
        std::function<void(const json&)> walk = [&](const json& n) {
            if (n.value("hidden", false) || n.value("alpha", 1.0) < 0.01) return;
            out.push_back(n);
            for (const json& child : n.value("children", json::array())) walk(child);
        };
        const json parsed = json::parse(omsa_test::readFile(m_kDir / dump));
        for (const json& w : parsed["windows"]) {
            if (!w["hidden"].get<bool>()) walk(w["root"]);
        }
        return out;
    }
    // Whether the view's frame lies on the 480 by 320 screen.
    static bool onScreen(const json& n) {
        const json& f = n["frame"];
        return f[0] >= 0 && f[1] >= 0 && f[0].get<double>() + f[2].get<double>() <= 480 &&
               f[1].get<double>() + f[3].get<double>() <= 320;
    }
    json defaults() const { return json::parse(omsa_test::readFile(home() + "/Library/Preferences/defaults.json")); }
    std::string dumpTo(const std::string& name) const { return "dump " + (m_kDir / name) + "\n"; }

    // Nothing secret in the log or the events.
    void expectNoSecret(const std::string& secret) const {
        EXPECT_EQ(m_kRun.output.find(secret), std::string::npos) << secret;
        EXPECT_EQ(omsa_test::readFile(m_kDir / "events.jsonl").find(secret), std::string::npos) << secret;
    }

    PlatformMock m_kMock{omsa_test::kTestTable};
    omsa_test::TempDir m_kDir;
    omsa_test::RunResult m_kRun;
};

// A script written in the order of the calls; type replaces a field's whole text as a
// user would (tracking each field's length in UTF-16 units).
class Script {
public:
    Script& operator()(const std::string& lines) {
        m_sText += lines;
        return *this;
    }
    Script& type(const std::string& field, const std::string& text) {
        const size_t before = m_kLengths[field];
        m_kLengths[field] = utf16Length(text);
        m_sText += "tap " + field + "\nkeyboard type 0 " + std::to_string(before) + (text.empty() ? "" : " " + text) + "\n";
        return *this;
    }
    const std::string& text() const { return m_sText; }

private:
    static size_t utf16Length(const std::string& utf8) {
        size_t units = 0;
        for (size_t i = 0; i < utf8.size();) {
            const unsigned char c = static_cast<unsigned char>(utf8[i]);
            const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            units += n == 4 ? 2 : 1;
            i += n;
        }
        return units;
    }
    std::string m_sText;
    std::map<std::string, size_t> m_kLengths;
};

const json kLoginAccepted = {{"z", 1},     {"b", "player01"}, {"c", "secret-pw"}, {"d", "sign-main"},
                        {"sid", "s-9"}, {"rz", 0},       {"isck", "0"},       {"nrz", "1"}};
const json kLoginSubAccounts = json::array(
    {{{"id", 11}, {"nickname", "小号一"}, {"username", "sub-a"}, {"sign", "sign-of-a"}, {"login_time", "1700000000"},
      {"lasttime", 1}},
     {{"id", 12}, {"nickname", "小号二"}, {"username", "sub-b"}, {"sign", "sign-of-b"}, {"login_time", "1700000001"},
      {"lasttime", 0}}});

// ---- The pages' checks: each step sets fields and the agreement box, then presses login.

struct Step {
    std::vector<std::pair<std::string, std::string>> fields;
    bool toggleAgreement;
    std::string outcome;  // the toast, or the loginBlock event
};
struct PageCase {
    const char* page;
    std::vector<Step> steps;
};

class PageChecks : public LoginProgram, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PageChecks, FirstFailingCheckIsToastedElseInputIsHandedOn) {
    const PageCase& c = GetParam();
    Script script;
    script("sdk show " + std::string(c.page) + "\n");
    std::vector<std::string> expected;
    for (const Step& step : c.steps) {
        for (const auto& [field, text] : step.fields) script.type(field, text);
        if (step.toggleAgreement) script("tap protocolBtn\n");
        script("tap loginBtnClick\n");
        expected.push_back(step.outcome);
    }
    run(script.text());
    EXPECT_EQ(seen(), expected);
    expectNoSecret("pw-five");
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PageChecks,
    ::testing::Values(
        // The agreement comes first, even with empty fields; lengths are UTF-16 units.
        PageCase{"TCPhoneLoginView",
                 {{{}, true, "toast 请确认用户协议"},
                  {{{"phoneF", "1380013800"}}, true, "toast 请检查手机号"},
                  {{{"phoneF", "138001380001"}}, false, "toast 请检查手机号"},
                  {{{"phoneF", "13800138000"}}, false, "toast 输入验证码"},
                  {{{"codeF", "4321"}}, false,
                   R"(TCPhoneLoginView loginBlock {"code":"4321","phone":"13800138000"})"}}},
        // The agreement comes last; any password will do.
        PageCase{"TCPwdLoginView",
                 {{{{"nameF", "abcde"}}, true, "toast 用户名不少于6位"},
                  {{{"nameF", "玩家名字六个"}}, false, "toast 请输入密码"},
                  {{{"pwdF", "pw-five"}}, false, "toast 请确认用户协议"},
                  {{}, true, R"(TCPwdLoginView loginBlock {"name":"玩家名字六个","password":{"length":7}})"}}},
        PageCase{"TCRandomLoginView",
                 {{{}, true, "toast 请确认用户协议"},
                  {{{"nameF", "张三"}}, true, "toast 用户名不少于6位"},
                  {{{"nameF", "player"}, {"pwdF", "12345"}}, false, "toast 密码不能少于6位"},
                  {{{"pwdF", "123456"}}, false,
                   R"(TCRandomLoginView loginBlock {"name":"player","password":{"length":6}})"}}}),
    [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.page); });

TEST_F(LoginProgram, PagesLinksReturnKeyQuickBoxAndProposedName) {
    m_kMock.queue("login/oneRegister", PlatformMock::coded({{"z", 1}, {"b", "tc808080"}}));
    run("sdk show TCRandomLoginView\n"
        "sdk idle\n" +
        dumpTo("named.json") +
        "tap userAgreement\n"
        "tap privacyAgreement\n"
        "tap nameF\n"
        "keyboard type 8 0 \\n\n"
        "keyboard type 0 0 abc\n" +
        dumpTo("returned.json") +
        "sdk show TCQuickLoginView\n"
        "tap doBtnClick\n");
    ASSERT_EQ(sent("login/oneRegister").size(), 1u);
    EXPECT_EQ(sent("login/oneRegister")[0].fields, (json{{"z", "101"}}));
    EXPECT_EQ(node("named.json", "nameF")["text"], "tc808080");
    const std::string base = m_kMock.server() + "/sdkapicoupon2/";
    EXPECT_EQ(seen(), (std::vector<std::string>{
                          "TCRandomLoginView protocolBlock " + json{{"title", "用户协议"}, {"url", base + "Agreement/xieyi"}}.dump(),
                          "TCRandomLoginView protocolBlock " + json{{"title", "隐私协议"}, {"url", base + "User/yinsi"}}.dump()}));
    // Return in the name field moves the focus to the password field.
    EXPECT_EQ(node("returned.json", "pwdF")["textLength"], 3) << node("returned.json", "pwdF");
    EXPECT_EQ(node("returned.json", "nameF")["text"], "tc808080");
    // No game box here: its download page with the channel.
    const std::vector<json> opened = events({"openURL"});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]["url"], m_kMock.server() + "/cdcloud/welcome/box");
}

TEST_F(LoginProgram, SmsCodeButtonCountsDownAfterACodeWasSent) {
    m_kMock.queue("Sdkhome/yzm", PlatformMock::plain({{"a", 0}, {"b", "发送太频繁"}}));
    m_kMock.queue("Sdkhome/yzm", PlatformMock::plain({{"a", 1}}));
    Script script;
    script("sdk show TCPhoneLoginView\n")
        .type("phoneF", "1380013800")("tap getCode\n")
        .type("phoneF", "13800138000")("tap getCode\nsdk idle\n")(dumpTo("refused.json"))
        // The refusal's toast goes first: it lies over the button.
        ("advance 2.5\ntap getCode\nsdk idle\n")(dumpTo("sent.json"))
        // A slow machine: over a second of real time goes by before the clock is moved.
        // The count-down counts only the ten seconds that the script lets pass.
        ("eval var begun = Date.now(); while (Date.now() - begun < 1100) {}\n")("advance 10\n")(
            dumpTo("ten.json"))("advance 20\n")(dumpTo("done.json"));
    run(script.text());
    EXPECT_EQ(seen(), (std::vector<std::string>{"toast 请检查手机号", "toast 发送太频繁", "toast 验证码已发送"}));
    const std::vector<PlatformMock::Request> codes = sent("Sdkhome/yzm");
    ASSERT_EQ(codes.size(), 2u);  // none for the 10-long phone
    EXPECT_EQ(codes[1].fields, (json{{"sj", "13800138000"}, {"username", ""}, {"type", "8"}}));
    const std::pair<const char*, std::pair<const char*, bool>> states[] = {
        {"refused.json", {"获取验证码", true}},
        {"sent.json", {"剩余30秒", false}},
        {"ten.json", {"剩余20秒", false}},
        {"done.json", {"重新获取", true}},
    };
    for (const auto& [dump, state] : states) {
        const json button = node(dump, "getCode");
        EXPECT_EQ(button["text"], state.first) << dump;
        EXPECT_EQ(button["enabled"], state.second) << dump;
    }
}

// ---- The forms.

TEST_F(LoginProgram, RealNameFormClosesAndSubmitsAsItsCoverSays) {
    m_kMock.queue("login/idcheck", PlatformMock::coded({{"z", 0}, {"b", "号码有误"}}));
    m_kMock.queue("login/idcheck", PlatformMock::coded({{"z", 1}, {"nrz", "1"}, {"frz", "0"}}));
    Script script;
    // Mandatory: no close button, the submit button at the left.
    script("sdk show TCLoginRzView {\"isMustRZ\": true}\n")(dumpTo("must.json"))
        // In a cover: closing takes the cover and does not go on.
        ("sdk show TCLoginRzView {\"isMustRZ\": false, \"isShowCover\": true}\n")(dumpTo("optional.json"))(
            "tap doClose\n")(dumpTo("closed.json"))
        // Without a cover: closing goes on.
        ("sdk show TCLoginRzView\ntap doClose\n")
        // Checks, a refusal, then a success that takes the cover.
        ("sdk show TCLoginRzView {\"isShowCover\": true}\ntap doCommit\nadvance 2.5\n")
        .type("nameF", "张三")("tap doCommit\nadvance 2.5\n")
        .type("codeF", "110101199001011234")("tap doCommit\nsdk idle\nadvance 2.5\ntap doCommit\nsdk idle\n")(
            dumpTo("verified.json"));
    run(script.text());
    const auto frameOf = [this](const std::string& dump, const std::string& id) { return node(dump, id)["frame"]; };
    EXPECT_EQ(node("must.json", "doClose")["hidden"], true);
    EXPECT_EQ(frameOf("must.json", "doCommit")[0].get<double>() - frameOf("must.json", "nameF")[0].get<double>(), 15 - 20);
    EXPECT_EQ(node("optional.json", "doClose")["hidden"], false);
    EXPECT_TRUE(node("optional.json", "cover").is_object());
    EXPECT_TRUE(node("closed.json", "cover").is_null());
    EXPECT_EQ(seen(), (std::vector<std::string>{"TCLoginRzView rzBlock []", "toast 请输入姓名", "toast 请输入身份证号",
                                                "toast 号码有误", "TCLoginRzView rzBlock []"}));
    EXPECT_TRUE(node("verified.json", "cover").is_null());
    EXPECT_EQ(count("verified.json", "TCLoginRzView"), 1u);  // the mandatory one alone
    EXPECT_EQ(defaults()["TC_isRz"], "1");
    ASSERT_EQ(sent("login/idcheck").size(), 2u);
    EXPECT_EQ(sent("login/idcheck")[1].fields["r"], "张三");
}

TEST_F(LoginProgram, PasswordRecoveryChecksSendsAndClosesOnSuccess) {
    m_kMock.queue("Sdkhome/forgetpassword", PlatformMock::coded({{"a", 0}, {"b", "验证码错误"}}));
    m_kMock.queue("Sdkhome/forgetpassword", PlatformMock::coded({{"a", 1}, {"b", "修改成功"}}));
    Script script;
    script("sdk show TCSuForgetView {\"isShowCover\": true}\n")
        .type("numF", "1380013800")("tap doSendCode\nsdk idle\nadvance 2.5\ntap doCommit\nadvance 2.5\n")
        .type("numF", "13800138000")
        .type("pwdF", "new-5")("tap doCommit\nadvance 2.5\n")
        .type("pwdF", "new-pw6")("tap doCommit\nadvance 2.5\n")
        .type("codeF", "2468")("tap doCommit\nsdk idle\nadvance 0.5\n")(dumpTo("refused.json"))(
            "advance 2.5\ntap doCommit\nsdk idle\n")(dumpTo("accepted.json"))("advance 0.5\n")(dumpTo("closed.json"));
    run(script.text());
    // A 10-long phone still gets its code request.
    ASSERT_EQ(sent("Sdkhome/yzm").size(), 1u);
    EXPECT_EQ(sent("Sdkhome/yzm")[0].fields, (json{{"sj", "1380013800"}, {"username", ""}, {"type", "5"}}));
    const std::vector<std::string> shown = seen();
    ASSERT_GE(shown.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(shown.begin() + 1, shown.end()),
              (std::vector<std::string>{"toast 请输入正确的手机号", "toast 密码不少于6位", "toast 请输入验证码",
                                        "toast 验证码错误", "toast 修改成功"}));
    ASSERT_EQ(sent("Sdkhome/forgetpassword").size(), 2u);
    EXPECT_EQ(sent("Sdkhome/forgetpassword")[0].fields,
              (json{{"phone", "13800138000"}, {"yzm", "2468"}, {"password", "new-pw6"}}));
    EXPECT_TRUE(shows("refused.json", "TCSuForgetView"));
    EXPECT_TRUE(shows("accepted.json", "TCSuForgetView"));  // half a second later
    EXPECT_FALSE(shows("closed.json", "TCSuForgetView"));
    EXPECT_TRUE(node("closed.json", "cover").is_null());
    expectNoSecret("new-pw6");
}

TEST_F(LoginProgram, NoticeAndWebPageForms) {
    run("sdk show TCNoticeVC {\"content\": \"停服维护公告\"}\n" + dumpTo("notice.json") +
        "tap textView\n"
        "keyboard type 0 0 x\n"
        "tap doCloseBtnClick\n"
        "sdk show TCLoginWebView {\"name\": \"详情\", \"url\": \"not a url\", \"isShowMore\": false}\n" +
        dumpTo("web.json") + "sdk show TCLoginWebView {\"name\": \"详情\", \"url\": \"not a url\"}\n" +
        "tap doMoreBtnClick\n"
        "tap goBack\n" +
        dumpTo("back.json"));
    EXPECT_EQ(node("notice.json", "textView")["text"], "停服维护公告");
    EXPECT_EQ(seen(), (std::vector<std::string>{"TCNoticeVC noticeHiddenBlock []"}));
    EXPECT_EQ(node("web.json", "doMoreBtnClick")["hidden"], true);
    EXPECT_TRUE(events({"openURL"}).empty());  // not a URL: nothing opens
    // Nor does it load: only http and https addresses do.
    EXPECT_EQ(m_kRun.count("开始加载"), 0u) << m_kRun.output;
    EXPECT_EQ(m_kRun.count("TCLoginWebView: only http and https pages load"), 2u) << m_kRun.output;
    size_t pages = 0;
    for (const json& n : nodes("back.json")) pages += n.value("kind", "") == "TCLoginWebView";
    EXPECT_EQ(pages, 1u);  // the second page's back button removed it
}

// ---- The login window.

TEST_F(LoginProgram, PageButtonsAndDragsChooseThePage) {
    run("sdk login\n"
        "tap 手机登录\n" +
        dumpTo("first.json") + "tap 账号登录\n" + dumpTo("second.json") + "drag scrollView -650,0\n" +
        dumpTo("dragged.json"));
    // Which button is selected, and where the pages lie in the panel.
    const auto state = [this](const std::string& dump) {
        std::vector<int> selected;
        double phoneX = 0, panelX = 0;
        for (const json& n : nodes(dump)) {
            if (n.value("kind", "") == "Button" && n.contains("tag") && !n.contains("id") && n["selected"].get<bool>()) {
                selected.push_back(n["tag"]);
            }
            if (n.value("kind", "") == "TCPhoneLoginView") phoneX = n["frame"][0];
            if (n.value("id", "") == "loginView") panelX = n["frame"][0];
        }
        return std::make_pair(selected, phoneX - panelX);
    };
    EXPECT_EQ(state("first.json"), std::make_pair(std::vector<int>{10}, 0.0));  // tapping the selected one: nothing
    EXPECT_EQ(state("second.json"), std::make_pair(std::vector<int>{11}, -300.0));
    EXPECT_EQ(state("dragged.json"), std::make_pair(std::vector<int>{12}, -600.0));  // rests on page 3
    EXPECT_TRUE(sent("login/dologin").empty());  // no stored login style: no automatic login
}

// What a good automatic login up to the chooser needs, and the script that gets there.
const char* const kToChooser =
    "sdk set userName player01\n"
    "sdk set passWord secret-pw\n"
    "sdk set loginStyle 1\n"
    "sdk set noticeId 7\n"
    "sdk login\n"
    "sdk idle\n"
    "advance 1\n"
    "sdk idle\n"
    "sdk idle\n";

TEST_F(LoginProgram, AutomaticLoginReportsThePickedSubAccountOnce) {
    m_kMock.queue("login/dologin", PlatformMock::coded(kLoginAccepted));
    m_kMock.queue("Sdkmsg/getmsg", PlatformMock::coded({{"code", 1}, {"data", {{"status", 0}, {"id", 7}, {"content", "旧"}}}}));
    m_kMock.queue("loginxiao/xiaohao", PlatformMock::coded({{"data", kLoginSubAccounts}, {"headimage", ""}}));
    m_kMock.queue("Index/adddllog", PlatformMock::plain({{"a", 1}}));
    run(std::string(kToChooser) + dumpTo("chooser.json") +
        "row tableView 0\n"
        "sdk idle\n"
        "advance 0.3\n"
        "advance 0.3\n" +
        dumpTo("closed.json") + "advance 120\n" + "sdk idle\n");
    EXPECT_EQ(seen(), (std::vector<std::string>{
                          R"(TCmsSDK success {"loginTime":"1700000000","rzStatus":"1","sign":{"length":9},"userName":"sub-a"})"}));
    ASSERT_EQ(sent("login/dologin").size(), 1u);
    EXPECT_EQ(sent("login/dologin")[0].fields["z"], "player01");
    EXPECT_EQ(sent("loginxiao/xiaohao")[0].fields,
              (json{{"z", "player01"}, {"c", "202"}, {"e", "agent7"}, {"f", "101"}, {"t", "ios"}}));
    json check = sent("Index/adddllog")[0].fields;
    EXPECT_EQ(check.value("imeil", "").size(), 36u);
    check.erase("imeil");
    EXPECT_EQ(check, (json{{"username", "player01"}, {"cpsId", "agent7"}, {"gid", "202"}, {"xh", "sub-a"},
                           {"login_device", "3"}, {"version", "8"}}));
    // Only the row used last carries the mark.
    std::vector<bool> marks;
    for (const json& n : nodes("chooser.json")) {
        if (n.value("id", "") == "lastL") marks.push_back(!n["hidden"].get<bool>());
    }
    EXPECT_EQ(marks, (std::vector<bool>{true, false}));
    // Stored: the account, the session, the sub-account; the password in the keychain.
    const json stored = defaults();
    EXPECT_EQ(stored["TC_username"], "player01");
    EXPECT_EQ(stored["TC_sid"], "s-9");
    EXPECT_EQ(stored["TC_isRz"], "1");
    EXPECT_EQ(stored["TC_LoginStyle"], 1);
    EXPECT_EQ(stored["TC_subUserName"], "sub-a");
    EXPECT_NE(omsa_test::readFile(home() + "/Keychain/keychain.json").find("secret-pw"), std::string::npos);
    // The window went, the helper button shows, its timer reports after 120 s.
    EXPECT_FALSE(shows("closed.json", "TCLoginVC"));
    bool helperShown = false;
    for (const json& n : nodes("closed.json")) helperShown |= n.value("kind", "") == "QDLHelperBtn" && !n["hidden"].get<bool>();
    EXPECT_TRUE(helperShown);
    EXPECT_EQ(sent("login/setTime").size(), 1u) << m_kRun.output;
    EXPECT_FALSE(shows("chooser.json", "TCNoticeVC"));
    for (const char* secret : {"secret-pw", "sign-of-a", "sign-main"}) expectNoSecret(secret);
}

// At each step of a login, the screens the events say are shown are the screens the
// dumps show, and the events' times are the script's: each step lasts what it advances,
// and the window goes 0.6 s after the pick (its panel slides away, then it fades). The
// panel comes back to its place from the agreement page, with the chooser in it later.
TEST_F(LoginProgram, TheEventsTellWhatThePlayerSawAtEachStep) {
    m_kMock.serve("Agreement/xieyi", PlatformMock::raw(200, "<html><body>agreement</body></html>"));
    m_kMock.queue("login/dologin", PlatformMock::coded(kLoginAccepted));
    m_kMock.queue("Sdkmsg/getmsg", PlatformMock::coded({{"code", 0}}));
    m_kMock.queue("loginxiao/xiaohao", PlatformMock::coded({{"data", kLoginSubAccounts}}));
    m_kMock.queue("Index/adddllog", PlatformMock::plain({{"a", 1}}));
    Script typed;
    typed("tap 账号登录\n").type("nameF", "player01").type("pwdF", "secret-pw");
    const struct Step {
        std::string script;
        double seconds;  // how long it lasts for the player
    } steps[] = {
        {"sdk login\nsdk idle\n", 0},
        {"advance 0.6\n", 0.6},
        {"tap userAgreement\nwebview idle\nadvance 1\n", 1},
        {"tap backBtn\nadvance 1\n", 1},
        {typed.text() + "tap loginBtnClick\nsdk idle\nadvance 1\nsdk idle\nsdk idle\n", 1},
        {"row tableView 0\nsdk idle\nadvance 0.3\nadvance 0.3\n", 0.6},
    };
    // Each step ends with a dump and a mark in the events: the orientation's answer.
    std::string script;
    for (size_t i = 0; i < std::size(steps); ++i) {
        script += steps[i].script + dumpTo("step" + std::to_string(i) + ".json") + "sdk orientation\n";
    }
    run(script);
    std::vector<std::set<std::string>> told(1);  // the screens shown at each mark
    std::vector<double> marks;
    double windowGone = -1;
    for (const json& e : events({"screen", "sdk"})) {
        const double t = e["t"].get<double>();
        if (e["event"] == "sdk") {
            if (e["callback"] != "orientation") continue;
            marks.push_back(t);
            told.push_back(told.back());
        } else if (e["action"] == "show") {
            told.back().insert(e["name"].get<std::string>());
        } else {
            told.back().erase(e["name"].get<std::string>());
            if (e["name"] == "TCLoginVC") windowGone = t;
        }
    }
    ASSERT_EQ(marks.size(), std::size(steps));
    const std::set<std::string> watched = {"TCLoginVC", "TCSuWebVC", "TCSubView"};
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE("step " + std::to_string(i) + ": " + steps[i].script);
        std::set<std::string> shown, said;
        for (const json& n : shownNodes("step" + std::to_string(i) + ".json")) {
            const std::string name = n.contains("screen") ? n["screen"].get<std::string>() : n.value("kind", "");
            if (watched.count(name) != 0 && onScreen(n)) shown.insert(name);
        }
        for (const std::string& name : told[i]) {
            if (watched.count(name) != 0) said.insert(name);
        }
        EXPECT_EQ(said, shown);
        if (i > 0) {
            EXPECT_NEAR(marks[i] - marks[i - 1], steps[i].seconds, 1e-3);
        }
    }
    EXPECT_EQ(told[3], std::set<std::string>{"TCLoginVC"}) << "back from the agreement page";
    bool panelBack = false;
    for (const json& n : shownNodes("step3.json")) panelBack |= n.value("id", "") == "loginView" && onScreen(n);
    EXPECT_TRUE(panelBack) << node("step3.json", "loginView");
    EXPECT_NEAR(windowGone, marks[4] + 0.6, 1e-3) << "the window goes as the pick's animations end";
}

TEST_F(LoginProgram, FailedAttemptsAreEachReportedAndTheWindowStays) {
    m_kMock.queue("login/dologin", PlatformMock::closed());
    m_kMock.queue("login/dologin", PlatformMock::coded({{"z", "abc"}, {"x", "账号异常"}}));
    m_kMock.queue("login/dologin", PlatformMock::coded(kLoginAccepted));
    m_kMock.queue("Sdkmsg/getmsg", PlatformMock::coded({{"code", 0}}));
    m_kMock.queue("loginxiao/xiaohao", PlatformMock::coded({{"data", kLoginSubAccounts}}));
    m_kMock.queue("Index/adddllog", PlatformMock::plain({{"a", "1"}}));
    // Each refusal's toast lies over the login button until it has gone.
    Script script;
    script(
        "sdk set userName player01\n"
        "sdk set passWord wrong-pw\n"
        "sdk set loginStyle 1\n"
        "sdk login\n"
        "sdk idle\n"
        "advance 2.5\n"
        "tap 账号登录\n")
        .type("pwdF", "good-pw")("tap loginBtnClick\nsdk idle\n")(dumpTo("stays.json"))(
            "advance 2.5\n"
            "tap loginBtnClick\n"
            "sdk idle\n"
            "advance 1\n"
            "sdk idle\n"
            "sdk idle\n"
            "row tableView 1\n"
            "sdk idle\n"
            "advance 0.6\n");
    run(script.text());
    EXPECT_EQ(seen(), (std::vector<std::string>{
                          "toast 服务器错误", R"(TCmsSDK failed [501,"服务器错误"])", "toast 账号异常",
                          R"(TCmsSDK failed [0,"账号异常"])",
                          R"(TCmsSDK success {"loginTime":"1700000001","rzStatus":"1","sign":{"length":9},"userName":"sub-b"})"}));
    EXPECT_TRUE(shows("stays.json", "TCLoginVC"));
    ASSERT_EQ(sent("login/dologin").size(), 3u);
    EXPECT_EQ(sent("login/dologin")[1].fields["b"], "good-pw");
    for (const char* secret : {"wrong-pw", "good-pw"}) expectNoSecret(secret);
}

// A refusal that comes without a message still says what failed, to the player and to
// the game.
TEST_F(LoginProgram, ARefusalWithoutAMessageSaysTheLoginFailed) {
    m_kMock.queue("login/dologin", PlatformMock::coded({{"z", 0}}));
    run("sdk set userName player01\nsdk set passWord pw-123456\nsdk set loginStyle 1\nsdk login\nsdk idle\n");
    EXPECT_EQ(seen(), (std::vector<std::string>{"toast 登录失败", R"(TCmsSDK failed [0,"登录失败"])"}));
}

// A server's message of any length is laid out only as far as a toast holds: cut at a
// character, with a log line.
TEST_F(LoginProgram, AServersLongMessageIsCutToWhatAToastHolds) {
    std::string message;
    for (int i = 0; i < 30000; ++i) message += "发";
    m_kMock.queue("Sdkhome/yzm", PlatformMock::plain({{"a", 0}, {"b", message}}));
    Script script;
    script("sdk show TCPhoneLoginView\n").type("phoneF", "13800138000")("tap getCode\nsdk idle\n");
    run(script.text());
    // 1024 bytes hold 341 whole characters of three bytes.
    EXPECT_EQ(seen(), (std::vector<std::string>{"toast " + message.substr(0, 341 * 3)}));
    EXPECT_NE(m_kRun.output.find("QDLMessage: a text of 90000 bytes is cut to its first 1023"), std::string::npos)
        << m_kRun.output.substr(0, 4000);
}

TEST_F(LoginProgram, ChooserAddsSubAccountsAndARefusedOneSendsTheUserBack) {
    m_kMock.queue("login/dologin", PlatformMock::coded(kLoginAccepted));
    m_kMock.queue("Sdkmsg/getmsg", PlatformMock::closed());
    m_kMock.queue("loginxiao/xiaohao", PlatformMock::coded({{"data", json::array()}, {"msg", "还没有小号"}}));
    json grown = kLoginSubAccounts;
    grown.push_back({{"id", 13}, {"nickname", "新号"}, {"username", "sub-c"}, {"sign", "s"}, {"login_time", "1"}});
    m_kMock.queue("loginxiao/addxiaohao", PlatformMock::coded({{"code", 1}, {"data", grown}}));
    m_kMock.queue("Index/adddllog", PlatformMock::plain({{"a", 0}, {"b", "该小号今日不可登录"}}));
    run(std::string(kToChooser) + dumpTo("empty.json") +
        "tap addSub\n"
        "advance 0.3\n"
        "tap alertField0\n"
        "keyboard type 0 0 九个字符的小号名字\n"
        "tap 确认\n"
        "advance 0.3\n"
        "tap addSub\n"
        "advance 0.3\n"
        "tap alertField0\n"
        "keyboard type 0 0 新号\n"
        "tap 确认\n"
        "advance 0.3\n"
        "sdk idle\n" +
        dumpTo("grown.json") +
        "row tableView 2\n"
        "sdk idle\n"
        "advance 0.3\n"
        "tap 确定\n"
        "advance 0.3\n" +
        dumpTo("back.json"));
    for (const json& n : nodes("empty.json")) {
        if (n.value("id", "") == "iconView") {
            EXPECT_EQ(n["image"], "tc_noPic.png");
        }
    }
    EXPECT_EQ(seen(), (std::vector<std::string>{"toast 还没有小号", "toast 请输入有效字符"}));
    ASSERT_EQ(sent("loginxiao/addxiaohao").size(), 1u);  // the 9-long name was not sent
    EXPECT_EQ(sent("loginxiao/addxiaohao")[0].fields["x"], "新号");
    size_t rows = 0;
    for (const json& n : nodes("grown.json")) rows += n.value("kind", "") == "TCSubViewCell";
    EXPECT_EQ(rows, 3u);
    EXPECT_EQ(sent("Index/adddllog")[0].fields["xh"], "sub-c");
    std::vector<std::string> alerts;
    for (const json& e : events({"alert"})) alerts.push_back(e["title"].get<std::string>() + "|" + e["message"].get<std::string>());
    EXPECT_EQ(alerts, (std::vector<std::string>{"添加新小号|", "添加新小号|", "提示|该小号今日不可登录"}));
    // The chooser went; the pages show again in the open window; the game heard nothing.
    EXPECT_FALSE(shows("back.json", "TCSubView"));
    EXPECT_TRUE(shows("back.json", "TCPwdLoginView"));
}

// A sub-account the server lists without its user name cannot be played: the player is
// told, nothing is checked with the server and the game hears of no login.
TEST_F(LoginProgram, ASubAccountWithoutAUserNameIsNoLogin) {
    m_kMock.queue("login/dologin", PlatformMock::coded(kLoginAccepted));
    m_kMock.queue("Sdkmsg/getmsg", PlatformMock::closed());
    json rows = kLoginSubAccounts;
    rows[1].erase("username");
    m_kMock.queue("loginxiao/xiaohao", PlatformMock::coded({{"data", rows}}));
    run(std::string(kToChooser) + "row tableView 1\nsdk idle\nadvance 0.6\n" + dumpTo("after.json"));
    EXPECT_EQ(seen(), (std::vector<std::string>{"toast 小号信息有误，请重新登录"}));
    EXPECT_TRUE(sent("Index/adddllog").empty());
    EXPECT_TRUE(shows("after.json", "TCSubView"));
}

// ---- The announcement's rules.

struct NoticeCase {
    const char* name;
    json data;         // the reply's "data"
    bool shown;
};

class NoticeRules : public LoginProgram, public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(NoticeRules, ShownWhenForcedOrNewAndNeverWithoutContent) {
    const NoticeCase& c = GetParam();
    m_kMock.queue("login/dologin", PlatformMock::coded(kLoginAccepted));
    m_kMock.queue("Sdkmsg/getmsg", PlatformMock::coded({{"code", 1}, {"data", c.data}}));
    m_kMock.queue("loginxiao/xiaohao", PlatformMock::coded({{"data", kLoginSubAccounts}}));
    // Without the notice its close button is not there to tap.
    run(std::string(kToChooser) + dumpTo("after.json") + (c.shown ? "" : "expect-refusal ") +
        "tap doCloseBtnClick\nsdk idle\n" + dumpTo("closed.json"));
    EXPECT_EQ(shows("after.json", "TCNoticeVC"), c.shown);
    EXPECT_EQ(shows("after.json", "TCSubView"), !c.shown);
    EXPECT_TRUE(shows("closed.json", "TCSubView"));
    EXPECT_EQ(defaults()["TC_noticeId"], c.shown ? c.data["id"].dump() : "7");
    // Shown, the announcement says so as every screen does, and that it went once closed.
    std::vector<std::string> notice;
    for (const json& e : events({"screen"})) {
        if (e["name"] == "TCNoticeVC") notice.push_back(e["action"].get<std::string>());
    }
    EXPECT_EQ(notice, c.shown ? (std::vector<std::string>{"show", "hide"}) : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Announcement, NoticeRules,
    ::testing::Values(NoticeCase{"SeenBefore", {{"status", 0}, {"id", 7}, {"content", "旧"}}, false},
                      NoticeCase{"ForcedEachTime", {{"status", "1"}, {"id", 7}, {"content", "每次"}}, true},
                      NoticeCase{"New", {{"status", 0}, {"id", 8}, {"content", "新"}}, true},
                      NoticeCase{"ForcedWithoutContent", {{"status", 1}, {"id", 9}, {"content", nullptr}}, false}),
    [](const ::testing::TestParamInfo<NoticeCase>& info) { return std::string(info.param.name); });

// ---- Registration.

TEST_F(LoginProgram, RegistrationSavesAScreenshotIntoAPrivateAlbumThenLogsIn) {
    m_kMock.queue("login/register", PlatformMock::coded({{"z", 0}, {"d", "名字已存在"}}));
    m_kMock.queue("login/register", PlatformMock::coded({{"z", 1}, {"b", "newname1"}}));
    m_kMock.queue("login/register", PlatformMock::coded({{"z", 1}, {"b", "newname1"}}));
    // Each toast lies over the button; from the start of its fade (0.3 s) it lets taps
    // through.
    Script script;
    script("sdk login\ntap 一键注册\n")
        .type("nameF", "newname1")
        .type("pwdF", "reg-pw1")(
            "tap loginBtnClick\n"
            "sdk idle\n"
            "advance 0.8\n"
            "tap loginBtnClick\n"
            "sdk idle\n"
            "sdk idle\n")(dumpTo("saved.json"))(
            "advance 1\n"
            "sdk idle\n"
            "advance 0.8\n"
            "photos deny\n"
            "tap loginBtnClick\n"
            "sdk idle\n"
            "sdk idle\n");
    run(script.text());
    const std::vector<std::string> shown = seen();
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[0], "toast 名字已存在");
    EXPECT_EQ(shown[1], R"(TCmsSDK failed [-8,"名字已存在"])");
    EXPECT_EQ(shown[2], "toast 注册成功，已截图");
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "toast 注册成功，已截图"), 1);  // not when refused
    // Logged in with the registered account once the album took the picture, and at once
    // when it was refused.
    const std::vector<PlatformMock::Request> logins = sent("login/dologin");
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_EQ(logins[0].fields["z"], "newname1");
    EXPECT_EQ(logins[0].fields["b"], "reg-pw1");
    // The album lies in the application's own home: the folder 0700, the picture 0600.
    const std::string photos = home() + "/Library/Photos";
    struct stat folder {};
    ASSERT_EQ(stat(photos.c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    std::vector<std::string> pictures;
    for (const auto& entry : std::filesystem::directory_iterator(photos)) {
        struct stat file {};
        ASSERT_EQ(stat(entry.path().c_str(), &file), 0);
        EXPECT_EQ(file.st_mode & 0777, 0600u);
        pictures.push_back(entry.path());
    }
    ASSERT_EQ(pictures.size(), 1u);
    // The picture is the screen with the login panel on it: white in the middle of the
    // 480 x 320 screen, its typed name and password dark on it, the rest dimmed black.
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(omsa_test::readPng(pictures[0], width, height, rgba));
    ASSERT_EQ(width, 480);
    ASSERT_EQ(height, 320);
    const auto pixel = [&](int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; };
    EXPECT_EQ(pixel(5, 5)[0], 0) << "outside the panel";
    size_t white = 0, dark = 0;
    const json panel = node("saved.json", "loginView")["frame"];
    ASSERT_TRUE(panel.is_array()) << panel;
    for (int y = panel[1].get<int>() + 1; y < panel[1].get<int>() + panel[3].get<int>() - 1; ++y) {
        for (int x = panel[0].get<int>() + 1; x < panel[0].get<int>() + panel[2].get<int>() - 1; ++x) {
            white += pixel(x, y)[0] > 240 && pixel(x, y)[1] > 240 && pixel(x, y)[2] > 240;
            dark += pixel(x, y)[0] < 120;
        }
    }
    const size_t area = static_cast<size_t>(panel[2].get<int>() - 2) * static_cast<size_t>(panel[3].get<int>() - 2);
    EXPECT_GT(white, area / 2) << "the panel";
    EXPECT_GT(dark, 50u) << "its texts";
    expectNoSecret("reg-pw1");
}

// ---- The entry.

TEST_F(LoginProgram, PendingUpdateRefusesEveryLoginWithAnotherNotice) {
    run("sdk show TCUpdateView {\"updateUrl\": \"https://update.test/new\"}\n"
        "sdk login\n"
        "sdk login\n");
    EXPECT_EQ(seen(), (std::vector<std::string>{R"(TCmsSDK failed [-10,"SDK需要更新"])",
                                                R"(TCmsSDK failed [-10,"SDK需要更新"])"}));
    EXPECT_EQ(screens(), (std::vector<std::string>{"TCUpdateView show", "TCUpdateView show", "TCUpdateView show"}));
    EXPECT_TRUE(m_kMock.requests().empty());
}

}  // namespace OMSA_UNITY_ID
