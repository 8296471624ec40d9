// The web page overlay through the bridge: pages open at a rectangle of script pixels
// divided by the scale, hide and show keeping their page, close dropping it, and calls
// into the page go out as a notification while the overlay is hidden.
#include "platform/OmsaWebView.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <httplib.h>

#include "oskit/Home.h"
#include "oskit/NotificationCenter.h"
#include "oskit/TouchDispatcher.h"
#include "platform/CToObjectC.h"
#include "platform/brennRuntime.h"
#include "servers/LoopbackServer.h"
#include "support/LogCapture.h"
#include "support/MainThread.h"
#include "support/NavigationLog.h"
#include "support/NothingLeftBehind.h"
#include "support/SolidPng.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

using oskit::Rect;

// A close icon of 32 by 32 points in the resources' "libbrennRuntime.bundle".
void writeCloseIcon(const std::string& resources) {
    const std::string dir = resources + "/libbrennRuntime.bundle";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(omsa_test::writeSolidPng(dir + "/close.png", 32, 32));
}

class OmsaWebViewTest : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"a", "b"}) {
            m_server.http().Get(std::string("/") + name, [name](const httplib::Request&, httplib::Response& res) {
                res.set_content(std::string("<p>") + name + "</p>", "text/html");
            });
        }
        ASSERT_TRUE(m_server.start());
        writeCloseIcon(m_resources.path());
        m_sOldResources = oskit::Bundle::main().resourcePath();
        oskit::Bundle::main().setResourcePath(m_resources.path());
        m_main.run([this] {
            m_host = std::make_unique<brennRuntime>(nullptr, Rect{0, 0, 1024, 768}, 3);
            m_host->m_fRetinaValue = 2.0f;
            m_parent.addSubview(webView());
            m_log.attach(*webView());
            m_resolution = Rect{0, 0, double(int(m_host->resolution().x)), double(int(m_host->resolution().y))};
        });
        oskit::NotificationCenter::defaultCenter().clearPostedNotifications();
    }
    void TearDown() override {
        m_main.run([this] { m_host.reset(); });
        oskit::Bundle::main().setResourcePath(m_sOldResources);
    }

    const std::shared_ptr<oskit::WebView>& webView() { return m_host->m_pWebView->m_pWebView; }
    // Waits until the main thread has run everything the bridge posted so far.
    void drainMain() { m_main.run([] {}); }
    Rect frame() {
        return m_main.run([this] { return webView()->frame(); });
    }
    bool hidden() {
        return m_main.run([this] { return webView()->isHidden(); });
    }
    std::string html() {
        return m_main.run([this] { return webView()->html(); });
    }
    size_t navigationCount() {
        return m_main.run([this] { return webView()->navigations().size(); });
    }

    // First: it counts the threads before anything starts and checks after everything
    // has gone.
    omsa_test::NothingLeftBehind m_kNothingLeftBehind;
    omsa_test::TempDir m_resources;
    std::string m_sOldResources;
    omsa_test::LoopbackServer m_server;
    omsa_test::MainThread m_main;
    omsa_test::NavigationLog m_log;
    oskit::View m_parent{Rect{0, 0, 1024, 768}};
    std::unique_ptr<brennRuntime> m_host;
    Rect m_resolution;
};

TEST_F(OmsaWebViewTest, APageOpensAtItsRectangleInPointsOrOverTheWholeScreen) {
    ASSERT_TRUE(hidden());  // the overlay starts hidden, over the whole resolution
    EXPECT_EQ(frame(), m_resolution);
    EXPECT_EQ(m_main.run([this] { return m_parent.subviews().back(); }), webView());

    struct Case {
        int x, y, width, height;
        bool showClose;
        Rect want;  // at the scale 2
    };
    const double w = m_resolution.width, h = m_resolution.height;
    const Case cases[] = {
        {0, 0, 0, 0, true, {0, 0, w, h}},
        {100, 200, 300, 400, false, {50, 100, 150, 200}},
        {101, 203, 0, 0, true, {50, 101, w, h}},  // halves are cut off; no size is the screen's
    };
    size_t ended = 0;
    for (const Case& c : cases) {
        const std::string url = m_server.url("/a");
        omsa_test::LogCapture captured;
        CToObjectCSetExternalLink((url + "?token=secret").c_str(), c.x, c.y, c.width, c.height, c.showClose);
        drainMain();
        // The query may carry tokens: the log line leaves it out.
        const std::string log = captured.text();
        EXPECT_NE(log.find(">>>>showExternalWebview url=" + url + "\n"), std::string::npos) << log;
        EXPECT_EQ(log.find("secret"), std::string::npos) << log;
        EXPECT_EQ(m_log.waitFor(++ended).back().html, "<p>a</p>");
        EXPECT_EQ(frame(), c.want) << c.x << "," << c.y;
        EXPECT_FALSE(hidden());
        EXPECT_EQ(m_main.run([this] { return m_host->m_pWebView->m_pCloseButton->isHidden(); }), !c.showClose);
        // A touch over the page reaches it.
        EXPECT_EQ(m_main.run([&] { return m_parent.hitTest({c.want.x + 40, c.want.y + 40}); }), webView().get());
    }
}

TEST_F(OmsaWebViewTest, TheSamePageAtTheSameRectangleIsReloadedWithoutSettingTheFrame) {
    const std::string url = m_server.url("/a");
    CToObjectCSetExternalLink(url.c_str(), 100, 200, 300, 400, true);
    m_log.waitFor(1);
    // Anything that moved the view meanwhile stays: the frame is set only when the
    // rectangle changes.
    const Rect moved{1, 2, 3, 4};
    m_main.run([&] { webView()->setFrame(moved); });
    CToObjectCSetExternalLink(url.c_str(), 100, 200, 300, 400, true);
    const auto ended = m_log.waitFor(2);
    EXPECT_EQ(frame(), moved);
    ASSERT_EQ(ended.size(), 2u);
    for (const auto& nav : ended) {
        EXPECT_EQ(nav.url, url);
        EXPECT_EQ(nav.html, "<p>a</p>");
    }
}

TEST_F(OmsaWebViewTest, HidingKeepsThePageAndClosingDropsIt) {
    CToObjectCSetExternalLink(m_server.url("/a").c_str(), 0, 0, 0, 0, true);
    m_log.waitFor(1);

    CToObjectCHideWebView();
    drainMain();
    EXPECT_TRUE(hidden());
    CToObjectCShowWebView();
    drainMain();
    EXPECT_FALSE(hidden());
    EXPECT_EQ(html(), "<p>a</p>");  // the previous page, not loaded again
    EXPECT_EQ(navigationCount(), 1u);

    CToObjectCCloseExternalLink();
    drainMain();
    EXPECT_TRUE(hidden());
    CToObjectCShowWebView();
    drainMain();
    EXPECT_FALSE(hidden());
    EXPECT_EQ(html(), "");  // an empty page
    EXPECT_EQ(m_main.run([this] { return webView()->URL(); }), "about:blank");

    // A tap on the close button, at the overlay's top left, closes it as
    // closeExternalLink does; the game under it hears nothing of the tap.
    CToObjectCSetExternalLink(m_server.url("/b").c_str(), 100, 200, 0, 0, true);
    EXPECT_EQ(m_log.waitFor(3).back().html, "<p>b</p>");
    int gameTouches = 0;
    m_main.run([&] {
        const auto& button = m_host->m_pWebView->m_pCloseButton;
        ASSERT_TRUE(button->image(oskit::ControlState::Normal));
        EXPECT_EQ(button->image(oskit::ControlState::Normal)->size(), (oskit::Size{32, 32}));
        oskit::TouchDispatcher screen(m_parent, [&](auto...) { ++gameTouches; });
        screen.tap({50 + 5 + 16, 100 + 5 + 16});
    });
    EXPECT_EQ(gameTouches, 0);
    EXPECT_TRUE(hidden());
    EXPECT_EQ(html(), "");
}

TEST_F(OmsaWebViewTest, ACallIntoThePageIsANotificationWhileTheOverlayIsHidden) {
    auto& center = oskit::NotificationCenter::defaultCenter();
    struct Case {
        const char* function;
        const char* param;
        std::string text;
    };
    // The parameter stays one string value whatever it holds.
    const Case cases[] = {
        {"f", "x", "f(\"x\");"},
        {"onPay", "{\"id\":\"a\\\"b\"}\n", R"(onPay("{\"id\":\"a\\\"b\"}\n");)"},
    };
    for (const Case& c : cases) {
        center.clearPostedNotifications();
        omsa_test::LogCapture captured;
        CToObjectCCallWebviewJS(c.function, c.param, "cb");
        drainMain();
        const std::string log = captured.text();
        EXPECT_EQ(center.postedNotifications(), (std::vector<oskit::Notification>{{"brennCallOmsaBroswerJS", c.text}}));
        // The parameter may carry login or payment data: only its length is logged.
        const std::string line = std::string("****runtimeJSCallWebviewJS [") + c.function + "] [" +
                                 std::to_string(std::strlen(c.param)) + " bytes] [cb]\n";
        EXPECT_NE(log.find(line), std::string::npos) << log;
    }

    // While the overlay is shown the call only logs: no notification, nothing loaded.
    CToObjectCSetExternalLink(m_server.url("/a").c_str(), 0, 0, 0, 0, true);
    m_log.waitFor(1);
    center.clearPostedNotifications();
    omsa_test::LogCapture captured;
    CToObjectCCallWebviewJS("f", "x", "cb");
    drainMain();
    const std::string log = captured.text();
    EXPECT_NE(log.find("callWebviewJS is not implemented\n"), std::string::npos) << log;
    EXPECT_TRUE(center.postedNotifications().empty());
    EXPECT_EQ(navigationCount(), 1u);
    EXPECT_EQ(html(), "<p>a</p>");
}

}  // namespace OMSA_UNITY_ID
