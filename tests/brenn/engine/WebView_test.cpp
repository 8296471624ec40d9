// The script's web page overlay through "brenn" on a whole engine: opening a page at a
// rectangle of pixels, hiding, showing and closing it, and calls into the page.
#include <gtest/gtest.h>

#include <string>
#include <httplib.h>

#include "EngineFixture.h"
#include "oskit/NotificationCenter.h"
#include "platform/OmsaWebView.h"
#include "servers/LoopbackServer.h"
#include "support/NavigationLog.h"

namespace OMSA_UNITY_ID {

// Drives the page overlay from script text and checks the result on the host's own views. The
// script side goes through run(), which returns once the main thread has caught up, and state()
// then copies what the overlay shows. Page loads finish later still, so tests wait on the
// navigation log before they read the html.
class WebViewScriptTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        m_server.http().Get("/page", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<p>page</p>", "text/html");
        });
        ASSERT_TRUE(m_server.start());
        startEngine("brenn");
        onMain([this] {
            m_host->m_fRetinaValue = 2.0f;
            m_log.attach(*m_host->m_pWebView->m_pWebView);
        });
        // The notification center is shared by the whole process, so posts left by an earlier test
        // would break the checks for an empty or exact list.
        oskit::NotificationCenter::defaultCenter().clearPostedNotifications();
    }
    void TearDown() override {
        // Must come before the base teardown, while the host and its view are still reachable;
        // afterwards no navigation can call into the log.
        onMain([this] { m_host->m_pWebView->m_pWebView->setNavigationHandler(nullptr); });
        EngineTest::TearDown();
    }

    // Runs the script text, then waits until the main thread has run what it posted.
    void run(const std::string& text) {
        EXPECT_NE(eval(text), "<exception>") << text;
        // The empty task queues behind whatever the script posted, so its return means those tasks
        // have run.
        onMain([] {});
    }

    struct State {
        bool hidden;
        bool closeHidden;
        oskit::Rect frame;
        std::string html;
    };
    State state() {
        State s;
        onMain([&] {
            const OmsaWebView& overlay = *m_host->m_pWebView;
            s = {overlay.m_pWebView->isHidden(), overlay.m_pCloseButton->isHidden(), overlay.m_pWebView->frame(),
                 overlay.m_pWebView->html()};
        });
        return s;
    }

    omsa_test::LoopbackServer m_server;
    omsa_test::NavigationLog m_log;
};

TEST_F(WebViewScriptTest, TheScriptOpensHidesShowsAndClosesThePage) {
    const std::string url = m_server.url("/page");
    oskit::Rect screen;
    onMain([&] { screen = {0, 0, double(int(m_host->resolution().x)), double(int(m_host->resolution().y))}; });

    run("brenn.setExternalLinkEx('" + url + "', 100, 200, 0, 0, false)");
    EXPECT_EQ(m_log.waitFor(1).back().html, "<p>page</p>");
    State s = state();
    EXPECT_FALSE(s.hidden);
    EXPECT_TRUE(s.closeHidden);
    // The position is divided by the retina value of 2, so 100, 200 becomes 50, 100; a width and
    // height of 0 give the full screen size.
    EXPECT_EQ(s.frame, (oskit::Rect{50, 100, screen.width, screen.height}));

    run("brenn.hideWebview()");
    EXPECT_TRUE(state().hidden);
    run("brenn.showWebview()");
    s = state();
    EXPECT_FALSE(s.hidden);
    EXPECT_EQ(s.html, "<p>page</p>");

    run("brenn.closeExternalLink()");
    EXPECT_TRUE(state().hidden);
    // Closing also empties the page, so showing the overlay again brings back a blank one, whereas
    // hiding kept the html.
    run("brenn.showWebview()");
    s = state();
    EXPECT_FALSE(s.hidden);
    EXPECT_EQ(s.html, "");

    // The whole screen, with the close button.
    run("brenn.setExternalLink('" + url + "')");
    // The log counts from the start of the test: the first open was entry 1 and the steps since
    // added another.
    EXPECT_EQ(m_log.waitFor(3).back().html, "<p>page</p>");
    s = state();
    EXPECT_FALSE(s.closeHidden);
    EXPECT_EQ(s.frame, screen);
}

TEST_F(WebViewScriptTest, CallsIntoThePageAreNotificationsWhileItIsHidden) {
    auto& center = oskit::NotificationCenter::defaultCenter();
    run("brenn.setExternalLink('" + m_server.url("/page") + "')");
    m_log.waitFor(1);

    omsa_test::LogCapture captured;
    run("brenn.callWebviewJS('f', 'x', 'cb')");
    const std::string log = captured.text();
    EXPECT_NE(log.find("JSRuntime::callWebviewJS functionName=f,sJsonParam=[1 bytes],sCallbackFunction=cb\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("callWebviewJS is not implemented\n"), std::string::npos) << log;
    EXPECT_TRUE(center.postedNotifications().empty());

    // The parameter arrives as a quoted string, x becoming f("x");, and the callback name is not
    // part of the notification.
    run("brenn.hideWebview(); brenn.callWebviewJS('f', 'x', 'cb')");
    EXPECT_EQ(center.postedNotifications(), (std::vector<oskit::Notification>{{"brennCallOmsaBroswerJS", "f(\"x\");"}}));
}

}  // namespace OMSA_UNITY_ID
