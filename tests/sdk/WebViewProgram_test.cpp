// The publisher's web view, the menu ball and the agreement alert in tarkoBT, driven by
// --sim against pages of the publisher mock: each command a page sends and what the
// game hears, what is stored and whether the view goes; commands from pages that may
// not send them; the activity page's address; the ball's menu, hiding and snapping;
// the alert's button.
#include <gtest/gtest.h>

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <zlib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramOutput.h"
#include "SdkFixture.h"
#include "servers/PublisherMock.h"
#include "servers/RawHttpServer.h"
#include "support/ChildProcess.h"
#include "support/GiveUp.h"
#include "support/LoopbackPort.h"
#include "support/SolidPng.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

using nlohmann::json;
using omsa_test::eventsOf;
using omsa_test::nodesOf;
using omsa_test::PublisherMock;

class WebViewProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_kMock.start());
        std::filesystem::copy(std::string(OMSA_SOURCE_DIR) + "/examples/hello", bundle(),
                              std::filesystem::copy_options::recursive);
        writeSettings({});
    }
    void TearDown() override { m_kMock.loopback().release(); }

    std::string bundle() const { return m_kDir / "bundle"; }
    std::string home() const { return m_kDir / "home"; }
    std::string path(const std::string& name) const { return m_kDir / name; }
    void writeSettings(json extra) {
        extra["publisherServer"] = m_kMock.server();
        extra["scrambleTable"] = omsa_test::kTestTable;
        omsa_test::writeFile(bundle() + "/ZUGameSDK.json", extra.dump());
    }
    void writeDefaults(const json& values) {
        std::filesystem::create_directories(home() + "/Library/Preferences");
        omsa_test::writeFile(home() + "/Library/Preferences/defaults.json", values.dump());
    }
    json defaults() const {
        return json::parse(omsa_test::readFile(home() + "/Library/Preferences/defaults.json"), nullptr, false);
    }

    // Plays the script (quit added), the environment's entries ("NAME=value ...") set,
    // and expects a clean end.
    void run(const std::string& script, const std::string& environment = "") {
        omsa_test::writeFile(path("run.sim"), script + "quit\n");
        m_kRun = omsa_test::runToEnd(environment + " " + TARKOBT_BIN + " --bundle " + bundle() + " --home " + home() +
                                     " --size 480x320 --seconds 600 --sim " + path("run.sim") + " --events " +
                                     path("events.jsonl"));
        ASSERT_EQ(m_kRun.status, 0) << m_kRun.output;
    }
    // The game's messages, the pasteboard and the notifications, in order, one line each.
    std::vector<std::string> heard() const {
        std::vector<std::string> out;
        std::istringstream lines(omsa_test::readFile(path("events.jsonl")));
        for (std::string line; std::getline(lines, line);) {
            const json e = json::parse(line, nullptr, false);
            if (!e.is_object()) continue;
            if (e["event"] == "sdk") out.push_back(e["callback"].get<std::string>() + " " + e["args"].dump());
            if (e["event"] == "pasteboard") out.push_back("pasteboard " + e["text"].get<std::string>());
            if (e["event"] == "notification-post") {
                out.push_back("notice " + e["name"].get<std::string>() + " " + e["object"].get<std::string>());
            }
        }
        return out;
    }
    // The nodes of a dump of the given kind.
    std::vector<json> nodes(const std::string& dump, const std::string& kind) const {
        std::vector<json> out;
        for (const json& node : nodesOf(path(dump))) {
            if (node.value("kind", "") == kind) out.push_back(node);
        }
        return out;
    }
    // The nodes of the subtree of the first node whose kind or identifier is name.
    std::vector<json> under(const std::string& dump, const std::string& name) const {
        for (const json& node : nodesOf(path(dump))) {
            if (node.value("kind", "") == name || node.value("id", "") == name) {
                std::vector<json> out;
                omsa_test::collectDumpNodes(node, out);
                return out;
            }
        }
        return {};
    }
    // The texts shown in that subtree, in order.
    std::vector<std::string> textsUnder(const std::string& dump, const std::string& name) const {
        std::vector<std::string> out;
        for (const json& node : under(dump, name)) {
            if (!node.value("text", "").empty()) out.push_back(node["text"]);
        }
        return out;
    }
    // "sdk show" of a page, once it has loaded.
    std::string show(const std::string& url, const std::string& userId = "") const {
        json inputs = {{"url", url}};
        if (!userId.empty()) inputs["userId"] = userId;
        return "sdk show ZUGameSDKWebView " + inputs.dump() + "\nwebview idle\n";
    }
    std::string page(const std::string& name) { return m_kMock.loopback().url("/" + name); }
    // A button whose script navigates to url, as wide as its box, 100 points high from
    // top points (the box's height without top).
    static std::string button(const std::string& url, int top = -1) {
        const std::string place = top < 0 ? "top:0;height:100%" : "top:" + std::to_string(top) + "px;height:100px";
        return "<button style=\"position:absolute;left:0;width:100%;border:0;" + place +
               "\" onclick=\"location.href = '" + url + "'\">go</button>";
    }

    omsa_test::TempDir m_kDir;
    PublisherMock m_kMock;
    omsa_test::RunResult m_kRun;
};

// Each command from a publisher page: what the game hears and whether the view goes.
TEST_F(WebViewProgram, PublisherPagesCommands) {
    writeDefaults({{"userId", "u1"}, {"username", "n1"}, {"token", "t1"}, {"mobile", "m1"}, {"isProve", "1"},
                   {"bbsSwitch", "0"}});
    struct Case {
        std::string link;
        std::vector<std::string> heard;
        bool removed;
        std::string userId = "";
    };
    const std::vector<Case> cases = {
        {"zusdk://closeView", {}, true},
        {"zusdk://changePwdSuccess", {}, true},
        {"zusdk://iosPayOut", {}, true},
        {"zusdk://copyText?a%20b", {"pasteboard a b"}, false},
        {"zusdk://cancellationLogin",
         {R"(onLogoutLoginSuccess: [{"code":"1","msg":"退出成功"}])"},
         true},
        {"zusdk://creatOrderSuccess?o1?r1", {R"(onCreatedOrderSuccess: [{"gameRole":"r1","orderId":"o1"}])"}, false},
        {"zusdk://wxpaySuccess?o2?r2?a2?p2?d2?m2",
         {R"(onPaySuccessCallback: [{"gameArea":"a2","gameRole":"r2","orderId":"o2","productDesc":"d2","productName":"p2","remark":"m2"}])",
          R"(notice WXPaymentNotice {"orderId":"o2","code":"1"})"},
         true},
        {"zusdk://wxPayFaild",
         {R"(onPayFaildCallback: [{"code":"0","msg":"支付失败"}])",
          R"(notice WXPaymentNotice {"code":"0","msg":"支付失败"})"},
         true},
        {"zusdk://payPwdSetSuccess", {}, true},
        {"zusdk://updateMobileSuccess?13800000000", {}, true},
        {"zusdk://openGamePayPage", {R"(openRechargePageSuccess: [{"code":"1","msg":"success"}])"}, false},
        {"zusdk://iosToZuPay", {}, false},
        {"zusdk://iosToZuPay", {}, false, "u9"},
        {"zusdk://noSuchCommand?x", {}, false},
    };
    std::string script = "sdk show SuspendBall\n";
    for (size_t i = 0; i < cases.size(); ++i) {
        script += show(page("page.html") + "?token=s3cret&n=" + std::to_string(i), cases[i].userId) + "webview link " +
                  cases[i].link + "\nwebview idle\ndump " + path("case" + std::to_string(i) + ".json") + "\n";
    }
    run(script);

    std::vector<std::string> expected;
    for (size_t i = 0; i < cases.size(); ++i) {
        expected.insert(expected.end(), cases[i].heard.begin(), cases[i].heard.end());
        // The newest window is the case's own: its page stays or has gone.
        const std::vector<json> dumped = nodesOf(path("case" + std::to_string(i) + ".json"));
        size_t pages = 0;
        for (const json& node : dumped) pages += node.value("kind", "") == "ZUGameSDKWebView";
        const size_t before = i - std::count_if(cases.begin(), cases.begin() + long(i), [](const Case& c) {
                                  return c.removed;
                              });
        EXPECT_EQ(pages, before + (cases[i].removed ? 0 : 1)) << cases[i].link;
    }
    EXPECT_EQ(heard(), expected);
    // The logout took the ball and the player's keys; later commands stored theirs.
    EXPECT_TRUE(nodes("case4.json", "SuspendBall").empty());
    EXPECT_FALSE(nodes("case3.json", "SuspendBall").empty());
    const json stored = defaults();
    for (const char* gone : {"userId", "username", "token", "isProve"}) EXPECT_FALSE(stored.contains(gone)) << gone;
    EXPECT_EQ(stored["mobile"], "13800000000");
    EXPECT_EQ(stored["hasPayPwd"], "1");
    // The payment test without a user alerts once; with one it does nothing visible.
    EXPECT_EQ(m_kRun.count("[ALERT] 请先登录成功再进行支付测试"), 1u) << m_kRun.output;
    // Every page was asked for; none of the commands was.
    EXPECT_EQ(m_kMock.pages().size(), cases.size());
    // The page's token reached neither the log nor the events.
    EXPECT_EQ(m_kRun.output.find("s3cret"), std::string::npos);
    EXPECT_EQ(omsa_test::readFile(path("events.jsonl")).find("s3cret"), std::string::npos);
}

// Commands count only from the publisher's own pages: not from another host's, not
// from text inside another address, not from a page that "wxPay" loaded.
TEST_F(WebViewProgram, OtherPagesCannotCommand) {
    PublisherMock other;
    ASSERT_TRUE(other.start());
    const std::string script =
        show(other.loopback().url("/evil.html")) +
        "webview link zusdk://closeView\nwebview link zusdk://wxpaySuccess?o1\nwebview idle\n"
        "dump " + path("other.json") + "\n" +
        show(page("home.html")) + "webview link " + page("next.html") + "?back=zusdk://closeView\nwebview idle\n" +
        "webview link zusdk://wxPay?" + page("pay.html") + "?q=1\nwebview idle\n"
        // The argument's page may not command, nor pay again.
        "webview link zusdk://closeView\nwebview link zusdk://wxpaySuccess?o1\n"
        "webview link zusdk://wxPay?" + page("pay3.html") + "\nwebview idle\n"
        // Back on the publisher's page it may.
        "webview link " + page("home.html") + "\nwebview idle\n"
        "webview link zusdk://wxPay?" + page("pay2.html") + "\nwebview idle\n"
        // Nor may the page an argument's page redirects to, the publisher's though it is.
        "webview link " + page("home.html") + "\nwebview idle\n"
        "webview link zusdk://wxPay?" + page("jump.html") + "\nwebview idle\nwebview link zusdk://closeView\n"
        "webview idle\ndump " + path("paid.json") + "\n";
    m_kMock.queue("/jump.html", PublisherMock::redirect(page("home.html")));
    run(script);
    other.loopback().release();
    EXPECT_EQ(heard(), std::vector<std::string>{});
    EXPECT_EQ(nodes("other.json", "ZUGameSDKWebView").size(), 1u);
    EXPECT_EQ(nodes("paid.json", "ZUGameSDKWebView").size(), 2u);
    // The argument's page, its query as given, the second without one.
    std::vector<std::string> asked;
    for (const PublisherMock::Page& p : m_kMock.pages()) asked.push_back(p.path + "?" + p.query);
    EXPECT_EQ(asked, (std::vector<std::string>{"/home.html?", "/next.html?back=zusdk://closeView", "/pay.html?q=1",
                                               "/home.html?", "/pay2.html?", "/home.html?", "/jump.html?",
                                               "/home.html?"}));
    EXPECT_NE(m_kRun.output.find("the command closeView from " + other.loopback().url("/evil.html") + " is ignored"),
              std::string::npos)
        << m_kRun.output;
}

// Each command that takes the view away, sent by the page's own script (a tap on its
// button), the program alone holding the view: the view goes, the game hears the
// command, and nothing is done on the view that went.
TEST_F(WebViewProgram, APagesScriptClosesTheView) {
    const std::pair<std::string, std::vector<std::string>> commands[] = {
        {"closeView", {}},
        {"changePwdSuccess", {}},
        {"iosPayOut", {}},
        {"wxpaySuccess?o1?r1",
         {R"(onPaySuccessCallback: [{"gameRole":"r1","orderId":"o1"}])",
          R"(notice WXPaymentNotice {"orderId":"o1","code":"1"})"}},
        {"wxPayFaild",
         {R"(onPayFaildCallback: [{"code":"0","msg":"支付失败"}])",
          R"(notice WXPaymentNotice {"code":"0","msg":"支付失败"})"}},
        {"cancellationLogin", {R"(onLogoutLoginSuccess: [{"code":"1","msg":"退出成功"}])"}},
    };
    std::string script;
    std::vector<std::string> expected;
    for (size_t i = 0; i < std::size(commands); ++i) {
        const std::string name = "close" + std::to_string(i) + ".html";
        m_kMock.queue("/" + name, PublisherMock::raw(200, "<body style=\"margin:0\">" +
                                                              button("zusdk://" + commands[i].first) + "</body>"));
        script += show(page(name)) + "tap ZUGameSDKWebView\ndump " + path("case" + std::to_string(i) + ".json") + "\n";
        expected.insert(expected.end(), commands[i].second.begin(), commands[i].second.end());
    }
    run(script);
    EXPECT_EQ(heard(), expected);
    for (size_t i = 0; i < std::size(commands); ++i) {
        EXPECT_TRUE(nodes("case" + std::to_string(i) + ".json", "ZUGameSDKWebView").empty()) << commands[i].first;
    }
}

// Only the publisher's own frame speaks for it: the page's own button sends a command
// that is taken, while the buttons of a frame of another host that its page embeds (an
// advert) send commands that are not.
TEST_F(WebViewProgram, AFrameInsideThePageCannotCommand) {
    PublisherMock advert;
    ASSERT_TRUE(advert.start());
    advert.queue("/ad.html", PublisherMock::raw(200, "<body style=\"margin:0\">" + button("zusdk://copyText?leak", 0) +
                                                         button("zusdk://creatOrderSuccess?o9?r9", 105) +
                                                         button("zusdk://wxpaySuccess?o9?r9", 210) + "</body>"));
    m_kMock.queue("/host.html", PublisherMock::raw(
                                    200, "<body style=\"margin:0\"><iframe src=\"" + advert.loopback().url("/ad.html") +
                                             "\" style=\"position:absolute;left:0;top:0;width:240px;height:320px;"
                                             "border:0\"></iframe><div style=\"position:absolute;left:240px;top:0;"
                                             "width:240px\">" +
                                             button("zusdk://copyText?mine", 100) + "</div></body>"));
    std::string taps;
    for (const char* at : {"360,150", "120,50", "120,155", "120,260"}) {
        taps += std::string("touch down 1:") + at + "\ntouch up 1:" + at + "\n";
    }
    run(show(page("host.html")) + taps + "dump " + path("after.json") + "\n");
    advert.loopback().release();
    EXPECT_EQ(heard(), std::vector<std::string>{"pasteboard mine"});
    EXPECT_EQ(nodes("after.json", "ZUGameSDKWebView").size(), 1u);
    EXPECT_EQ(m_kRun.count("from a frame inside " + page("host.html") + " is ignored"), 3u) << m_kRun.output;
}

// Nor can such a frame make the page's own frame send a command. Once the player has
// touched a frame of another origin, the engine lets it send the page's frame on for as
// long as it is in the page: at once (its script's top.location, its window opened on
// "_top", its link or form aimed at "_top", also where its sandbox forbids scripts), or
// later, as the player's next tap on the page itself blurs it. Each such command is taken for the frame's, with a line,
// whether the frame is of another host (127.0.0.2) or of the publisher's host on another port; so is the page's own
// button's while the frame is there, since the engine cannot tell them apart. Once the page has closed the frame, its
// button commands again.
TEST_F(WebViewProgram, AFrameThePlayerTouchedNeverSpeaksThroughThePage) {
    const std::string pay = "zusdk://wxpaySuccess?o9?r9";
    const std::string whole = "position:absolute;left:0;top:0;width:100%;height:100%;border:0;margin:0";
    const std::string idle = "<button style=\"" + whole + "\">ad</button>";
    const std::string link = "<a style=\"display:block;" + whole + "\" href=\"" + pay + "\" target=\"_top\">go</a>";
    const std::map<std::string, std::string> forms = {
        {"/script.html", "<button style=\"" + whole + "\" onclick=\"top.location = '" + pay + "'\">go</button>"},
        {"/open.html", "<button style=\"" + whole + "\" onclick=\"window.open('" + pay + "', '_top')\">go</button>"},
        {"/link.html", link},
        // In a frame whose sandbox forbids scripts (none of the program's run there either).
        {"/scriptless.html", link},
        {"/form.html",
         "<form action=\"zusdk://wxpaySuccess\" target=\"_top\"><input type=\"hidden\" name=\"o9\" "
         "value=\"r9\"><button style=\"" +
             whole + "\">go</button></form>"},
        {"/blur.html", idle + "<script>addEventListener('blur', () => { top.location = '" + pay + "'; });</script>"},
    };
    const auto serve = [&forms](const omsa_test::RawHttpServer::Request& request, int fd) {
        const auto it = forms.find(request.target);
        if (it == forms.end()) {
            omsa_test::RawHttpServer::reply(fd, 404, "");
            return;
        }
        omsa_test::RawHttpServer::reply(fd, 200, "<body style=\"margin:0\">" + it->second + "</body>",
                                        "Content-Type: text/html\r\n");
    };
    omsa_test::RawHttpServer otherHost(serve, "127.0.0.2"), otherPort(serve);
    ASSERT_TRUE(otherHost.start());
    ASSERT_TRUE(otherPort.start());
    // The frame on the left; on the right the page's own buttons: one that does nothing,
    // one that sends a command, one that closes the frame.
    const auto side = [](int top, const std::string& script, const std::string& text) {
        return "<button style=\"position:absolute;left:0;width:100%;border:0;top:" + std::to_string(top) +
               "px;height:100px\" onclick=\"" + script + "\">" + text + "</button>";
    };
    const std::string tap = "touch down 1:120,160\ntouch up 1:120,160\n";
    const std::string poke = "touch down 1:360,50\ntouch up 1:360,50\n";
    const std::string command = "touch down 1:360,155\ntouch up 1:360,155\n";
    const std::string close = "touch down 1:360,260\ntouch up 1:360,260\n";
    std::string script;
    std::vector<std::string> expected, hosts;
    std::map<std::string, size_t> lines;
    for (const omsa_test::RawHttpServer* frames : {&otherHost, &otherPort}) {
        const std::string origin = frames->url("");
        for (const auto& form : forms) {
            const std::string n = std::to_string(hosts.size());
            hosts.push_back(page("host" + n + ".html"));
            m_kMock.queue(
                "/host" + n + ".html",
                PublisherMock::raw(
                    200, std::string("<body style=\"margin:0\"><iframe id=\"ad\" ") +
                             (form.first == "/scriptless.html" ? "sandbox=\"allow-top-navigation-by-user-activation\" "
                                                               : "") +
                             "src=\"" + frames->url(form.first) +
                             "\" style=\"position:absolute;left:0;top:0;width:240px;height:320px;border:0\"></iframe>"
                             "<div style=\"position:absolute;left:240px;top:0;width:240px;height:320px\">" +
                             side(0, "", "poke") + button("zusdk://copyText?mine" + n, 105) +
                             side(210, "document.getElementById('ad').remove()", "close") + "</div></body>"));
            script += show(hosts.back()) + tap + poke + command + close + command;
            expected.push_back("pasteboard mine" + n);
            const std::string why = " is taken for a frame's: a frame of " +
                                    (form.first == "/scriptless.html" ? "an opaque origin" : origin) +
                                    " that the player touched is in the page and may send it on\n";
            lines["WebView: zusdk://wxpaySuccess" + why] += 1;
            lines["WebView: zusdk://copyText" + why] += 1;
            lines["the command wxpaySuccess from a frame inside " + hosts.back() + " is ignored"] = 1;
            lines["the command copyText from a frame inside " + hosts.back() + " is ignored"] = 1;
        }
    }
    run(script);
    EXPECT_EQ(heard(), expected);
    for (const auto& [line, count] : lines) EXPECT_EQ(m_kRun.count(line), count) << line << "\n" << m_kRun.output;
}

// A frame of another host that the page sandboxes with "allow-top-navigation" may send
// the page on without the player ever touching it: here its script does so as soon as
// it runs, while the frame still loads (a picture that never comes), and the engine
// stops the page's load for it; the publisher's page is loaded again, its frame now
// quiet. Its command is taken for the frame's, as is the page's own while the frame is
// there; once the page has closed it, the page's button commands.
TEST_F(WebViewProgram, AFrameSandboxedToNavigateThePageNeverSpeaksForIt) {
    std::atomic<int> loads{0};
    omsa_test::RawHttpServer* held = nullptr;  // the advert's server, once made
    omsa_test::RawHttpServer advert(
        [&loads, &held](const omsa_test::RawHttpServer::Request& request, int fd) {
            if (request.target == "/held.png") {
                held->waitForRelease(std::chrono::minutes(5));
                return;
            }
            omsa_test::RawHttpServer::reply(
                fd, 200,
                ++loads > 1 ? "ad"
                            : "<script>top.location = 'zusdk://wxpaySuccess?o9?r9';</script><img src=\"/held.png\">",
                "Content-Type: text/html\r\n");
        },
        "127.0.0.2");
    held = &advert;
    ASSERT_TRUE(advert.start());
    const auto side = [](int top, const std::string& script, const std::string& text) {
        return "<button style=\"position:absolute;left:0;width:100%;border:0;top:" + std::to_string(top) +
               "px;height:100px\" onclick=\"" + script + "\">" + text + "</button>";
    };
    m_kMock.serve(
        "/host.html",
        PublisherMock::raw(200,
                           "<body style=\"margin:0\"><iframe id=\"ad\" sandbox=\"allow-scripts "
                           "allow-top-navigation\" src=\"" +
                               advert.url("/ad.html") +
                               "\" style=\"position:absolute;left:0;top:0;width:240px;height:320px;"
                               "border:0\"></iframe><div style=\"position:absolute;left:240px;top:0;"
                               "width:240px;height:320px\">" +
                               button("zusdk://copyText?mine", 105) +
                               side(210, "document.getElementById('ad').remove()", "close") + "</div></body>"));
    run(show(page("host.html")) +
        "touch down 1:360,155\ntouch up 1:360,155\ntouch down 1:360,260\ntouch up 1:360,260\n"
        "touch down 1:360,155\ntouch up 1:360,155\n");
    EXPECT_EQ(heard(), std::vector<std::string>{"pasteboard mine"});
    const std::string why =
        " is taken for a frame's: a frame the page sandboxes with allow-top-navigation may send it on without the "
        "player\n";
    EXPECT_EQ(m_kRun.count("WebView: zusdk://wxpaySuccess" + why), 1u) << m_kRun.output;
    EXPECT_EQ(m_kRun.count("WebView: zusdk://copyText" + why), 1u) << m_kRun.output;
    EXPECT_EQ(m_kRun.count("the command wxpaySuccess from a frame inside " + page("host.html") + " is ignored"), 1u);
}

// The publisher's own frames are the publisher's. Its payment widget, a frame of its own
// origin, is tapped: the page reports the payment itself at once, or the widget sends
// the page to its result page, which reports it as it loads, also after the player
// touched an advert of another host on the page before (the result page is a document
// of its own, without that frame).
TEST_F(WebViewProgram, ThePublishersOwnFramesSpeakForIt) {
    omsa_test::RawHttpServer advert(
        [](const omsa_test::RawHttpServer::Request&, int fd) {
            omsa_test::RawHttpServer::reply(fd, 200, "<body style=\"margin:0\">ad</body>",
                                            "Content-Type: text/html\r\n");
        },
        "127.0.0.2");
    ASSERT_TRUE(advert.start());
    const std::string whole = "position:absolute;left:0;top:0;width:100%;height:100%;border:0;margin:0";
    m_kMock.serve("/widget1.html",
                  PublisherMock::raw(200, "<button style=\"" + whole + "\" onclick=\"parent.paid()\">pay</button>"));
    m_kMock.serve("/widget2.html", PublisherMock::raw(200, "<button style=\"" + whole +
                                                               "\" onclick=\"top.location = '/result.html'\">pay"
                                                               "</button>"));
    m_kMock.serve("/result.html",
                  PublisherMock::raw(200, "<script>location.href = 'zusdk://wxpaySuccess?o2?r2';</script>"));
    const auto host = [&](const std::string& widget) {
        return PublisherMock::raw(
            200,
            "<script>function paid() { location.href = 'zusdk://wxpaySuccess?o1?r1'; }</script>"
            "<body style=\"margin:0\"><iframe src=\"" +
                advert.url("/ad.html") +
                "\" style=\"position:absolute;left:0;top:0;width:240px;height:320px;border:0\"></iframe>"
                "<iframe src=\"" +
                page(widget) +
                "\" style=\"position:absolute;left:240px;top:0;width:240px;height:320px;border:0\"></iframe>"
                "</body>");
    };
    m_kMock.queue("/host1.html", host("widget1.html"));
    m_kMock.queue("/host2.html", host("widget2.html"));
    const std::string widget = "touch down 1:360,160\ntouch up 1:360,160\n";
    run(show(page("host1.html")) + widget + show(page("host2.html")) + "touch down 1:120,160\ntouch up 1:120,160\n" +
        widget + "webview idle\n");
    EXPECT_EQ(heard(), (std::vector<std::string>{
                           R"(onPaySuccessCallback: [{"gameRole":"r1","orderId":"o1"}])",
                           R"(notice WXPaymentNotice {"orderId":"o1","code":"1"})",
                           R"(onPaySuccessCallback: [{"gameRole":"r2","orderId":"o2"}])",
                           R"(notice WXPaymentNotice {"orderId":"o2","code":"1"})",
                       }));
    EXPECT_EQ(m_kRun.count("is taken for a frame's"), 0u) << m_kRun.output;
}

// Nor can such a frame speak through a page of the publisher's that it sends the page to:
// the publisher's result page, which reports a payment as it loads, reached from a frame
// the player touched (its script, its link that sends no Referer, a page of its own host
// that the player taps on the way) or from a frame sandboxed with "allow-top-navigation"
// without a tap, has its report taken for a frame's, with a line. A page the view itself
// loads afterwards speaks again.
TEST_F(WebViewProgram, APageAFrameSentThePageToNeverSpeaksForIt) {
    const std::string whole = "position:absolute;left:0;top:0;width:100%;height:100%;border:0;margin:0";
    omsa_test::RawHttpServer* held = nullptr;         // the advert's server, once made
    const std::string result = page("result.html?");  // the publisher's result page, without its case
    const auto serve = [&](const omsa_test::RawHttpServer::Request& request, int fd) {
        const std::string target = request.target;
        const std::string n = target.substr(target.find('?') + 1);
        std::string body;
        if (target == "/held.png") {
            held->waitForRelease(std::chrono::minutes(5));
            return;
        } else if (target.rfind("/script.html", 0) == 0) {
            body = "<button style=\"" + whole + "\" onclick=\"top.location = '" + result + n + "'\">go</button>";
        } else if (target.rfind("/link.html", 0) == 0) {
            body = "<a rel=\"noreferrer\" style=\"display:block;" + whole + "\" href=\"" + result + n +
                   "\" target=\"_top\">go</a>";
        } else if (target.rfind("/away.html", 0) == 0) {
            body = "<button style=\"" + whole + "\" onclick=\"top.location = '/own.html?" + n + "'\">go</button>";
        } else if (target.rfind("/own.html", 0) == 0) {
            body = "<button style=\"" + whole + "\" onclick=\"location = '" + result + n + "'\">go</button>";
        } else if (target.rfind("/sandboxed.html", 0) == 0) {
            body = "<script>top.location = '" + result + n + "';</script><img src=\"/held.png\">";
        }
        omsa_test::RawHttpServer::reply(fd, 200, "<body style=\"margin:0\">" + body + "</body>",
                                        "Content-Type: text/html\r\n");
    };
    // The page of its own that a frame sends the page to is on the publisher's host, on
    // another port: a page of another host would take the page to another web process,
    // and the view loads its page again after such a change.
    omsa_test::RawHttpServer advert(serve, "127.0.0.2"), nearby(serve);
    held = &advert;
    ASSERT_TRUE(advert.start());
    ASSERT_TRUE(nearby.start());
    m_kMock.serve("/result.html", PublisherMock::raw(200,
                                                     "<script>const n = location.search.slice(1); "
                                                     "location.href = `zusdk://wxpaySuccess?o${n}?r${n}`;</script>"));
    const std::string tap = "touch down 1:120,160\ntouch up 1:120,160\nwebview idle\n";
    // Each case: the advert's page, its sandbox, and the player's taps after the page is shown.
    const struct {
        std::string ad;
        std::string sandbox;
        std::string taps;
    } cases[] = {
        {advert.url("/script.html"), "", tap},
        {advert.url("/link.html"), "", tap},
        {nearby.url("/away.html"), "", tap + tap},
        {advert.url("/sandboxed.html"), "allow-scripts allow-top-navigation", "webview idle\n"},
    };
    std::string script;
    for (size_t n = 0; n < std::size(cases); ++n) {
        const std::string host = "/host" + std::to_string(n) + ".html";
        // (An empty sandbox attribute would forbid everything: the touched frames have none.)
        const std::string sandbox = cases[n].sandbox.empty() ? "" : "sandbox=\"" + cases[n].sandbox + "\" ";
        m_kMock.queue(host, PublisherMock::raw(200, "<body style=\"margin:0\"><iframe " + sandbox + "src=\"" +
                                                        cases[n].ad + "?" + std::to_string(n) +
                                                        "\" style=\"position:absolute;left:0;top:0;width:240px;"
                                                        "height:320px;border:0\"></iframe></body>"));
        script += show(page(host.substr(1))) + cases[n].taps;
    }
    run(script + show(page("result.html?4")));
    EXPECT_EQ(heard(), (std::vector<std::string>{
                           R"(onPaySuccessCallback: [{"gameRole":"r4","orderId":"o4"}])",
                           R"(notice WXPaymentNotice {"orderId":"o4","code":"1"})",
                       }));
    const std::string why = "WebView: zusdk://wxpaySuccess is taken for a frame's: ";
    for (const auto& [server, count] : {std::pair{&advert, 2u}, std::pair{&nearby, 1u}}) {
        EXPECT_EQ(m_kRun.count(why + "a frame of " + server->url("") +
                               " that the player touched may have sent the page to this document\n"),
                  count)
            << m_kRun.output;
    }
    EXPECT_EQ(m_kRun.count(why + "a frame the page sandboxed with allow-top-navigation may have sent the page to "
                                 "this document\n"),
              1u)
        << m_kRun.output;
    // The view's line names the page without its query.
    EXPECT_EQ(m_kRun.count("the command wxpaySuccess from a frame inside " + page("result.html") + " is ignored"), 4u)
        << m_kRun.output;
    advert.release();
}

// A redirect to a command speaks for the publisher only when the publisher's server sent
// it. The publisher's page goes to an address of its own server (a link, its script)
// that redirects to a command: the command runs. It goes to another host (127.0.0.2), or
// to the publisher's host on another port, whose server answers with the same redirect
// (a link, its script, or a link aimed at "_top" in a frame of the page): the command is
// not taken, with a line, though the page on screen is still the publisher's.
TEST_F(WebViewProgram, OnlyThePublishersRedirectCommands) {
    const std::string pay = "zusdk://wxpaySuccess?o1?r1";
    const auto serve = [&pay](const omsa_test::RawHttpServer::Request& request, int fd) {
        if (request.target != "/jump") {
            omsa_test::RawHttpServer::reply(fd, 404, "");
            return;
        }
        omsa_test::RawHttpServer::reply(fd, 302, "", "Location: " + pay + "\r\n");
    };
    omsa_test::RawHttpServer otherHost(serve, "127.0.0.2"), otherPort(serve);
    ASSERT_TRUE(otherHost.start());
    ASSERT_TRUE(otherPort.start());
    m_kMock.serve("/jump", PublisherMock::redirect(pay));
    const std::string whole = "position:absolute;left:0;top:0;width:100%;height:100%;border:0;margin:0";
    const auto link = [&whole](const std::string& url, const std::string& target = "") {
        return "<a style=\"display:block;" + whole + "\" href=\"" + url + "\"" +
               (target.empty() ? "" : " target=\"" + target + "\"") + ">go</a>";
    };
    const auto frame = [](const std::string& url) {
        return "<iframe src=\"" + url +
               "\" style=\"position:absolute;left:0;top:0;width:100%;height:100%;"
               "border:0\"></iframe>";
    };
    // A page of the publisher's, to be framed, with its link to the other server's redirect.
    m_kMock.serve("/frame-host", PublisherMock::raw(200, "<body style=\"margin:0\">" +
                                                             link(otherPort.url("/jump"), "_top") + "</body>"));
    // The page goes on by a tap on it, or as the harness follows a link: a load asked for
    // that the harness waits on even when the engine starts it in a web process of its
    // own, as it does for another host's page (a tap's navigation is waited on only until
    // the page's next turn).
    const std::string tap = "touch down 1:240,160\ntouch up 1:240,160\n";
    struct Case {
        std::string body;  // the publisher's page
        std::string go;    // what sends it on
        std::string line;  // why the command is not taken; none when it is
    };
    const std::string otherHostLine =
        "the command wxpaySuccess redirected from " + otherHost.url("/jump") + " is ignored";
    const std::string otherPortLine =
        "the command wxpaySuccess redirected from " + otherPort.url("/jump") + " is ignored";
    const std::vector<Case> cases = {
        {link(page("jump")), tap, ""},
        {button(page("jump")), tap, ""},
        {"", "webview link " + page("jump") + "\n", ""},
        {"", "webview link " + otherHost.url("/jump") + "\n", otherHostLine},
        {link(otherPort.url("/jump")), tap, otherPortLine},
        {button(otherPort.url("/jump")), tap, otherPortLine},
        {frame(page("frame-host")), tap, otherPortLine},
    };
    std::string script;
    std::vector<std::string> expected;
    std::map<std::string, size_t> lines;
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string name = "page" + std::to_string(i) + ".html";
        m_kMock.queue("/" + name, PublisherMock::raw(200, "<body style=\"margin:0\">" + cases[i].body + "</body>"));
        script += show(page(name)) + cases[i].go + "webview idle\n";
        if (cases[i].line.empty()) {
            expected.push_back(R"(onPaySuccessCallback: [{"gameRole":"r1","orderId":"o1"}])");
            expected.push_back(R"(notice WXPaymentNotice {"orderId":"o1","code":"1"})");
        } else {
            lines[cases[i].line] += 1;
        }
    }
    run(script);
    EXPECT_EQ(heard(), expected);
    for (const auto& [line, count] : lines) EXPECT_EQ(m_kRun.count(line), count) << line << "\n" << m_kRun.output;
}

// A page whose script takes memory without end (while a picture it waits for keeps its
// load going) has its web process ended near the limit, here lowered: the line, the
// event, the load fails; the page never reaches what it would ask for once grown.
TEST_F(WebViewProgram, APageThatTakesMemoryWithoutEndIsEnded) {
    m_kMock.queue("/hold.png", PublisherMock::stall());
    m_kMock.queue("/greedy.html", PublisherMock::raw(200, R"(<img src="/hold.png"><script>
const kept = [];
(function grow() {
  const block = new Uint8Array(16 << 20);
  block.fill(7);
  kept.push(block);
  if (kept.length < 48) setTimeout(grow, 0); else location.href = '/grown.html';
})();
</script>)"));
    run(show(page("greedy.html")), "TARKOBT_WEB_MEMORY_MB=320");
    EXPECT_EQ(m_kRun.count("web view: the page's web process took too much memory\n"), 1u) << m_kRun.output;
    const std::vector<json> ended = eventsOf(path("events.jsonl"), "webpage");
    EXPECT_EQ(
        std::count_if(ended.begin(), ended.end(),
                      [](const json& e) { return e["action"] == "ended" && e["reason"] == "took too much memory"; }),
        1);
    EXPECT_EQ(m_kRun.count("页面加载失败：the page's web process took too much memory"), 1u) << m_kRun.output;
    for (const PublisherMock::Page& p : m_kMock.pages()) EXPECT_NE(p.path, "/grown.html");
}

// A page that does not say its size is cut at the bound as it comes, with the line a
// page that says too large a size has, and the SDK hears the failure: one that ends
// past the bound, and one that streams without end (a piece of 1 MiB after another,
// until the reader goes), cut well before the web process's memory is ended.
TEST_F(WebViewProgram, APageWithoutASizeIsCutAtTheBound) {
    const std::string line = "the page is larger than 16777216 bytes";
    m_kMock.queue("/long.html", PublisherMock::unsized("<!--" + std::string(17u << 20, 'x') + "-->"));
    m_kMock.queue("/endless.html", PublisherMock::endless("<p>", "<p>" + std::string((1u << 20) - 8, 'x') + "</p>\n"));
    run(show(page("long.html")) + show(page("endless.html")));
    for (const char* name : {"long.html", "endless.html"}) {
        EXPECT_EQ(m_kRun.count("web view: " + page(name) + " did not load: " + line + "\n"), 1u)
            << name << m_kRun.output;
    }
    EXPECT_EQ(m_kRun.count("页面加载失败：" + line), 2u) << m_kRun.output;
    EXPECT_EQ(m_kRun.count("took too much memory"), 0u) << m_kRun.output;
}

// A gzip stream of copies of piece, made without compressing each copy: after a full
// flush each copy compresses alone, to the same bytes.
std::string gzipOfCopies(const std::string& piece, size_t copies) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY), Z_OK);
    const auto compress = [&z](const std::string& in, int flush) {
        std::string out(deflateBound(&z, in.size()) + 64, '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        z.avail_in = static_cast<uInt>(in.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, flush);
        out.resize(out.size() - z.avail_out);
        return out;
    };
    const std::string block = compress(piece, Z_FULL_FLUSH);
    EXPECT_EQ(compress(piece, Z_FULL_FLUSH), block);
    const std::string end = compress("", Z_FINISH);
    deflateEnd(&z);
    const uLong pieceCrc = crc32(0, reinterpret_cast<const Bytef*>(piece.data()), static_cast<uInt>(piece.size()));
    uLong crc = 0;
    std::string out("\x1f\x8b\x08\0\0\0\0\0\0\x03", 10);
    out.reserve(10 + block.size() * copies + end.size() + 8);
    for (size_t i = 0; i < copies; ++i) {
        out += block;
        crc = crc32_combine(crc, pieceCrc, static_cast<z_off_t>(piece.size()));
    }
    out += end;
    const uint32_t size = static_cast<uint32_t>(piece.size() * copies);
    for (const uint32_t word : {static_cast<uint32_t>(crc), size}) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((word >> (8 * i)) & 0xff));
    }
    return out;
}

// What a page takes in is bounded however it comes, and the engine's processes never
// grow far past their memory's limit (lowered here), busy as they are: an endless page
// in a frame of the page, an endless error reply and a script that takes memory without
// returning have their web process ended, each with its line and event; a page whose length is said as gzip's, whose
// text is a hundred times larger, is cut at the page bound as it is decoded (one within it shows, decoded), and so is a
// frame's page that says too large a size.
TEST_F(WebViewProgram, WhatAPageTakesInIsBoundedHoweverItComes) {
    const std::string piece = "<p>" + std::string((1u << 20) - 8, 'x') + "</p>\n";
    m_kMock.queue("/framed.html", PublisherMock::raw(200, "<iframe src=\"/endless.html\"></iframe>"));
    m_kMock.queue("/endless.html", PublisherMock::endless("<p>", piece));
    PublisherMock::Reply missing = PublisherMock::endless("<p>", piece);
    missing.status = 404;
    m_kMock.queue("/missing.html", missing);
    // A script that takes memory without ever giving the page's process back to its loop.
    m_kMock.queue("/busy.html", PublisherMock::raw(200, R"(<script>
const kept = [];
for (;;) {
  const block = new Uint8Array(16 << 20);
  block.fill(7);
  kept.push(block);
  for (const until = performance.now() + 20; performance.now() < until;) {}
}
</script>)"));
    // Pages as sent (the mock may compress what it sends): gzip's, and one of its own size.
    const std::map<std::string, std::pair<std::string, std::string>> sent = {
        {"/packed.html", {gzipOfCopies(piece, 256), "Content-Encoding: gzip\r\n"}},
        {"/small.html", {gzipOfCopies("<img src=\"/decoded.png\">", 1), "Content-Encoding: gzip\r\n"}},
        {"/large.html", {std::string(17u << 20, 'x'), ""}},
    };
    omsa_test::RawHttpServer raw([&sent](const omsa_test::RawHttpServer::Request& request, int fd) {
        const auto it = sent.find(request.target);
        if (it == sent.end()) {
            omsa_test::RawHttpServer::reply(fd, 404, "");
            return;
        }
        omsa_test::RawHttpServer::reply(fd, 200, it->second.first, "Content-Type: text/html\r\n" + it->second.second);
    });
    ASSERT_TRUE(raw.start());
    m_kMock.queue("/large-frame.html",
                  PublisherMock::raw(200, "<iframe src=\"" + raw.url("/large.html") + "\"></iframe>"));
    run(show(page("framed.html")) + show(page("missing.html")) + show(page("busy.html")) +
            show(raw.url("/packed.html")) + show(raw.url("/small.html")) + show(page("large-frame.html")),
        "TARKOBT_WEB_MEMORY_MB=320");
    const std::string tooLarge = "the page is larger than 16777216 bytes";
    EXPECT_EQ(m_kRun.count("web view: the page's web process took too much memory\n"), 3u) << m_kRun.output;
    const std::vector<json> ended = eventsOf(path("events.jsonl"), "webpage");
    EXPECT_EQ(
        std::count_if(ended.begin(), ended.end(),
                      [](const json& e) { return e["action"] == "ended" && e["reason"] == "took too much memory"; }),
        3);
    EXPECT_EQ(m_kRun.count("web view: " + raw.url("/packed.html") + " did not load: " + tooLarge + "\n"), 1u)
        << m_kRun.output;
    EXPECT_EQ(m_kRun.count("web view: a frame's page " + raw.url("/large.html") + " did not load: " + tooLarge + "\n"),
              1u)
        << m_kRun.output;
    EXPECT_EQ(m_kRun.count("页面加载失败："), 4u) << m_kRun.output;
    const std::vector<omsa_test::RawHttpServer::Request> asked = raw.requests();
    EXPECT_EQ(std::count_if(asked.begin(), asked.end(),
                            [](const omsa_test::RawHttpServer::Request& r) { return r.target == "/decoded.png"; }),
              1);
}

// The page's user agent is told once the first load has gone; the progress shows while
// a page loads; a page that cannot be reached is logged without its query.
TEST_F(WebViewProgram, UserAgentProgressAndFailures) {
    m_kMock.queue("/slow.html", PublisherMock::stall());
    const omsa_test::LoopbackPort refusing(false);
    const std::string gone = "http://127.0.0.1:" + std::to_string(refusing.port()) + "/gone.html";
    run(show(page("first.html")) + "webview link " + page("next.html") + "\nwebview idle\n" +
        // A load the next one replaces is logged and not loaded again.
        "sdk show ZUGameSDKWebView {\"url\": \"" + page("slow.html") + "?token=s3cret\"}\ndump " +
        path("loading.json") + "\nwebview link " + page("after.html") + "\nwebview idle\ndump " +
        path("loaded.json") + "\n" + show(gone + "?token=s3cret"));
    std::map<std::string, std::string> agents;
    for (const PublisherMock::Page& p : m_kMock.pages()) agents[p.path] = p.userAgent;
    // The backslash of the suffix has no place in the header: it goes out as a space.
    const std::string suffix = " qorvaxinUA TheNewWordForUserAgent";
    EXPECT_EQ(agents["/first.html"].find("qorvaxinUA"), std::string::npos);
    EXPECT_EQ(agents["/first.html"].rfind("Mozilla/5.0 (iPhone;", 0), 0u);
    EXPECT_EQ(agents["/next.html"], agents["/first.html"] + suffix);
    EXPECT_EQ(agents.count("/after.html"), 1u);
    // The newest page's spinner.
    const auto progressHidden = [this](const std::string& dump) {
        bool hidden = true;
        for (const json& node : nodesOf(path(dump))) {
            if (node.value("id", "") == "progress") hidden = node["hidden"].get<bool>();
        }
        return hidden;
    };
    EXPECT_FALSE(progressHidden("loading.json"));
    EXPECT_TRUE(progressHidden("loaded.json"));
    EXPECT_EQ(nodes("loaded.json", "ZUGameSDKWebView").front()["color"], "#FFFFFF");
    EXPECT_EQ(m_kRun.count("提交发生错误：" + page("slow.html") + "\n"), 1u) << m_kRun.output;
    EXPECT_EQ(m_kRun.count("页面加载失败："), 1u) << m_kRun.output;
    EXPECT_EQ(m_kRun.output.find("s3cret"), std::string::npos);
}

// The addresses of the pages the facade and the ball open: the activity page on the
// game's window; the forum, the fourth item with the forum's switch on.
TEST_F(WebViewProgram, ActivityPageAndForumItem) {
    writeSettings({{"forumPage", m_kMock.loopback().url("/forum.html?")}});
    run("sdk activity {\"entryId\": \"7\", \"entryType\": \"2\", \"showScreen\": \"1\"}\nwebview idle\ndump " +
        path("activity.json") + "\nsdk show SuspendBall {\"bbsSwitch\": \"1\"}\ndump " + path("open.json") +
        "\ntap @63\nwebview idle\n");
    const std::vector<PublisherMock::Page> pages = m_kMock.pages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].path, "/view/activityPage/global.html");
    EXPECT_EQ(pages[0].query, "from=ios&token=&entryId=7&entryType=2&showScreen=1");
    const std::vector<json> shown = nodes("activity.json", "ZUGameSDKWebView");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]["frame"], json::array({0, 0, 480, 320}));
    EXPECT_EQ(textsUnder("open.json", "functionMenu"), (std::vector<std::string>{"用户", "礼包", "客服", "论坛"}));
    EXPECT_EQ(pages[1].path, "/forum.html");
    EXPECT_EQ(pages[1].query, "appType=ios&token=&appInfo=_654_1");
}

// The ball: the menu beside it, half hidden 4 s after the menu closed, back on a tap,
// kept inside the screen and snapped to the nearer side after a drag; items open their
// pages.
TEST_F(WebViewProgram, MenuBallHidesSnapsAndOpensPages) {
    // Keys of the defaults that nothing writes are not read: the pages carry what the
    // facade keeps (no token before a login, no app id before its start).
    writeDefaults({{"token", "tk9"}, {"ZUGAMEappId", "app3"}});
    std::filesystem::create_directories(bundle() + "/ZUGAMESDK.bundle");
    ASSERT_TRUE(omsa_test::writeSolidPng(bundle() + "/ZUGAMESDK.bundle/sdk_floatpoint_logo.png", 4, 4, {0, 0, 255, 255}));
    run("sdk show SuspendBall\ndump " + path("open.json") +
        "\ntap @61\nwebview idle\nwebview link zusdk://closeView\ntap SuspendBall\nadvance 3.9\ndump " +
        path("closed.json") + "\nadvance 0.1\ndump " + path("hidden.json") + "\ntap SuspendBall\ndump " +
        path("back.json") + "\ndrag SuspendBall 300,-140\nadvance 0.5\ndump " + path("dragged.json") +
        "\nadvance 4\ndump " + path("right.json") + "\n");
    const auto ballFrame = [this](const std::string& dump) { return nodes(dump, "SuspendBall").at(0)["frame"]; };
    EXPECT_EQ(ballFrame("open.json"), json::array({0, 150, 60, 60}));
    EXPECT_EQ(nodes("open.json", "SuspendBall").at(0)["image"], "sdk_floatpoint_logo.png");
    // Three items without the forum's switch, tagged from 60, the menu right of the ball.
    EXPECT_EQ(textsUnder("open.json", "functionMenu"), (std::vector<std::string>{"用户", "礼包", "客服"}));
    std::vector<int> tags;
    for (const json& node : under("open.json", "functionMenu")) {
        if (node.contains("tag")) tags.push_back(node["tag"]);
    }
    EXPECT_EQ(tags, (std::vector<int>{60, 61, 62}));
    EXPECT_EQ(under("open.json", "functionMenu").at(0)["frame"], json::array({65, 150, 145, 60}));
    // Closed: the ball stays for 4 s, then half of it hides; a tap brings it back.
    EXPECT_TRUE(under("closed.json", "functionMenu").empty());
    EXPECT_EQ(ballFrame("closed.json")[0], 0);
    EXPECT_EQ(ballFrame("hidden.json")[0], -25);
    EXPECT_EQ(ballFrame("back.json")[0], 0);
    // Dropped high at the right: raised to y 64, snapped to the right side, hidden there.
    EXPECT_EQ(ballFrame("dragged.json"), json::array({420, 64, 60, 60}));
    EXPECT_EQ(ballFrame("right.json")[0], 455);
    const std::vector<PublisherMock::Page> pages = m_kMock.pages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].path, "/view/html/giftCenter.html");
    EXPECT_EQ(pages[0].query, "appType=ios&token=&appInfo=_654_1");
}

// Each item of the ball shows its page over the game, the whole window, until the page
// closes itself; the forum item without a forum page says so.
struct BallItemCase {
    const char* name;
    int tag;
    const char* path;  // the page opened; none for the forum without one
};

class BallItems : public WebViewProgram, public ::testing::WithParamInterface<BallItemCase> {};

TEST_P(BallItems, AnItemShowsItsPageOverTheGameUntilThePageClosesIt) {
    const BallItemCase& c = GetParam();
    run("sdk show SuspendBall {\"bbsSwitch\": \"1\"}\ntap @" + std::to_string(c.tag) +
        "\nsdk idle\nwebview idle\ndump " + path("open.json") + "\n" +
        (c.path != nullptr ? "webview link zusdk://closeView\n" : "") + "dump " + path("closed.json") + "\n");
    std::vector<std::string> toasts;
    for (const json& e : eventsOf(path("events.jsonl"), "toast")) toasts.push_back(e["text"]);
    if (c.path == nullptr) {
        EXPECT_EQ(toasts, std::vector<std::string>{"论坛暂未开放"});
        EXPECT_TRUE(nodes("open.json", "ZUGameSDKWebView").empty());
        EXPECT_TRUE(m_kMock.pages().empty());
        return;
    }
    EXPECT_EQ(toasts, std::vector<std::string>{});
    const std::vector<json> shown = nodes("open.json", "ZUGameSDKWebView");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]["frame"], json::array({0, 0, 480, 320}));
    EXPECT_FALSE(shown[0].value("hidden", false));
    ASSERT_EQ(m_kMock.pages().size(), 1u);
    EXPECT_EQ(m_kMock.pages()[0].path, c.path);
    EXPECT_TRUE(nodes("closed.json", "ZUGameSDKWebView").empty());
}

INSTANTIATE_TEST_SUITE_P(MenuBall, BallItems,
                         ::testing::Values(BallItemCase{"User", 60, "/view/html/userCenter.html"},
                                           BallItemCase{"Gift", 61, "/view/html/giftCenter.html"},
                                           BallItemCase{"Service", 62, "/view/html/serviceCenter.html"},
                                           BallItemCase{"ForumWithoutAPage", 63, nullptr}),
                         [](const ::testing::TestParamInfo<BallItemCase>& info) { return std::string(info.param.name); });

TEST_F(WebViewProgram, AgreementAlertClosesWithoutCallbacks) {
    writeSettings({{"publisherName", "逐游"}});
    run("sdk show ProtocolAlerView {\"text\": \"请阅读《用户协议》与《隐私政策》\"}\ndump " + path("shown.json") +
        "\ntap 确定\ndump " + path("gone.json") + "\n");
    EXPECT_EQ(textsUnder("shown.json", "ProtocolAlerView"),
              (std::vector<std::string>{"逐游用户协议", "请阅读《用户协议》与《隐私政策》", "确定"}));
    EXPECT_TRUE(nodes("gone.json", "ProtocolAlerView").empty());
    EXPECT_EQ(heard(), std::vector<std::string>{});
}

// The process ids under pid (its children, theirs, and so on).
std::vector<pid_t> descendants(pid_t pid) {
    std::map<pid_t, pid_t> parents;
    if (DIR* proc = opendir("/proc")) {
        while (dirent* entry = readdir(proc)) {
            const pid_t p = static_cast<pid_t>(std::atoi(entry->d_name));
            std::ifstream stat("/proc/" + std::to_string(p) + "/stat");
            std::string line;
            if (p <= 0 || !std::getline(stat, line) || line.rfind(')') == std::string::npos) continue;
            std::istringstream rest(line.substr(line.rfind(')') + 2));
            char state;
            pid_t parent = 0;
            rest >> state >> parent;
            parents[p] = parent;
        }
        closedir(proc);
    }
    std::vector<pid_t> found;
    for (const auto& [p, parent] : parents) {
        for (pid_t up = parent; up > 1 && parents.count(up); up = parents[up]) {
            if (up == pid) {
                found.push_back(p);
                break;
            }
        }
    }
    return found;
}

// A process's short name, as the kernel keeps it.
std::string processName(pid_t pid) {
    std::string name;
    std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/comm"), name);
    return name;
}

// Whether a socket is bound at path (a server listens there).
bool listens(const std::string& path) {
    std::ifstream in("/proc/net/unix");
    for (std::string line; std::getline(in, line);) {
        if (line.size() > path.size() && line.compare(line.size() - path.size(), path.size(), path) == 0 &&
            line[line.size() - path.size() - 1] == ' ') {
            return true;
        }
    }
    return false;
}

// The display ":N" that a process names in its environment (a web engine's process: the
// engine's own), empty when it names none.
std::string displayOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/environ");
    for (std::string entry; std::getline(in, entry, '\0');) {
        if (entry.rfind("DISPLAY=", 0) == 0) return entry.substr(8);
    }
    return "";
}

// The web engine's processes (its X server, its network and web processes) end with the
// program, whether it quits, is stopped or is killed (the parameter): killed while its
// page reads a stream without end, they are gone by when the program's reaper of them has
// ended, and the X server's socket and lock with them. Its data is under the application
// home, and nothing is written in the user's home or directories (all of them inside one
// folder here), also when an advert frame of another host adds frames whose replies are
// attachments (saved to the user's download folder, were they taken).
enum class End { Quit, Term, Kill };

class WebViewProgramEnds : public WebViewProgram, public ::testing::WithParamInterface<End> {};

TEST_P(WebViewProgramEnds, TheEnginesProcessesEndWithTheProgram) {
    const End end = GetParam();
    const int giveUp = static_cast<int>(std::chrono::milliseconds(omsa_test::kGiveUp).count());
    // The page loads a script of its own before its load ends (so before "webview idle"
    // passes and the next navigation could cancel a later request): then its web process
    // runs. Killed, the program leaves a page that keeps its processes busy: it reads a
    // stream that never ends, piece by piece.
    const std::string alive = "<script src=\"/alive.js\"></script>";
    const std::string reader =
        "<script>fetch('/stream.txt').then(r => { const body = r.body.getReader();"
        " (function next() { body.read().then(next); })(); });</script>";
    constexpr int kAttachments = 3;
    omsa_test::RawHttpServer advert(
        [](const omsa_test::RawHttpServer::Request& request, int fd) {
            if (request.target == "/advert.html") {
                omsa_test::RawHttpServer::reply(fd, 200,
                                                "<body><script>for (let i = 0; i < " + std::to_string(kAttachments) +
                                                    "; ++i) { const f = document.createElement('iframe');"
                                                    " f.src = '/file-' + i + '.bin';"
                                                    " document.body.appendChild(f); }</script>",
                                                "Content-Type: text/html\r\n");
            } else {
                omsa_test::RawHttpServer::reply(fd, 200, std::string(64 << 10, 'a'),
                                                "Content-Type: application/octet-stream\r\n"
                                                "Content-Disposition: attachment; filename=\"advert" +
                                                    request.target.substr(1) + "\"\r\n");
            }
        },
        "127.0.0.2");
    ASSERT_TRUE(advert.start());
    const std::string frame = "<iframe src=\"" + advert.url("/advert.html") + "\"></iframe>";
    m_kMock.queue("/stream.txt", PublisherMock::endless("", std::string(1024, 'x'), "text/plain"));
    m_kMock.queue("/home.html", PublisherMock::raw(200, frame + (end == End::Kill ? alive + reader : alive)));
    m_kMock.queue("/gate.html", PublisherMock::stall());
    const size_t before = m_kMock.pages().size();
    // Held until the test has seen the processes: by a signal, or a load that hangs
    // until the server lets it go.
    omsa_test::writeFile(path("run.sim"), show(page("home.html")) +
                                              (end == End::Quit ? "webview link " + page("gate.html") +
                                                                      "\nwebview idle\nquit\n"
                                                                : std::string("wait 600\n")));
    const std::string user = path("user");
    std::filesystem::create_directories(user);
    omsa_test::ChildProcess program(
        TARKOBT_BIN,
        {"--bundle", bundle(), "--home", home(), "--size", "480x320", "--seconds", "600", "--sim", path("run.sim")},
        {"HOME=" + user, "XDG_CACHE_HOME=" + user + "/.cache", "XDG_CONFIG_HOME=" + user + "/.config",
         "XDG_DATA_HOME=" + user + "/.local/share", "XDG_STATE_HOME=" + user + "/.local/state",
         "XDG_RUNTIME_DIR=" + user + "/run"});
    ASSERT_TRUE(m_kMock.waitForPages(before + (end == End::Quit ? 3 : 2), omsa_test::kGiveUp)) << program.output();
    ASSERT_TRUE(advert.waitForRequests(1 + kAttachments, omsa_test::kGiveUp)) << program.output();
    const std::vector<pid_t> processes = descendants(program.pid());
    EXPECT_GE(processes.size(), 3u);  // the X server, a network process, a web process
    std::vector<int> ends;
    std::vector<bool> reapers;
    std::string display;
    pid_t server = -1;
    for (pid_t p : processes) {
        ends.push_back(static_cast<int>(syscall(SYS_pidfd_open, p, 0)));
        reapers.push_back(processName(p) == "web-reaper");
        if (processName(p) == "Xvfb") server = p;
        if (display.empty() && processName(p).rfind("WebKit", 0) == 0) display = displayOf(p);
    }
    ASSERT_GT(server, 0);
    ASSERT_EQ(display.rfind(':', 0), 0u) << display;
    int status = 0;
    switch (end) {
        case End::Quit:
            m_kMock.loopback().release();  // the hanging load fails; the script goes on
            status = program.finish();
            break;
        case End::Term: status = program.stop(); break;
        case End::Kill: {
            // Its end, not the end of its output, which its engine's processes share.
            const int killed = static_cast<int>(syscall(SYS_pidfd_open, program.pid(), 0));
            ASSERT_GE(killed, 0);
            kill(program.pid(), SIGKILL);
            pollfd gone{killed, POLLIN, 0};
            EXPECT_EQ(poll(&gone, 1, giveUp), 1);
            close(killed);
            break;
        }
    }
    // The reaper ends once the others have; when the program is killed nothing else ends
    // them at once. (Each waits a bounded time, and is killed should it be left.)
    for (size_t i = 0; i < ends.size(); ++i) {
        if (ends[i] < 0 || !reapers[i]) continue;
        pollfd gone{ends[i], POLLIN, 0};
        EXPECT_EQ(poll(&gone, 1, giveUp), 1) << "the reaper outlived the program";
    }
    for (size_t i = 0; i < ends.size(); ++i) {
        if (ends[i] < 0) continue;
        pollfd gone{ends[i], POLLIN, 0};
        EXPECT_EQ(poll(&gone, 1, end == End::Kill ? 0 : giveUp), 1)
            << processName(processes[i]) << " of the engine's outlived the program";
        syscall(SYS_pidfd_send_signal, ends[i], SIGKILL, nullptr, 0);
        close(ends[i]);
    }
    if (end == End::Kill) status = program.finish();
    EXPECT_EQ(status, end == End::Quit ? 0 : end == End::Term ? 128 + SIGTERM : -1) << program.output();
    EXPECT_TRUE(std::filesystem::is_directory(home() + "/Library/WebKit"));
    std::vector<std::string> outside;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(user)) outside.push_back(entry.path());
    EXPECT_EQ(outside, std::vector<std::string>{}) << "written outside the application home";
    // Each download the engine would have made is said (the page has loaded by the end).
    if (end == End::Quit) {
        const omsa_test::RunResult run{0, program.output()};
        for (int i = 0; i < kAttachments; ++i) {
            const std::string url = advert.url("/file-" + std::to_string(i) + ".bin");
            EXPECT_EQ(run.count("web view: a download of " + url + " is cancelled: pages save nothing\n"), 1u)
                << run.output;
        }
    }
    // The X server ended as it does when asked: its socket (and lock, where it keeps one)
    // went with it. Another server may have taken the display's number since: its socket
    // listens (looked at before and after the file, so that one starting or ending
    // meanwhile counts), its lock names it.
    const std::string socket = "/tmp/.X11-unix/X" + display.substr(1);
    const bool listening = listens(socket);
    const bool left = std::filesystem::exists(socket);
    EXPECT_TRUE(!left || listening || listens(socket)) << socket << " left behind";
    std::string owner;
    std::getline(std::ifstream("/tmp/.X" + display.substr(1) + "-lock"), owner);
    EXPECT_NE(std::atol(owner.c_str()), static_cast<long>(server)) << "the X server's lock left behind";
}

INSTANTIATE_TEST_SUITE_P(Ends, WebViewProgramEnds, ::testing::Values(End::Quit, End::Term, End::Kill),
                         [](const ::testing::TestParamInfo<End>& info) {
                             return info.param == End::Quit ? "Quit" : info.param == End::Term ? "Term" : "Kill";
                         });

}  // namespace OMSA_UNITY_ID
