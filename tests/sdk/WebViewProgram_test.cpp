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
#include <set>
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

    // The style of an element that fills its box.
    static constexpr const char* kWhole = "position:absolute;left:0;top:0;width:100%;height:100%;border:0;margin:0";
    // A finger down and up at a point of the screen ("X,Y").
    static std::string tapAt(const std::string& at) { return "touch down 1:" + at + "\ntouch up 1:" + at + "\n"; }
    // A button of the page's own, 100 points high from top, that runs the script.
    static std::string side(int top, const std::string& script, const std::string& text) {
        return "<button style=\"position:absolute;left:0;width:100%;border:0;top:" + std::to_string(top) +
               "px;height:100px\" onclick=\"" + script + "\">" + text + "</button>";
    }
    // A page of the publisher's: a frame (its attributes, its id "ad"; none when empty) on
    // the left half of the 480 x 320 screen, the page's own elements on the right half,
    // and more of the page after them.
    static std::string hostPage(const std::string& frame, const std::string& right, const std::string& more = "") {
        return "<body style=\"margin:0\">" +
               (frame.empty() ? std::string()
                              : "<iframe id=\"ad\" " + frame +
                                    " style=\"position:absolute;left:0;top:0;width:240px;height:320px;border:0\">"
                                    "</iframe>") +
               "<div style=\"position:absolute;left:240px;top:0;width:240px;height:320px\">" + right + "</div>" + more +
               "</body>";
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

// No frame of another origin sends the page on, however the player touches it: the view
// sandboxes it, and the engine refuses its every way to the page's own frame (its script
// at each moment of the tap, from the finger down to the click, on a timer after it and
// on its blur, each told by the refusal it meets; its window opened on "_top"; its link
// and its form aimed at "_top", also where the page lets it navigate the top on a touch
// and forbids it scripts), whether it is of another host (127.0.0.2) or of the
// publisher's host on another port. The page's own button speaks for it right after the
// tap, and again once the page has closed the frame.
TEST_F(WebViewProgram, ATouchedFrameNeverSendsThePageOnAndThePageAlwaysSpeaks) {
    const std::string pay = "zusdk://wxpaySuccess?o9?r9";
    const auto attempt = [&pay](const std::string& kind) {
        return "try { top.location = '" + pay + "'; } catch (e) { new Image().src = '/refused?" + kind + "'; }";
    };
    const std::string whole = std::string("style=\"") + kWhole + "\"";
    const std::string link =
        "<a style=\"display:block;" + std::string(kWhole) + "\" href=\"" + pay + "\" target=\"_top\">go</a>";
    const std::map<std::string, std::string> adverts = {
        {"/click.html", "<button " + whole + " onclick=\"" + attempt("click") + "\">go</button>"},
        {"/down.html", "<button " + whole + " onpointerdown=\"" + attempt("down") + "\">go</button>"},
        {"/timer.html",
         "<button " + whole + " onclick=\"setTimeout(() => { " + attempt("timer") + " }, 0)\">go</button>"},
        {"/blur.html", "<button " + whole + ">ad</button><script>addEventListener('blur', () => { " + attempt("blur") +
                           " });</script>"},
        {"/open.html", "<button " + whole + " onclick=\"window.open('" + pay + "', '_top')\">go</button>"},
        {"/link.html", link},
        {"/scriptless.html", link},
        {"/form.html",
         "<form action=\"zusdk://wxpaySuccess\" target=\"_top\"><input type=\"hidden\" name=\"o9\" "
         "value=\"r9\"><button " +
             whole + ">go</button></form>"},
    };
    const auto serve = [&adverts](const omsa_test::RawHttpServer::Request& request, int fd) {
        const auto it = adverts.find(request.target);
        omsa_test::RawHttpServer::reply(fd, it == adverts.end() ? 404 : 200,
                                        it == adverts.end() ? "" : "<body style=\"margin:0\">" + it->second + "</body>",
                                        "Content-Type: text/html\r\n");
    };
    omsa_test::RawHttpServer otherHost(serve, "127.0.0.2"), otherPort(serve);
    ASSERT_TRUE(otherHost.start());
    ASSERT_TRUE(otherPort.start());
    std::vector<std::pair<omsa_test::RawHttpServer*, std::string>> cases;
    for (const auto& advert : adverts) cases.emplace_back(&otherHost, advert.first);
    cases.emplace_back(&otherPort, "/click.html");
    // The frame on the left; on the right the page's own buttons: one that does nothing,
    // one that sends a command, one that closes the frame.
    const std::string tap = tapAt("120,160"), poke = tapAt("360,50"), command = tapAt("360,155"),
                      close = tapAt("360,260");
    std::string script;
    std::vector<std::string> expected;
    for (size_t n = 0; n < cases.size(); ++n) {
        const auto& [server, advert] = cases[n];
        const std::string host = "/host" + std::to_string(n) + ".html";
        m_kMock.queue(
            host,
            PublisherMock::raw(
                200,
                hostPage((advert == "/scriptless.html" ? "sandbox=\"allow-top-navigation-by-user-activation\" " : "") +
                             std::string("src=\"") + server->url(advert) + "\"",
                         side(0, "", "poke") + button("zusdk://copyText?mine" + std::to_string(n), 105) +
                             side(210, "document.getElementById('ad').remove()", "close"))));
        script += show(page(host.substr(1))) + tap + poke + command + close + command;
        expected.insert(expected.end(), 2, "pasteboard mine" + std::to_string(n));
    }
    run(script);
    EXPECT_EQ(heard(), expected);
    EXPECT_EQ(m_kRun.count("is taken for a frame's"), 0u) << m_kRun.output;
    EXPECT_EQ(m_kRun.count("the command wxpaySuccess"), 0u) << m_kRun.output;
    // The scripts met the engine's refusal.
    const auto refused = [](omsa_test::RawHttpServer& server) {
        std::set<std::string> out;
        for (const auto& request : server.requests()) {
            if (request.target.rfind("/refused?", 0) == 0) out.insert(request.target.substr(9));
        }
        return out;
    };
    EXPECT_EQ(refused(otherHost), (std::set<std::string>{"blur", "click", "down", "timer"}));
    EXPECT_EQ(refused(otherPort), std::set<std::string>{"click"});
}

// The publisher keeps its voice beside the adverts it embeds: after the player tapped an
// advert of another host, which stays, the page's payment report and its close button
// are taken; so are its commands beside an advert whose sandbox forbids it everything.
TEST_F(WebViewProgram, ThePublisherSpeaksBesideItsAdverts) {
    omsa_test::RawHttpServer advert(
        [](const omsa_test::RawHttpServer::Request&, int fd) {
            omsa_test::RawHttpServer::reply(
                fd, 200, std::string("<body style=\"margin:0\"><button style=\"") + kWhole + "\">ad</button></body>",
                "Content-Type: text/html\r\n");
        },
        "127.0.0.2");
    ASSERT_TRUE(advert.start());
    const std::string ad = "src=\"" + advert.url("/ad.html") + "\"";
    m_kMock.queue("/pay.html", PublisherMock::raw(200, hostPage(ad, button("zusdk://wxpaySuccess?o1?r1", 105))));
    m_kMock.queue("/close.html", PublisherMock::raw(200, hostPage(ad, button("zusdk://closeView", 105))));
    m_kMock.queue("/bare.html", PublisherMock::raw(200, hostPage("sandbox=\"\" " + ad,
                                                                 button("zusdk://copyText?mine", 0) +
                                                                     button("zusdk://wxpaySuccess?o2?r2", 105))));
    const std::string tap = tapAt("120,160"), first = tapAt("360,50"), second = tapAt("360,155");
    run(show(page("pay.html")) + tap + second + "dump " + path("pay.json") + "\n" + show(page("close.html")) + tap +
        second + "dump " + path("close.json") + "\n" + show(page("bare.html")) + first + second + "dump " +
        path("bare.json") + "\n");
    EXPECT_EQ(heard(), (std::vector<std::string>{
                           R"(onPaySuccessCallback: [{"gameRole":"r1","orderId":"o1"}])",
                           R"(notice WXPaymentNotice {"orderId":"o1","code":"1"})",
                           "pasteboard mine",
                           R"(onPaySuccessCallback: [{"gameRole":"r2","orderId":"o2"}])",
                           R"(notice WXPaymentNotice {"orderId":"o2","code":"1"})",
                       }));
    for (const char* dump : {"pay.json", "close.json", "bare.json"}) {
        EXPECT_TRUE(nodes(dump, "ZUGameSDKWebView").empty()) << dump;
    }
    EXPECT_EQ(m_kRun.count("is taken for a frame's"), 0u) << m_kRun.output;
}

// Nor does a frame of another origin send the page on by itself, whatever the page lets
// it: sandboxed by the page with "allow-top-navigation" in any case of its letters, or so
// inside an open shadow root, it sends the page to a command as it runs; untouched, it
// sends the page to the publisher's own result page, which reports the order its address
// names; touched, it asks the page to remove it and sends the page there in the same
// click; untouched, it embeds the publisher's result page, which breaks out of frames.
// The engine refuses each (the result page never comes to the top), and the page speaks
// for itself after. Loaded by the view, the result page reports.
TEST_F(WebViewProgram, NoFrameSendsThePageOnWhateverThePageLetsIt) {
    const std::string result = page("result.html?"), breakout = page("breakout.html?");
    const auto report = [](const std::string& n) { return "new Image().src = '/refused?" + n + "';"; };
    omsa_test::RawHttpServer advert(
        [&](const omsa_test::RawHttpServer::Request& request, int fd) {
            const std::string target = request.target;
            const std::string n = target.substr(target.find('?') + 1);
            std::string body;
            if (target.rfind("/command.html", 0) == 0) {
                body = "<script>try { top.location = 'zusdk://wxpaySuccess?o" + n + "?r" + n + "'; } catch (e) { " +
                       report(n) + " }</script>";
            } else if (target.rfind("/away.html", 0) == 0) {
                body = "<script>try { top.location = '" + result + n + "'; } catch (e) { " + report(n) + " }</script>";
            } else if (target.rfind("/remove.html", 0) == 0) {
                body = std::string("<button style=\"") + kWhole +
                       "\" onclick=\"parent.postMessage('close', '*'); top.location = '" + result + n +
                       "'\">go</button>";
            } else if (target.rfind("/embed.html", 0) == 0) {
                body = "<iframe src=\"" + breakout + n + "\"></iframe>";
            }
            omsa_test::RawHttpServer::reply(fd, 200, "<body style=\"margin:0\">" + body + "</body>",
                                            "Content-Type: text/html\r\n");
        },
        "127.0.0.2");
    ASSERT_TRUE(advert.start());
    const std::string reports =
        "const n = location.search.slice(1); location.href = `zusdk://wxpaySuccess?o${n}?r${n}`;";
    m_kMock.serve("/result.html", PublisherMock::raw(200, "<script>" + reports + "</script>"));
    m_kMock.serve("/breakout.html",
                  PublisherMock::raw(
                      200, "<script>if (top !== self) { try { top.location = location.href; } catch (e) { " +
                               report("' + location.search.slice(1) + '") + " } } else { " + reports + " }</script>"));
    const std::string frame = "style=\"position:absolute;left:0;top:0;width:240px;height:320px;border:0\"";
    const std::string shadow =
        "<div id=\"shadow\"></div><script>document.getElementById('shadow').attachShadow({mode: "
        "'open'}).innerHTML = '<iframe sandbox=\"allow-scripts allow-top-navigation\" src=\"" +
        advert.url("/command.html?1") + "\" " + frame + "></iframe>';</script>";
    const std::string removes =
        "<script>addEventListener('message', e => { if (e.data === 'close') document.getElementById('ad').remove(); "
        "});</script>";
    // The advert's frame (or the page's own making of it), and the player's taps before
    // the page's own button.
    const struct {
        std::string frame;
        std::string page;
        std::string taps;
    } cases[] = {
        {"sandbox=\"allow-scripts Allow-Top-Navigation\" src=\"" + advert.url("/command.html?0") + "\"", "", ""},
        {"", shadow, ""},
        {"src=\"" + advert.url("/away.html?2") + "\"", "", ""},
        {"src=\"" + advert.url("/remove.html?3") + "\"", removes, tapAt("120,160") + "webview idle\n"},
        {"src=\"" + advert.url("/embed.html?4") + "\"", "", ""},
    };
    std::string script;
    std::vector<std::string> expected;
    for (size_t n = 0; n < std::size(cases); ++n) {
        const std::string host = "host" + std::to_string(n) + ".html";
        m_kMock.queue(
            "/" + host,
            PublisherMock::raw(200, hostPage(cases[n].frame, button("zusdk://copyText?mine" + std::to_string(n), 105),
                                             cases[n].page)));
        script += show(page(host)) + cases[n].taps + tapAt("360,155");
        expected.push_back("pasteboard mine" + std::to_string(n));
    }
    run(script + show(page("result.html?5")));
    expected.push_back(R"(onPaySuccessCallback: [{"gameRole":"r5","orderId":"o5"}])");
    expected.push_back(R"(notice WXPaymentNotice {"orderId":"o5","code":"1"})");
    EXPECT_EQ(heard(), expected);
    EXPECT_EQ(m_kRun.count("is taken for a frame's"), 0u) << m_kRun.output;
    // The result page came once, as the view loaded it; the breakout page once, in its frame.
    std::vector<std::string> results;
    std::set<std::string> refused;
    for (const PublisherMock::Page& p : m_kMock.pages()) {
        if (p.path == "/result.html" || p.path == "/breakout.html") results.push_back(p.path + "?" + p.query);
        if (p.path == "/refused") refused.insert(p.query);
    }
    EXPECT_EQ(results, (std::vector<std::string>{"/breakout.html?4", "/result.html?5"}));
    for (const auto& request : advert.requests()) {
        if (request.target.rfind("/refused?", 0) == 0) refused.insert(request.target.substr(9));
    }
    EXPECT_EQ(refused, (std::set<std::string>{"0", "1", "2", "4"}));
}

// A frame the guard did not see before its document started (its page put it into a
// shadow root attached to an element the last sweep had seen, the page's elements as
// many as then) is found as that document starts: sandboxed and loaded again, it meets
// the engine's refusal.
TEST_F(WebViewProgram, AFrameFoundAsItsDocumentStartsIsLoadedAgainUnderTheSandbox) {
    std::atomic<int> loads{0};
    omsa_test::RawHttpServer advert(
        [&](const omsa_test::RawHttpServer::Request& request, int fd) {
            std::string body = "ad";
            if (request.target == "/late.html" && ++loads > 1) {
                body =
                    "<script>try { top.location = 'zusdk://wxpaySuccess?o9?r9'; } catch (e) { new Image().src = "
                    "'/refused'; }</script>";
            }
            if (request.target == "/refused") m_kMock.loopback().release();
            omsa_test::RawHttpServer::reply(fd, 200, body, "Content-Type: text/html\r\n");
        },
        "127.0.0.2");
    ASSERT_TRUE(advert.start());
    // The first frame goes to its page once the document is whole; once it has loaded, the
    // second comes, in a shadow root. The page's load waits for a picture held till the
    // engine has refused the second frame's try.
    m_kMock.queue("/hold.png", PublisherMock::stall());
    m_kMock.queue("/late.html", PublisherMock::raw(200,
                                                   "<body><img src=\"/hold.png\"><iframe id=\"ad\"></iframe><div "
                                                   "id=\"late\"></div><script>"
                                                   "const ad = document.getElementById('ad');"
                                                   "ad.addEventListener('load', () => { document.getElementById('late')"
                                                   ".attachShadow({mode: 'open'}).innerHTML = '<iframe src=\"" +
                                                       advert.url("/late.html") +
                                                       "\"></iframe>'; }, {once: true});"
                                                       "ad.src = '" +
                                                       advert.url("/first.html") + "';</script></body>"));
    run(show(page("late.html")));
    std::vector<std::string> asked;
    for (const auto& request : advert.requests()) asked.push_back(request.target);
    EXPECT_EQ(asked, (std::vector<std::string>{"/first.html", "/late.html", "/late.html", "/refused"}));
    EXPECT_EQ(heard(), std::vector<std::string>{});
}

// Nor can the page let a frame of another origin out once it is sandboxed: the page
// sends the frame to another page of its host and writes its sandbox again, in capitals
// and with top navigation, as the navigation goes: the frame's new page still meets the
// engine's refusal.
TEST_F(WebViewProgram, APageThatWritesItsFramesSandboxAgainCannotLetItOut) {
    omsa_test::RawHttpServer advert(
        [&](const omsa_test::RawHttpServer::Request& request, int fd) {
            std::string body = "ad";
            if (request.target == "/command.html") {
                body =
                    "<script>try { top.location = 'zusdk://wxpaySuccess?o9?r9'; } catch (e) { new Image().src = "
                    "'/refused'; }</script>";
            }
            if (request.target == "/refused") m_kMock.loopback().release();
            omsa_test::RawHttpServer::reply(fd, 200, body, "Content-Type: text/html\r\n");
        },
        "127.0.0.2");
    ASSERT_TRUE(advert.start());
    // The page's load waits for a picture held till the engine has refused the frame.
    m_kMock.queue("/hold.png", PublisherMock::stall());
    m_kMock.queue(
        "/rewrite.html",
        PublisherMock::raw(200, "<body><img src=\"/hold.png\"><iframe id=\"ad\" src=\"" + advert.url("/first.html") +
                                    "\"></iframe><script>const ad = document.getElementById('ad');"
                                    "ad.addEventListener('load', () => { ad.src = '" +
                                    advert.url("/command.html") +
                                    "'; setTimeout(() => ad.setAttribute('sandbox', 'ALLOW-SCRIPTS "
                                    "ALLOW-TOP-NAVIGATION'), 0); }, {once: true});</script></body>"));
    run(show(page("rewrite.html")));
    std::vector<std::string> asked;
    for (const auto& request : advert.requests()) asked.push_back(request.target);
    EXPECT_EQ(asked, (std::vector<std::string>{"/first.html", "/command.html", "/refused"}));
    EXPECT_EQ(heard(), std::vector<std::string>{});
}

// What the view cannot sandbox keeps the rule of who may have asked, and the player a
// way out. An advert of another host in a closed shadow root, which the page sandboxes
// with "allow-top-navigation", sends the page to a command as it runs: the command is
// taken for the frame's, as is the page's own while the frame is there, but the page's
// close button still takes the view away. A frame of the publisher's that a redirect takes
// to an advert of another host, touched, sends the page to the publisher's result page:
// the page's report is taken for the frame's, and its close button still takes the view
// away.
TEST_F(WebViewProgram, WhatTheViewCannotSandboxKeepsTheRuleAndTheWayOut) {
    omsa_test::RawHttpServer advert(
        [&](const omsa_test::RawHttpServer::Request& request, int fd) {
            std::string body;
            if (request.target == "/command.html") {
                body = "<script>top.location = 'zusdk://wxpaySuccess?o9?r9';</script>";
            } else {
                body = std::string("<button style=\"") + kWhole + "\" onclick=\"top.location = '" +
                       page("result.html") + "'\">go</button>";
            }
            omsa_test::RawHttpServer::reply(fd, 200, "<body style=\"margin:0\">" + body + "</body>",
                                            "Content-Type: text/html\r\n");
        },
        "127.0.0.2");
    ASSERT_TRUE(advert.start());
    m_kMock.queue("/closed.html",
                  PublisherMock::raw(200,
                                     "<body style=\"margin:0\"><div id=\"shadow\"></div><script>"
                                     "document.getElementById('shadow').attachShadow({mode: 'closed'}).innerHTML = "
                                     "'<iframe sandbox=\"allow-scripts allow-top-navigation\" src=\"" +
                                         advert.url("/command.html") +
                                         "\"></iframe>';</script><div style=\"position:absolute;left:240px;"
                                         "top:0;width:240px;height:320px\">" +
                                         button("zusdk://copyText?mine", 0) + button("zusdk://closeView", 105) +
                                         "</div></body>"));
    m_kMock.queue("/jump", PublisherMock::redirect(advert.url("/touched.html")));
    m_kMock.queue("/redirected.html", PublisherMock::raw(200, hostPage("src=\"/jump\"", "")));
    // (Its button before its script: a navigation stops the page's parsing.)
    m_kMock.queue("/result.html", PublisherMock::raw(200, "<body style=\"margin:0\">" + button("zusdk://iosPayOut") +
                                                              "<script>location.href = 'zusdk://wxpaySuccess?o7?r7';"
                                                              "</script></body>"));
    run(show(page("closed.html")) + tapAt("360,50") + tapAt("360,155") + "dump " + path("closed.json") + "\n" +
        show(page("redirected.html")) + tapAt("120,160") + "webview idle\n" + tapAt("240,160") + "dump " +
        path("redirected.json") + "\n");
    EXPECT_EQ(heard(), std::vector<std::string>{});
    // The sandbox the page gives the first advert makes its origin opaque.
    const std::string hidden =
        " is taken for a frame's: a frame of an opaque origin that the view cannot sandbox may "
        "send it on without the player\n";
    for (const char* command : {"wxpaySuccess", "copyText", "closeView"}) {
        EXPECT_EQ(m_kRun.count(std::string("WebView: zusdk://") + command + hidden), 1u) << m_kRun.output;
    }
    EXPECT_EQ(m_kRun.count("WebView: zusdk://wxpaySuccess is taken for a frame's: a frame of " + advert.url("") +
                           " that the player touched may have sent the page to this document\n"),
              1u);
    for (const char* closes : {"closeView", "iosPayOut"}) {
        EXPECT_EQ(m_kRun.count(std::string("the command ") + closes +
                               " is taken though a frame may have asked for it: it only removes the view"),
                  1u)
            << closes;
    }
    EXPECT_TRUE(nodes("closed.json", "ZUGameSDKWebView").empty());
    EXPECT_TRUE(nodes("redirected.json", "ZUGameSDKWebView").empty());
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
    const std::string whole = kWhole;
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

// The game hears an order's report once in a run, whatever walks the history: the
// publisher's order page reports the order as it loads and goes on to a page with an
// advert; touched, the advert walks the page's history back (as the engine lets any
// frame do), and the order page, loaded again, reports the order again: said in a line,
// not told. So for a payment's report, whose page still takes the view away.
TEST_F(WebViewProgram, AnOrderIsHeardOnceWhateverWalksTheHistory) {
    omsa_test::RawHttpServer advert(
        [](const omsa_test::RawHttpServer::Request&, int fd) {
            omsa_test::RawHttpServer::reply(fd, 200,
                                            std::string("<body style=\"margin:0\"><button style=\"") + kWhole +
                                                "\" onclick=\"history.back()\">ad</button></body>",
                                            "Content-Type: text/html\r\n");
        },
        "127.0.0.2");
    ASSERT_TRUE(advert.start());
    m_kMock.serve("/order.html", PublisherMock::raw(200, "<body style=\"margin:0\">" + button(page("next.html")) +
                                                             "<script>location.href = "
                                                             "'zusdk://creatOrderSuccess?o7?r7';</script></body>"));
    m_kMock.serve("/next.html", PublisherMock::raw(200, hostPage("src=\"" + advert.url("/ad.html") + "\"", "")));
    m_kMock.serve("/paid.html",
                  PublisherMock::raw(200, "<script>location.href = 'zusdk://wxpaySuccess?o8?r8';</script>"));
    run(show(page("order.html")) + tapAt("240,160") + "webview idle\n" + tapAt("120,160") + "webview idle\n" +
        show(page("paid.html")) + show(page("paid.html")) + "dump " + path("after.json") + "\n");
    EXPECT_EQ(heard(), (std::vector<std::string>{
                           R"(onCreatedOrderSuccess: [{"gameRole":"r7","orderId":"o7"}])",
                           R"(onPaySuccessCallback: [{"gameRole":"r8","orderId":"o8"}])",
                           R"(notice WXPaymentNotice {"orderId":"o8","code":"1"})",
                       }));
    size_t orders = 0;
    for (const PublisherMock::Page& p : m_kMock.pages()) orders += p.path == "/order.html";
    EXPECT_EQ(orders, 2u);
    for (const char* command : {"creatOrderSuccess", "wxpaySuccess"}) {
        EXPECT_EQ(m_kRun.count(std::string("ZUGameSDKWebView: ") + command +
                               " reports an order that was reported before: the game is not told again\n"),
                  1u)
            << m_kRun.output;
    }
    // The order's page stays; both payment pages went.
    EXPECT_EQ(nodes("after.json", "ZUGameSDKWebView").size(), 1u);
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
    // The publisher's redirects, one a case, each to an order of its own: the game hears
    // an order once.
    for (const char* n : {"2", "3", "4"}) {
        m_kMock.queue("/jump", PublisherMock::redirect(std::string("zusdk://wxpaySuccess?o") + n + "?r" + n));
    }
    const std::string whole = kWhole;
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
            const std::string n = std::to_string(i + 2);
            expected.push_back(R"(onPaySuccessCallback: [{"gameRole":"r)" + n + R"(","orderId":"o)" + n + R"("}])");
            expected.push_back(R"(notice WXPaymentNotice {"orderId":"o)" + n + R"(","code":"1"})");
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
// attachments (saved to the user's download folder, were they taken; its page allows it
// downloads, which the engine refuses a sandboxed frame otherwise).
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
    const std::string frame =
        "<iframe sandbox=\"allow-scripts allow-downloads\" src=\"" + advert.url("/advert.html") + "\"></iframe>";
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
