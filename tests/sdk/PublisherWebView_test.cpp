// The publisher's web view in process: which addresses are commands and which pages may
// send them, a stopped load loaded again, the payment test's alert; the agreement
// alert's links; the menu ball after the device turns.
#include <gtest/gtest.h>

#include "PublisherFixture.h"
#include "oskit/Device.h"
#include "sdk/ZUGAMESDK/Src/Controller/ProtocolAlerView.h"
#include "sdk/ZUGAMESDK/Src/Controller/SuspendBall.h"
#include "sdk/ZUGAMESDK/Src/Controller/ZUGameSDKWebView.h"
#include "support/NavigationLog.h"
#include "support/Watched.h"

namespace OMSA_UNITY_ID {

using omsa_test::PublisherMock;

class PublisherWebView : public omsa_test::PublisherFixture {
protected:
    // A page on the game's window, its navigations logged.
    std::shared_ptr<ZUGameSDKWebView> open(const std::string& url, omsa_test::NavigationLog& log) {
        return m_kMain.run([&] {
            auto page = std::make_shared<ZUGameSDKWebView>();
            page->initWithUrl(url);
            log.attach(*page->webView());
            m_pWindow->addSubview(page);
            return page;
        });
    }
};

TEST_F(PublisherWebView, CommandsAreTheSchemeAndComeOnlyFromThePublisher) {
    using Parts = std::vector<std::string>;
    const std::pair<std::string, Parts> addresses[] = {
        {"zusdk://closeView", {"closeView"}},
        {"zusdk://wxPay?http://x?q=1", {"wxPay", "http://x", "q=1"}},
        {"zusdk://copyText?a%20b?", {"copyText", "a%20b", ""}},
        {"zusdk://", {""}},
        {"https://a.test/?next=zusdk://closeView", {}},
        {"ZUSDK://closeView", {}},
        {" zusdk://closeView", {}},
    };
    for (const auto& [url, parts] : addresses) EXPECT_EQ(ZUGameSDKWebView::commandParts(url), parts) << url;

    const std::string server = m_kPublisher.server();
    const std::pair<std::string, bool> pages[] = {
        {server, true},
        {server + "/view/a.html?token=1", true},
        {server + "?x", true},
        {server + "#top", true},
        {server + "0/view/a.html", false},
        {server + "@evil.test/", false},
        {server + ".evil.test/", false},
        {"https://other.test/view/a.html", false},
        {"", false},
    };
    for (const auto& [url, publisher] : pages) EXPECT_EQ(ZUGameSDKWebView::isPublisherPage(url), publisher) << url;
    // A server that is plain http to another host sends no commands either.
    writeSettings({{"publisherServer", "http://publisher.test"}});
    EXPECT_FALSE(ZUGameSDKWebView::isPublisherPage("http://publisher.test/view/a.html"));
}

TEST_F(PublisherWebView, AStoppedLoadIsLoadedAgain) {
    m_kPublisher.queue("/slow.html", PublisherMock::stall());
    omsa_test::NavigationLog log;
    const std::string url = m_kPublisher.loopback().url("/slow.html") + "?token=T";
    const omsa_test::Watched page = open(url, log);
    ASSERT_TRUE(m_kPublisher.waitForPages(1));
    m_kMain.run([&] { page->webView()->stopLoading(); });
    const auto ended = log.waitFor(2);
    EXPECT_EQ(ended[0].error, "cancelled");
    EXPECT_EQ(ended[1].error, "");
    EXPECT_EQ(ended[1].url, url);
    const auto pages = m_kPublisher.pages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[1].query, "token=T");
    EXPECT_TRUE(m_kMain.run([&] { return page->progress()->isHidden(); }));
}

TEST_F(PublisherWebView, PaymentTestAlertsOnlyWithoutAUser) {
    omsa_test::NavigationLog log;
    const omsa_test::Watched page = open(m_kPublisher.loopback().url("/pay.html"), log);
    log.waitFor(1);
    m_kMain.run([] { oskit::AlertView::clearShownMessages(); });
    for (const char* userId : {"u1", ""}) {
        m_kMain.run([&] {
            page->setUserId(std::string(userId));
            page->webView()->followLink("zusdk://iosToZuPay");
        });
    }
    m_kMain.run([&] {
        ASSERT_NE(page->payAlert(), nullptr);
        EXPECT_EQ(page->payAlert()->title(), "通知");
        EXPECT_EQ(page->payAlert()->message(), "请先登录成功再进行支付测试");
        EXPECT_EQ(page->payAlert()->buttonTitle(), "確定");
        EXPECT_TRUE(page->payAlert()->isVisible());
        EXPECT_EQ(oskit::AlertView::shownMessages().size(), 1u);
    });
}

// A command's arguments are the page's text, whatever its bytes: the payment notice is
// posted and the view closes, without fault.
TEST_F(PublisherWebView, ArgumentsThatAreNoUTF8AreTakenWithoutFault) {
    omsa_test::NavigationLog log;
    auto page = open(m_kPublisher.loopback().url("/pay.html"), log);
    log.waitFor(1);
    m_kMain.run([&] { page->webView()->followLink("zusdk://wxpaySuccess?\xff\xfe?r"); });
    EXPECT_EQ(m_kMain.run([&] { return page->superview(); }), nullptr);
}

TEST_F(PublisherWebView, AgreementLinksAreTheFirstOfEachMark) {
    m_kMain.run([] {
        auto alert = ProtocolAlerView::create();
        alert->setStrContent("请阅读《用户协议》与《隐私政策》《隐私政策》");
        ASSERT_EQ(alert->links().size(), 2u);
        EXPECT_EQ(alert->links()[0].url, "privacy://");
        EXPECT_EQ(alert->links()[0].range.location, 10u);
        EXPECT_EQ(alert->links()[0].range.length, 6u);
        EXPECT_EQ(alert->links()[1].url, "delegate://");
        EXPECT_EQ(alert->links()[1].range.location, 3u);
        EXPECT_FALSE(alert->textView().isEnabled());
        alert->setStrContent("没有链接");
        EXPECT_TRUE(alert->links().empty());
    });
}

// A turn of the device brings a ball that sits far right or low back in; the hide timer
// starts again. The ball's frame accessors each move one component. (One ball per
// process: this is the only test here that makes it.)
TEST_F(PublisherWebView, MenuBallComesBackInWhenTheDeviceTurns) {
    m_kMain.run([this] {
        oskit::Screen::main().setSize(1024, 768);
        oskit::Device::current().setOrientation(3);
        std::shared_ptr<SuspendBall> ball = SuspendBall::createBall();
        EXPECT_EQ(SuspendBall::suspendBallWithFrame({1, 2, 3, 4}, nullptr), ball);
        ball->setLhz_x(30);
        ball->setLhz_y(40);
        ball->setLhz_width(70);
        ball->setLhz_height(50);
        EXPECT_EQ(ball->frame(), (oskit::Rect{30, 40, 70, 50}));
        ball->setLhz_centerX(100);
        ball->setLhz_centerY(200);
        EXPECT_EQ(ball->frame(), (oskit::Rect{65, 175, 70, 50}));
        EXPECT_EQ((std::vector<double>{ball->lhz_x(), ball->lhz_y(), ball->lhz_width(), ball->lhz_height(),
                                       ball->lhz_centerX(), ball->lhz_centerY()}),
                  (std::vector<double>{65, 175, 70, 50, 100, 200}));
        ball->setFrame({0, 150, 60, 60});
        ball->addToView(*m_pWindow);
        ball->suspendBallShow();  // the menu closes: the timer runs
        struct Case {
            int orientation;
            oskit::Rect from;
            double x, y;
        };
        const Case cases[] = {
            {1, {600, 500, 60, 60}, 974, 284},  // portrait: right of the middle, then no lower than half
            {1, {100, 500, 60, 60}, 100, 384},
            {1, {100, 200, 60, 60}, 100, 200},
            {4, {600, 800, 60, 60}, 974, 384},  // landscape: below the screen, right of the middle
            {3, {100, 700, 60, 60}, 100, 700},
        };
        for (const Case& c : cases) {
            ball->setFrame(c.from);
            oskit::Device::current().setOrientation(0);
            oskit::Device::current().setOrientation(c.orientation);
            EXPECT_EQ(ball->frame().x, c.x) << c.orientation << " " << c.from.x << "," << c.from.y;
            EXPECT_EQ(ball->frame().y, c.y) << c.orientation << " " << c.from.x << "," << c.from.y;
            EXPECT_NE(ball->timer(), nullptr);
        }
        SuspendBall::removeSuspendBall();
        EXPECT_EQ(ball->superview(), nullptr);
        oskit::Device::current().setOrientation(0);
    });
}

}  // namespace OMSA_UNITY_ID
