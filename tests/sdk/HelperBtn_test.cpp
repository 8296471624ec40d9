// The floating helper button over a game window: drags and snaps, the tap that opens
// the user centre and its two callbacks, the online-time timer on the main loop's clock
// with the notice it shows, and the platform logout.
#include <gtest/gtest.h>

#include <chrono>

#include "ApiFixture.h"
#include "oskit/Device.h"
#include "oskit/TouchDispatcher.h"
#include "sdk/ZUGAMESDK/API/TCmsSDK.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLHelperBtn.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLHelperBtnShow.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLMessage.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLWindowManager.h"
#include "sdk/ZUGAMESDK/TevCmsUI/TCGameOverView.h"
#include "support/GiveUp.h"
#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

using omsa_test::PlatformMock;
using Report = omsa_test::ApiFixture::Report;
using json = nlohmann::json;
using namespace std::chrono_literals;

class HelperBtnTest : public omsa_test::ApiFixture {
protected:
    void SetUp() override {
        ApiFixture::SetUp();
        useScreen(390, 844, 0);
    }
    void TearDown() override {
        m_kMain.run([this] {
            QDLHelperBtn::distroyShared();
            QDLHelperBtn::setUserCentreFactory(nullptr);
            m_pDispatcher.reset();
            m_pGame.reset();
        });
        oskit::Screen::main().setSize(1024, 768);
        oskit::Screen::main().setSafeAreaInsetBottom(0);
        ApiFixture::TearDown();
    }
    // A game window of that size on top, and no button yet.
    void useScreen(double width, double height, double safeAreaBottom) {
        oskit::Screen::main().setSize(width, height);
        oskit::Screen::main().setSafeAreaInsetBottom(safeAreaBottom);
        m_kMain.run([this, width, height] {
            QDLHelperBtn::distroyShared();
            m_pDispatcher.reset();
            m_pGame = oskit::Window::create({0, 0, width, height});
            m_pGame->makeKeyAndVisible();
            m_pDispatcher = std::make_unique<oskit::TouchDispatcher>(
                *m_pGame, [this](oskit::TouchPhase, const oskit::TouchSet&, const oskit::TouchEvent&) { ++m_nGameTouches; });
        });
    }
    // A finger goes down on the button's visible half (15 points left of its centre),
    // moves through the points and is lifted at the last (main thread).
    void drag(const std::vector<oskit::Point>& path) {
        const oskit::Point centre = QDLHelperBtn::shared()->center();
        const oskit::Point start{centre.x - 15, centre.y};
        auto touch = std::make_shared<oskit::Touch>(start.x, start.y);
        const oskit::TouchSet set{touch};
        const oskit::TouchEvent event{set};
        m_pDispatcher->dispatch(oskit::TouchPhase::Began, set, event);
        for (const oskit::Point& p : path) {
            touch->moveTo(p.x, p.y, oskit::TouchPhase::Moved);
            m_pDispatcher->dispatch(oskit::TouchPhase::Moved, set, event);
        }
        const oskit::Point end = path.empty() ? start : path.back();
        touch->moveTo(end.x, end.y, oskit::TouchPhase::Ended);
        m_pDispatcher->dispatch(oskit::TouchPhase::Ended, set, event);
    }
    // A point on the button's visible half, on the screen.
    oskit::Point onButton() {
        const oskit::Point c = QDLHelperBtn::shared()->center();
        return {c.x - 15, c.y};
    }
    // Moves the main loop's clock forward, firing what falls due on the way.
    void advance(std::chrono::seconds s) {
        m_kMain.run([this, s] { ASSERT_TRUE(m_kMain.loop().advance(s)); });
    }
    // Requests the mock received for the path.
    size_t sent(const std::string& path) {
        EXPECT_TRUE(sdkIdle());  // the replies' callbacks
        size_t n = 0;
        for (const auto& r : m_kMock.requests()) n += r.path == path;
        return n;
    }
    size_t notices() {
        return m_kMain.run([this] {
            size_t n = 0;
            for (const auto& v : m_pGame->subviews()) n += dynamic_cast<TCGameOverView*>(v.get()) != nullptr;
            return n;
        });
    }

    std::shared_ptr<oskit::Window> m_pGame;              // main thread
    std::unique_ptr<oskit::TouchDispatcher> m_pDispatcher;  // main thread
    int m_nGameTouches = 0;                              // main thread
};

std::string imageOf(const QDLHelperBtn& b) {
    const auto image = b.image(oskit::ControlState::Normal);
    return image ? image->name() : "";
}

TEST_F(HelperBtnTest, MadeDockedAtTheRightOfTheTopWindow) {
    m_kMain.run([this] {
        std::shared_ptr<QDLHelperBtn> b = QDLHelperBtn::shared();
        EXPECT_EQ(QDLHelperBtn::shared(), b);
        EXPECT_EQ(b->superview(), m_pGame.get());
        EXPECT_EQ(b->frame(), (oskit::Rect{360, 30, 60, 90}));
        EXPECT_EQ(b->alpha(), 0.5);
        EXPECT_EQ(imageOf(*b), "tc_suIcon_right.png");
        EXPECT_EQ(b->imageEdgeInsets(), (oskit::EdgeInsets{0, 0, 0, 30}));
        EXPECT_EQ(b->status(), 0);
        EXPECT_EQ(b->screenFlag(), 1);
        QDLHelperBtn::hide();
        EXPECT_TRUE(b->isHidden());
        m_pGame->addSubview(std::make_shared<oskit::View>());
        QDLHelperBtn::show();
        EXPECT_FALSE(b->isHidden());
        EXPECT_EQ(m_pGame->subviews().back(), b);  // brought to the front
        // A screen that closes (the web page) brings it back through the hook.
        QDLHelperBtn::hide();
        QDLHelperBtnShow::show();
        EXPECT_FALSE(b->isHidden());
    });
}

TEST_F(HelperBtnTest, DropPointsSnapToEdges) {
    struct Case {
        const char* name;
        double width, height, safeAreaBottom;
        oskit::Point drop;
        oskit::Point centre;
        double alpha;
        const char* image;
        int32_t status;
    };
    const Case cases[] = {
        {"portrait, near the right edge", 390, 844, 0, {340, 400}, {390, 400}, 0.5, "tc_suIcon_right.png", 0},
        {"portrait, in the middle", 390, 844, 0, {200, 400}, {200, 400}, 0.51, "tc_suIcon_center.png", 1},
        {"portrait, near the left edge", 390, 844, 0, {40, 400}, {0, 400}, 0.5, "tc_suIcon_left.png", 0},
        {"portrait, near the top", 390, 844, 0, {200, 40}, {200, 60}, 0.51, "tc_suIcon_center.png", 1},
        {"portrait, near the bottom", 390, 844, 0, {200, 820}, {200, 844}, 0.51, "tc_suIcon_center.png", 0},
        {"portrait, the bottom right corner", 390, 844, 0, {380, 840}, {380, 844}, 0.51, "tc_suIcon_center.png", 0},
        {"landscape, near the left edge", 844, 390, 0, {40, 200}, {0, 200}, 0.5, "tc_suIcon_left.png", 0},
        {"landscape with a home indicator, near the left edge", 844, 390, 21, {40, 200}, {60, 200}, 0.51,
         "tc_suIcon_center.png", 1},
        {"landscape, near the top", 844, 390, 0, {400, 20}, {400, 0}, 0.51, "tc_suIcon_center.png", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useScreen(c.width, c.height, c.safeAreaBottom);
        m_kMain.run([&] {
            const oskit::Point start = QDLHelperBtn::shared()->center();
            drag({{start.x - 1, start.y}, {(start.x + c.drop.x) / 2, (start.y + c.drop.y) / 2}, c.drop});
            const std::shared_ptr<QDLHelperBtn> b = QDLHelperBtn::shared();
            EXPECT_EQ(b->center(), c.centre);
            EXPECT_EQ(b->alpha(), c.alpha);
            EXPECT_EQ(imageOf(*b), c.image);
            EXPECT_EQ(b->status(), c.status);
            EXPECT_FALSE(b->isMoving());
        });
    }
}

TEST_F(HelperBtnTest, ATapOpensTheUserCentreAndItsCallbacksCloseIt) {
    std::function<void()> logout, back;
    auto centre = std::make_shared<oskit::ViewController>();
    int failures = 0;
    m_kMain.run([&] {
        QDLHelperBtn::setUserCentreFactory([&](std::function<void()> l, std::function<void()> b) {
            logout = std::move(l);
            back = std::move(b);
            return centre;
        });
        std::shared_ptr<QDLHelperBtn> b = QDLHelperBtn::shared();
        b->setFailedBlock([&](const std::string& message, const std::string& code) {
            ++failures;
            EXPECT_EQ(message, "注销");
            EXPECT_EQ(code, "-9");
        });
        b->startTimer();
        // A move of less than 30 points is no drag: its release is a tap.
        const oskit::Point c = b->center();
        drag({{c.x - 5, c.y}, {c.x - 20, c.y + 10}});
        ASSERT_TRUE(logout && back);
        EXPECT_TRUE(b->isHidden());
        ASSERT_TRUE(b->keyWindow());
        EXPECT_EQ(b->keyWindow()->windowLevel(), oskit::Window::kLevelStatusBar + 1);
        EXPECT_FALSE(b->keyWindow()->isHidden());
        EXPECT_EQ(b->keyWindow()->rootViewController()->presentedViewController(), centre);
        EXPECT_EQ(centre->modalPresentationStyle(), oskit::ViewController::PresentationStyle::FullScreen);
        logout();
        EXPECT_EQ(failures, 1);
        EXPECT_EQ(b->timer(), nullptr);
        EXPECT_TRUE(b->isHidden());
    });
    advance(1s);  // the window goes after 0.3 s
    m_kMain.run([&] {
        std::shared_ptr<QDLHelperBtn> b = QDLHelperBtn::shared();
        EXPECT_EQ(b->keyWindow(), nullptr);
        EXPECT_TRUE(b->isHidden());
        // Open again and go back: the button shows unless the game hides it.
        for (bool hideSuspend : {false, true}) {
            ShareVale::sharedInstance().setIsHideSuspend(hideSuspend);
            b->setHidden(false);
            m_pDispatcher->tap(onButton());
            ASSERT_TRUE(b->keyWindow());
            const std::shared_ptr<oskit::Window> window = b->keyWindow();
            back();
            EXPECT_EQ(b->isHidden(), hideSuspend);
            EXPECT_EQ(failures, 1);
            ASSERT_TRUE(m_kMain.loop().advance(1s));
            EXPECT_TRUE(window->isHidden());
            EXPECT_EQ(window->rootViewController(), nullptr);
        }
        ShareVale::sharedInstance().setIsHideSuspend(false);
        // The callbacks hold the button weakly: once it is gone they do nothing.
        b.reset();
        QDLHelperBtn::distroyShared();
        logout();
        back();
        EXPECT_EQ(failures, 1);
    });
}

// A toast with no view of its own (a claimed gift's) and the game-over notice go on the
// frontmost window: the centre's while it is open, the game's again once it has gone.
TEST_F(HelperBtnTest, OverlaysGoInFrontOfTheOpenCentre) {
    std::function<void()> back;
    m_kMain.run([&] {
        QDLHelperBtn::setUserCentreFactory([&](std::function<void()>, std::function<void()> b) {
            back = std::move(b);
            return std::make_shared<oskit::ViewController>();
        });
        m_pDispatcher->tap(onButton());
        ASSERT_TRUE(back);
        // The window holds what it shows; the test watches.
        std::weak_ptr<oskit::Window> centre = QDLHelperBtn::shared()->keyWindow();
        ASSERT_FALSE(centre.expired());
        EXPECT_EQ(QDLWindowManager::topWindow(), centre.lock());
        QDLMessage::showMessage(std::string("领取成功"));
        ASSERT_FALSE(centre.lock()->subviews().empty());
        EXPECT_EQ(oskit::Window::windowOf(*centre.lock()->subviews().back()), centre.lock().get());
        TCGameOverView::showIn(*QDLWindowManager::topWindow());
        EXPECT_NE(dynamic_cast<TCGameOverView*>(centre.lock()->subviews().back().get()), nullptr);
        for (const auto& v : m_pGame->subviews()) EXPECT_EQ(dynamic_cast<TCGameOverView*>(v.get()), nullptr);
        // Leaving: the game's window takes the overlays again at once.
        back();
        EXPECT_EQ(QDLWindowManager::topWindow(), m_pGame);
        EXPECT_TRUE(m_pGame->isKeyWindow());
    });
}

TEST_F(HelperBtnTest, TheTimerReportsEvery120SecondsUntilTheLimit) {
    omsa_test::LogCapture log;
    m_kMain.run([] { QDLHelperBtn::shared()->startTimer(); });
    EXPECT_TRUE(log.contains("开启定时器"));
    EXPECT_EQ(sent("login/setTime"), 0u);
    advance(119s);
    EXPECT_EQ(sent("login/setTime"), 0u);
    m_kMock.queue("login/setTime", PlatformMock::coded({{"z", 1}}));
    advance(1s);
    EXPECT_EQ(sent("login/setTime"), 1u);
    EXPECT_EQ(lastFields(), json({{"n", "u1"}, {"g", "202"}}));
    EXPECT_EQ(notices(), 0u);
    m_kMock.queue("login/setTime", PlatformMock::coded({{"z", -2}, {"b", "今日已满"}}));
    advance(120s);
    EXPECT_EQ(sent("login/setTime"), 2u);
    EXPECT_EQ(notices(), 1u);
    advance(360s);
    EXPECT_EQ(sent("login/setTime"), 2u);
    // The notice covers the game and the button: every touch stays on it.
    m_kMain.run([this] {
        std::shared_ptr<QDLHelperBtn> b = QDLHelperBtn::shared();
        const oskit::View& notice = *m_pGame->subviews().back();
        for (oskit::Point p : {onButton(), oskit::Point{10, 800}}) {
            const oskit::View* hit = m_pDispatcher->viewAt(p);
            ASSERT_NE(hit, nullptr);
            EXPECT_TRUE(hit->isDescendantOf(notice));
        }
        m_pDispatcher->tap({10, 800});
        EXPECT_EQ(m_nGameTouches, 0);
        const auto& n = dynamic_cast<const TCGameOverView&>(notice);
        EXPECT_EQ(n.frame(), (oskit::Rect{0, 0, 390, 844}));
        EXPECT_EQ(n.box().frame(), (oskit::Rect{45, 272, 300, 300}));
        EXPECT_EQ(n.title().text(), "防沉迷提示");
        EXPECT_EQ(n.title().center().x, 150);
        EXPECT_EQ(n.title().frame().y, 15);
        EXPECT_EQ(n.message().frame(), (oskit::Rect{25, 100, 250, 100}));
    });
}

TEST_F(HelperBtnTest, OnlyOneTimerAndNoLateNotice) {
    // A second start replaces the first: one report per interval.
    m_kMain.run([] {
        QDLHelperBtn::shared()->startTimer();
        QDLHelperBtn::shared()->startTimer();
    });
    advance(120s);
    EXPECT_EQ(sent("login/setTime"), 1u);
    // A limit that arrives after the logout shows nothing: its reply waits on the main
    // loop behind the logout.
    m_kMock.queue("login/setTime", PlatformMock::coded({{"z", -2}, {"b", "今日已满"}}));
    m_kMain.run([this] {
        ASSERT_TRUE(m_kMain.loop().advance(120s));
        ASSERT_TRUE(SDKHttp::shared().waitForIdle(omsa_test::kGiveUp));
        TCmsSDK::LoginOut();
    });
    EXPECT_EQ(sent("login/setTime"), 2u);
    EXPECT_EQ(notices(), 0u);
}

TEST_F(HelperBtnTest, LoginOutHidesTheButtonStopsTheTimerAndLogsOut) {
    m_kMock.queue("login/logout", PlatformMock::coded({{"z", 1}}));
    m_kMain.run([] {
        std::shared_ptr<QDLHelperBtn> b = QDLHelperBtn::shared();
        b->startTimer();
        TCmsSDK::LoginOut();
        EXPECT_TRUE(b->isHidden());
        EXPECT_EQ(b->timer(), nullptr);
        EXPECT_EQ(ShareVale::sharedInstance().loginStyle(), 2u);
    });
    EXPECT_EQ(sent("login/logout"), 1u);
    advance(240s);
    EXPECT_EQ(sent("login/setTime"), 0u);
    EXPECT_EQ(m_kMain.run([] { return ShareVale::sharedInstance().userName(); }), "");
}

}  // namespace OMSA_UNITY_ID
