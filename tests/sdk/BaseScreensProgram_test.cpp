// The platform's base screens in tarkoBT, driven by --sim as a user would: a toast's
// life read from dumps and events as the clock is advanced; the web page screen pushed
// and popped, its buttons and its refused box link, the box's address given to it; its
// drawing over the game; "sdk idle" waiting for its page; a long page dragged to its
// end; its loads through the URL cache that the start-up installs. And in process,
// against pages of the platform mock, the back button walking the page's history before
// it leaves the screen.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramOutput.h"
#include "SdkFixture.h"
#include "SdkProgram.h"
#include "oskit/Window.h"
#include "sdk/ZUGAMESDK/TevCmsUI/TCNavigationController.h"
#include "sdk/ZUGAMESDK/TevCmsUI/TCSuWebVC.h"
#include "servers/LoopbackServer.h"
#include "servers/PlatformMock.h"
#include "support/ChildProcess.h"
#include "support/NavigationLog.h"
#include "support/ReadPng.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

using nlohmann::json;

using omsa_test::eventsOf;
using omsa_test::nodesOf;

// The titles of the screens a dump shows, back to front.
std::vector<std::string> screenTitles(const std::string& dumpFile) {
    std::vector<std::string> out;
    for (const json& node : nodesOf(dumpFile)) {
        if (node.value("screen", "") == "TCSuWebVC") out.push_back(node.value("title", ""));
    }
    return out;
}

bool showsText(const std::string& dumpFile, const std::string& text) {
    for (const json& node : nodesOf(dumpFile)) {
        if (node.value("text", "") == text) return true;
    }
    return false;
}

omsa_test::RunResult runSim(const omsa_test::TempDir& dir, const std::string& script, const std::string& extra = "") {
    omsa_test::writeFile(dir / "run.sim", script);
    return omsa_test::runToEnd(std::string(TARKOBT_BIN) + " --bundle " + OMSA_SOURCE_DIR + "/examples/hello --home " +
                               (dir / "home") + " --size 480x320 --seconds 120 --sim " + (dir / "run.sim") +
                               " --events " + (dir / "events.jsonl") + extra);
}

// The user centre with each of its tabs shown and the comment bar's emoji keyboard open,
// then every screen the harness shows, each on a window of its own, all left open (their
// requests answered by the platform mock):
// however the program is told to stop (the script's quit, SIGTERM), it ends the clean way
// with them open, and the sanitizers find nothing as the screens go after the program's
// end.
// The parameter: whether SIGTERM stops the program, else the script's quit.
class EveryScreenLeftOpen : public omsa_test::SdkProgram, public ::testing::WithParamInterface<bool> {};

TEST_P(EveryScreenLeftOpen, EndsWithTheProgram) {
    const bool terminate = GetParam();
    const char* const screens[] = {
        "TCUpdateView",       "TCSuWebVC",        "TCPhoneLoginView", "TCPwdLoginView",  "TCRandomLoginView",
        "TCQuickLoginView",   "TCLoginRzView",    "TCSuForgetView",   "TCLoginWebView",  "TCNoticeVC",
        "ZUGameSDKRealNameView", "ZUGameSDKWebView", "SuspendBall",   "ProtocolAlerView", "TCCouponsVC",
        "TCSuBangView",       "TCSuJieView",      "TCSuRzView",       "TCSuWalletVC",    "TCSuPtbVC",
        "TCSuBillVC",         "TCSuSubNameVC",    "TCInputView",      "TCSuCouponVC",    "TCSuMyCouponVC",
        "TCSuCouponSubView",  "TCStrategyVC",     "TCPingVC",         "TCPingTwoVC",     "TCGameOverView"};
    std::string script = "sdk show QDLHelperBtn\ntap QDLHelperBtn\n";
    for (const char* tab : {"tab1", "tab2", "tab3", "tab4", "tab0"}) script += std::string("tap ") + tab + "\n";
    // The strategy tab's comment page, with its input bar's emoji keyboard open.
    script += "tap tab3\ntap @11\ntap emojiBtn\n";
    for (const char* screen : screens) script += std::string("sdk show ") + screen + "\n";
    // A line that is refused (and expected to be) marks the end of the script in the output.
    script += "sdk idle\nexpect-refusal tap all-shown\n";
    omsa_test::writeFile(m_kDir / "run.sim", script + (terminate ? "" : "quit\n"));
    omsa_test::ChildProcess program(TARKOBT_BIN, {"--bundle", bundle(), "--home", m_kDir / "home", "--size", "390x844",
                                                  "--seconds", "600", "--sim", m_kDir / "run.sim"});
    ASSERT_TRUE(program.waitFor("tap all-shown refused: missing\n")) << program.output();
    if (terminate) {
        ASSERT_EQ(kill(program.pid(), SIGTERM), 0);
    }
    EXPECT_EQ(program.finish(), terminate ? 143 : 0) << program.output();
    // Every line before the marker found its target.
    const std::string& out = program.output();
    EXPECT_EQ(out.find(" refused: "), out.find("tap all-shown refused: ") + std::string("tap all-shown").size()) << out;
}

INSTANTIATE_TEST_SUITE_P(Stops, EveryScreenLeftOpen, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "SIGTERM" : "Quit"; });

// Screens that are views (a form, the agreement alert, the identity form) write their
// "screen" events as they show and as they go, as controllers do.
TEST(BaseScreensProgram, ScreensThatAreViewsWriteScreenEvents) {
    omsa_test::TempDir dir;
    const omsa_test::RunResult r = runSim(dir,
                                          "sdk show TCSuBangView\n"
                                          "tap doClose\n"
                                          "sdk show ProtocolAlerView {\"text\": \"条款\"}\n"
                                          "tap 确定\n"
                                          "sdk show ZUGameSDKRealNameView\n"
                                          "quit\n");
    ASSERT_EQ(r.status, 0) << r.output;
    std::vector<std::string> seen;
    for (const json& e : eventsOf(dir / "events.jsonl", "screen")) {
        seen.push_back(e["name"].get<std::string>() + " " + e["action"].get<std::string>());
    }
    ASSERT_GE(seen.size(), 5u) << r.output;
    EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + 5),
              (std::vector<std::string>{"TCSuBangView show", "TCSuBangView hide", "ProtocolAlerView show",
                                        "ProtocolAlerView hide", "ZUGameSDKRealNameView show"}));
    EXPECT_EQ(r.output.find("refused"), std::string::npos) << r.output;
}

TEST(BaseScreensProgram, ToastShowsAtOnceAndGoesWhenItsTimeIsUp) {
    omsa_test::TempDir dir;
    const omsa_test::RunResult r = runSim(dir,
                                          "sdk toast Saved\n"
                                          "dump " + (dir / "on.json") + "\n"
                                          "advance 2.3\n"
                                          "dump " + (dir / "gone.json") + "\n"
                                          "quit\n");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(showsText(dir / "on.json", "Saved"));
    EXPECT_FALSE(showsText(dir / "gone.json", "Saved"));
    const std::vector<json> shown = eventsOf(dir / "events.jsonl", "toast");
    const std::vector<json> hidden = eventsOf(dir / "events.jsonl", "toast-hide");
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(hidden.size(), 1u);
    EXPECT_EQ(shown[0]["text"], "Saved");
    EXPECT_EQ(shown[0]["x"], 240);  // centred on the screen
    EXPECT_EQ(hidden[0]["text"], "Saved");
}

TEST(BaseScreensProgram, WebPagePushedPoppedAndClosed) {
    omsa_test::PlatformMock mock(omsa_test::kTestTable);
    for (const char* page : {"/help.html", "/rules.html"}) {
        mock.queue(page, omsa_test::PlatformMock::raw(200, "<html><body>page</body></html>"));
    }
    ASSERT_TRUE(mock.start());
    const std::string help = mock.loopback().url("/help.html");
    const std::string rules = mock.loopback().url("/rules.html");
    omsa_test::TempDir dir;
    const omsa_test::RunResult r = runSim(
        dir,
        "sdk set iosWapBoxUrl https://box.test/app?ch=7\n"
        "sdk show TCSuWebVC {\"name\": \"Help\", \"url\": \"" + help + "?token=s3cret\", \"isShowMore\": true}\n"
        "sdk push TCSuWebVC {\"name\": \"Rules\", \"url\": \"" + rules + "\", \"isShowSuperVc\": true}\n"
        "advance 0.3\n"
        "dump " + (dir / "pushed.json") + "\n"
        "tap backBtn\n"
        "advance 0.3\n"
        "dump " + (dir / "popped.json") + "\n"
        "tap moreBtn\n"
        "webview link tevcms://rw/download\n"
        "tap backBtn\n"
        "advance 0.3\n"
        "dump " + (dir / "closed.json") + "\n"
        "quit\n");
    ASSERT_EQ(r.status, 0) << r.output;
    // The pushed page on top of the first; the back button of a page shown from another
    // pops it; the first one's, without history, closes the navigation.
    EXPECT_EQ(screenTitles(dir / "pushed.json"), std::vector<std::string>{"Rules"});
    EXPECT_EQ(screenTitles(dir / "popped.json"), std::vector<std::string>{"Help"});
    EXPECT_TRUE(screenTitles(dir / "closed.json").empty());
    // Each page showed and went.
    size_t shows = 0, hides = 0;
    for (const json& e : eventsOf(dir / "events.jsonl", "screen")) {
        EXPECT_EQ(e["name"], "TCSuWebVC");
        (e["action"] == "show" ? shows : hides) += 1;
    }
    EXPECT_EQ(shows, 3u);
    EXPECT_EQ(hides, 3u);
    // Loads are written without their query; "more" opens the page with the system, the
    // box link opens the box's page instead of loading.
    const std::vector<json> loads = eventsOf(dir / "events.jsonl", "webview");
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[0]["action"], "load");
    EXPECT_EQ(loads[0]["url"], help);
    EXPECT_EQ(loads[0]["frame"], (json{0, 44, 480, 276}));
    EXPECT_EQ(loads[1]["url"], rules);
    std::vector<std::string> opened;
    for (const json& e : eventsOf(dir / "events.jsonl", "openURL")) opened.push_back(e["url"]);
    EXPECT_EQ(opened, (std::vector<std::string>{help, "https://box.test/app"}));
    EXPECT_EQ(r.count("开始加载"), 2u) << r.output;
    EXPECT_EQ(r.output.find("s3cret"), std::string::npos);
    EXPECT_EQ(omsa_test::readFile(dir / "events.jsonl").find("s3cret"), std::string::npos);
}

TEST(BaseScreensProgram, WebPageIsDrawnOverTheGame) {
    omsa_test::TempDir dir;
    const omsa_test::RunResult r = runSim(dir,
                                          "snapshot " + (dir / "game.png") + "\n"
                                          "sdk show TCSuWebVC {\"name\": \"Help\", \"url\": \"tevcms://rw\"}\n"
                                          "snapshot " + (dir / "page.png") + "\n"
                                          "quit\n");
    ASSERT_EQ(r.status, 0) << r.output;
    int w = 0, h = 0;
    std::vector<uint8_t> game, page;
    ASSERT_TRUE(omsa_test::readPng(dir / "game.png", w, h, game));
    ASSERT_TRUE(omsa_test::readPng(dir / "page.png", w, h, page));
    ASSERT_EQ(w, 480);
    const auto at = [w](const std::vector<uint8_t>& rgba, int x, int y) {
        const size_t i = (size_t(y) * size_t(w) + size_t(x)) * 4;
        return std::array<int, 3>{rgba[i], rgba[i + 1], rgba[i + 2]};
    };
    const std::array<int, 3> white{255, 255, 255};
    // The page (white) fills the screen below the bar, where the game showed before.
    EXPECT_EQ(at(page, 240, 200), white);
    EXPECT_EQ(at(page, 10, 310), white);
    EXPECT_NE(game, page);
    // The bar's title, bold black, at the bar's middle.
    int dark = 0;
    for (int y = 0; y < 44; ++y) {
        for (int x = 200; x < 280; ++x) dark += at(page, x, y)[0] < 100 ? 1 : 0;
    }
    EXPECT_GT(dark, 20);
}

// "sdk idle" waits for the page an SDK screen loads as for its requests: the page is
// drawn before the next command, here the toast's.
TEST(BaseScreensProgram, SdkIdleWaitsForTheScreensPage) {
    omsa_test::PlatformMock mock(omsa_test::kTestTable);
    mock.queue("/help.html", omsa_test::PlatformMock::raw(200, "<html><body>help</body></html>"));
    ASSERT_TRUE(mock.start());
    const std::string help = mock.loopback().url("/help.html");
    omsa_test::TempDir dir;
    const omsa_test::RunResult r = runSim(
        dir, "sdk show TCSuWebVC {\"name\": \"Help\", \"url\": \"" + help + "\"}\nsdk idle\nsdk toast idle\nquit\n");
    ASSERT_EQ(r.status, 0) << r.output;
    std::vector<std::string> order;
    std::istringstream lines(omsa_test::readFile(dir / "events.jsonl"));
    for (std::string line; std::getline(lines, line);) {
        const json e = json::parse(line);
        if (e["event"] == "webpage" || e["event"] == "toast") order.push_back(e["event"].get<std::string>());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"webpage", "toast"}));
}

// A page given the box's address opens the box's page with the system and loads nothing.
TEST(BaseScreensProgram, APageGivenTheBoxAddressOpensTheBoxPage) {
    omsa_test::TempDir dir;
    const omsa_test::RunResult r = runSim(dir,
                                          "sdk set iosWapBoxUrl https://box.test/app?ch=7\n"
                                          "sdk show TCSuWebVC {\"name\": \"Box\", \"url\": \"tevcms://rw?gid=5\"}\n"
                                          "quit\n");
    ASSERT_EQ(r.status, 0) << r.output;
    std::vector<std::string> opened;
    for (const json& e : eventsOf(dir / "events.jsonl", "openURL")) opened.push_back(e["url"]);
    EXPECT_EQ(opened, std::vector<std::string>{"https://box.test/app"});
    EXPECT_TRUE(eventsOf(dir / "events.jsonl", "webview").empty());
    EXPECT_EQ(r.count("开始加载"), 0u) << r.output;
}

// A guide far longer than the screen: a drag moves it with the finger, following no
// link, as far as its end; a tap then opens the row under the finger.
TEST(BaseScreensProgram, ALongPageScrollsWithTheFinger) {
    omsa_test::PlatformMock mock(omsa_test::kTestTable);
    std::string rows;
    for (int i = 0; i < 40; ++i) {
        rows += "<a href=\"/row?n=" + std::to_string(i) + "\" style=\"display:block;height:50px\">row " +
                std::to_string(i) + "</a>";
    }
    mock.serve("/guide.html",
               omsa_test::PlatformMock::raw(200, "<!doctype html><body style=\"margin:0\">" + rows + "</body>"));
    mock.serve("/row", omsa_test::PlatformMock::raw(200, "<p>row</p>"));
    ASSERT_TRUE(mock.start());
    omsa_test::TempDir dir;
    // The page fills the 480 by 320 screen below the 44-point bar; a drag starts at its
    // middle (y 182). Up by 150: row 3 (150 to 200 in the page) is at y 70 on the screen.
    // Up by far more than the page: its last row is at the bottom.
    const omsa_test::RunResult r =
        runSim(dir, "sdk show TCSuWebVC {\"name\": \"Guide\", \"url\": \"" + mock.loopback().url("/guide.html") +
                        "\"}\nwebview idle\n"
                        "drag webView 0,-150\ntouch down 0:240,70\ntouch up 0:240,70\nwebview idle\n"
                        "tap backBtn\nwebview idle\n"
                        "drag webView 0,-3000\ntouch down 0:240,315\ntouch up 0:240,315\nwebview idle\nquit\n");
    ASSERT_EQ(r.status, 0) << r.output;
    std::vector<std::string> opened;
    for (const omsa_test::PlatformMock::Request& req : mock.requests()) {
        if (req.path == "/row") opened.push_back(req.query);
    }
    EXPECT_EQ(opened, (std::vector<std::string>{"n=3", "n=39"}));
}

// The start-up installs the process's URL cache: a script that pages may keep for an hour
// is fetched once over three pages, and the cache lies in the home's caches.
class URLCacheProgram : public omsa_test::SdkProgram {};

TEST_F(URLCacheProgram, PagesTakeWhatTheyMayKeepFromTheCache) {
    std::atomic<int> pages{0}, scripts{0};
    omsa_test::LoopbackServer web;
    web.http().Get("/page.html", [&pages](const httplib::Request&, httplib::Response& res) {
        ++pages;
        res.set_content("<!doctype html><script src=\"/lib.js\"></script><p>page</p>", "text/html");
    });
    web.http().Get("/lib.js", [&scripts](const httplib::Request&, httplib::Response& res) {
        ++scripts;
        res.set_header("Cache-Control", "max-age=3600");
        res.set_content("var loaded = 1;", "text/javascript");
    });
    ASSERT_TRUE(web.start());
    std::string script = "sdk init\nsdk idle\n";
    for (int i = 0; i < 3; ++i) {
        script += "sdk show TCSuWebVC {\"name\": \"Page\", \"url\": \"" + web.url("/page.html") + "\"}\nwebview idle\n";
    }
    const omsa_test::RunResult r = run(script);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(pages.load(), 3);
    EXPECT_EQ(scripts.load(), 1);
    const std::filesystem::path cache = m_kDir / "home/Library/Caches/nsurlcache";
    EXPECT_TRUE(std::filesystem::is_directory(cache));
    EXPECT_FALSE(std::filesystem::is_empty(cache));
}

// In process: pages of the platform mock, loaded for real on a main thread.
class WebPageHistory : public omsa_test::SdkFixture {};

TEST_F(WebPageHistory, BackWalksThePageHistoryBeforeLeaving) {
    omsa_test::PlatformMock mock(omsa_test::kTestTable);
    for (const char* page : {"/a.html", "/b.html", "/a.html"}) {
        mock.queue(page, omsa_test::PlatformMock::raw(200, "<html>page</html>"));
    }
    ASSERT_TRUE(mock.start());
    omsa_test::NavigationLog log;
    std::shared_ptr<oskit::Window> window;
    std::shared_ptr<oskit::ViewController> host;
    auto page = std::make_shared<TCSuWebVC>();
    auto next = std::make_shared<TCSuWebVC>();
    m_kMain.run([&] {
        window = oskit::Window::create({0, 0, 320, 480});
        host = std::make_shared<oskit::ViewController>();
        window->setRootViewController(host);
        window->makeKeyAndVisible();
        page->setUrl(mock.loopback().url("/a.html"));
        auto nav = std::make_shared<TCNavigationController>(page);
        host->presentViewController(nav, false);
        log.attach(*page->webView());
    });
    log.waitFor(1);
    m_kMain.run([&] { page->webView()->followLink(mock.loopback().url("/b.html")); });
    log.waitFor(2);
    m_kMain.run([&] {
        EXPECT_TRUE(page->webView()->canGoBack());
        page->goBack();  // back in the page: the screen stays
        EXPECT_NE(host->presentedViewController(), nullptr);
    });
    const std::vector<oskit::WebView::Navigation> ended = log.waitFor(3);
    EXPECT_EQ(ended.back().url, mock.loopback().url("/a.html"));
    m_kMain.run([&] {
        EXPECT_FALSE(page->webView()->canGoBack());
        page->goBack();  // no history left and not shown from another screen: it closes
        EXPECT_EQ(host->presentedViewController(), nullptr);
        window.reset();
        host.reset();
    });
}

}  // namespace OMSA_UNITY_ID
