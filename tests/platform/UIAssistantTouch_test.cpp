// The floating assistant button over a plain view standing for the GL view: its layout
// from its pictures, the panel opening beside it, dragging and snapping to a side, the
// empty area letting touches through to the game, and showing and hiding it through
// the bridge.
#include "platform/UIAssistantTouch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "HostFixture.h"
#include "oskit/AlertView.h"
#include "oskit/Button.h"
#include "oskit/TouchDispatcher.h"
#include "platform/CToObjectC.h"
#include "platform/UIAssistantTouchMainButton.h"
#include "platform/brennConfig.h"
#include "support/LogCapture.h"
#include "support/SolidPng.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

using oskit::Point;
using oskit::Rect;

void writePng(const std::string& path, int width, int height) {
    ASSERT_TRUE(omsa_test::writeSolidPng(path, width, height));
}

// The host's screen is 1024 x 768 points. The pictures: a 60 x 60 button, a 200 x 80
// panel and 40 x 40 panel buttons.
class AssistantTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        m_sOldResources = oskit::Bundle::main().resourcePath();
        oskit::Bundle::main().setResourcePath(m_kResources.path());
        const std::filesystem::path dir = std::filesystem::path(m_kResources.path()) / "libbrennRuntime.bundle";
        std::filesystem::create_directories(dir);
        for (const char* name : {"small_view.png", "left.png", "right.png"}) writePng((dir / name).string(), 60, 60);
        writePng((dir / "background.png").string(), 200, 80);
        for (const char* name : {"back.png", "plush.png", "cancel.png"}) writePng((dir / name).string(), 40, 40);
        m_pAssistant = UIAssistantTouch::initWithParentView(m_kRoot);
    }
    void TearDown() override {
        oskit::Bundle::main().setResourcePath(m_sOldResources);
        HostTest::TearDown();
    }

    UIAssistantTouchMainButton& button() { return *m_pAssistant->m_pMainButton; }
    oskit::View& panel() { return *m_pAssistant->m_pPanelView; }
    bool isOpen() { return !panel().isHidden(); }

    // One finger going down at from, moving to to and lifted there.
    void drag(Point from, Point to) {
        auto touch = std::make_shared<oskit::Touch>(from.x, from.y);
        const oskit::TouchEvent event{{touch}};
        m_kTouches.dispatch(oskit::TouchPhase::Began, {touch}, event);
        touch->moveTo(to.x, to.y, oskit::TouchPhase::Moved);
        m_kTouches.dispatch(oskit::TouchPhase::Moved, {touch}, event);
        touch->setPhase(oskit::TouchPhase::Ended);
        m_kTouches.dispatch(oskit::TouchPhase::Ended, {touch}, event);
    }

    omsa_test::TempDir m_kResources;
    std::string m_sOldResources;
    oskit::View m_kRoot{Rect{0, 0, 1024, 768}};
    std::vector<oskit::TouchPhase> m_vGame;  // what reached the game
    oskit::TouchDispatcher m_kTouches{m_kRoot, [this](oskit::TouchPhase phase, const oskit::TouchSet&,
                                                      const oskit::TouchEvent&) { m_vGame.push_back(phase); }};
    std::shared_ptr<UIAssistantTouch> m_pAssistant;
};

TEST_F(AssistantTest, CoversTheScreenWithTheButtonAtTheLeftAndThePanelsButtonsSpreadEvenly) {
    EXPECT_EQ(m_pAssistant->superview(), &m_kRoot);
    EXPECT_EQ(m_pAssistant->frame(), (Rect{0, 0, 1024, 768}));
    EXPECT_EQ(button().frame(), (Rect{0, 70, 60, 60}));
    EXPECT_FALSE(button().isSelected());
    EXPECT_EQ(button().backgroundImage(oskit::ControlState::Normal), m_pAssistant->m_pImageMainButtonNormal);
    EXPECT_EQ(button().backgroundImage(oskit::ControlState::Selected), m_pAssistant->m_pImageMainButtonLeft);
    EXPECT_FALSE(isOpen());
    EXPECT_TRUE(panel().isUserInteractionEnabled());
    EXPECT_EQ(panel().bounds(), (Rect{0, 0, 200, 80}));
    // A margin of 20 on either side, three cells of 160 / 3.
    ASSERT_EQ(panel().subviews().size(), 3u);
    const double cell = 160.0 / 3;
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(panel().subviews()[i]->center().x, 20 + cell * (i + 0.5)) << i;
        EXPECT_EQ(panel().subviews()[i]->frame().height, 40);
        EXPECT_EQ(panel().subviews()[i]->center().y, 40);
    }
    // After an orientation change it covers the host's new resolution.
    m_host->m_pResolution->set({768, 1024});
    m_pAssistant->onSetScreenOrientation();
    EXPECT_EQ(m_pAssistant->frame(), (Rect{0, 0, 768, 1024}));
}

// Without its pictures the button has no size: the first time it is shown, the log names
// each picture missing by the path looked for; hidden, or with its pictures, nothing.
TEST_F(AssistantTest, MissingPicturesLeaveAButtonAndPanelOfNoSizeAndAreSaidWithTheirPaths) {
    const std::filesystem::path dir = std::filesystem::path(m_kResources.path()) / "libbrennRuntime.bundle";
    omsa_test::LogCapture log;
    m_pAssistant->setHidden(true);
    m_pAssistant->setHidden(false);
    std::filesystem::remove(dir / "left.png");
    auto some = UIAssistantTouch::initWithParentView(m_kRoot);
    std::filesystem::remove_all(dir);
    auto bare = UIAssistantTouch::initWithParentView(m_kRoot);
    EXPECT_FALSE(bare->m_pImageMainButtonNormal);
    EXPECT_EQ(bare->m_pMainButton->frame(), (Rect{0, 100, 0, 0}));
    EXPECT_EQ(bare->m_pPanelView->bounds(), Rect{});
    bare->buttonClick();  // opens a panel that has no size
    EXPECT_FALSE(bare->m_pPanelView->isHidden());
    bare->setHidden(true);
    EXPECT_EQ(log.count("UIAssistantTouch:"), 0u) << log.text();

    const std::string said = "UIAssistantTouch: the assistant button's picture ";
    some->setHidden(false);
    EXPECT_EQ(log.count(said), 1u) << log.text();
    EXPECT_TRUE(log.contains(said + (dir / "left.png").string() + " is missing")) << log.text();
    log.clear();
    bare->setHidden(false);
    bare->setHidden(true);
    bare->setHidden(false);
    EXPECT_EQ(log.count(said), 7u) << log.text();
    for (const char* name :
         {"small_view.png", "left.png", "right.png", "background.png", "back.png", "plush.png", "cancel.png"}) {
        EXPECT_TRUE(log.contains(said + (dir / name).string() + " is missing")) << name << "\n" << log.text();
    }
}

TEST_F(AssistantTest, ATapOpensThePanelOnTheSideWithRoomAndASecondTapClosesIt) {
    // The panel's centre: 30 + 100 + 0.02 x 60 beside the button's centre.
    const double distance = 30 + 100 + 1.2;
    struct Case {
        const char* where;
        double buttonX;
        double panelX;
    };
    const Case cases[] = {
        {"left edge", 30, 30 + distance},
        {"just left of the middle", 511, 511 + distance},
        {"the middle counts as the right", 512, 512 - distance},
        {"right edge", 994, 994 - distance},
    };
    for (const Case& c : cases) {
        button().setCenter({c.buttonX, 300});
        m_kTouches.tap({c.buttonX, 300});
        EXPECT_TRUE(isOpen()) << c.where;
        EXPECT_TRUE(button().isSelected()) << c.where;
        EXPECT_DOUBLE_EQ(panel().center().x, c.panelX) << c.where;
        EXPECT_EQ(panel().center().y, 300) << c.where;
        m_kTouches.tap({c.buttonX, 300});
        EXPECT_FALSE(isOpen()) << c.where;
        EXPECT_FALSE(button().isSelected()) << c.where;
    }
    EXPECT_TRUE(m_vGame.empty());
}

TEST_F(AssistantTest, ATapOnTheEmptyAreaClosesThePanelAndStillReachesTheGame) {
    m_kTouches.tap({30, 100});
    ASSERT_TRUE(isOpen());
    m_kTouches.tap({600, 600});
    EXPECT_FALSE(isOpen());
    EXPECT_FALSE(button().isSelected());
    EXPECT_EQ(m_vGame, (std::vector<oskit::TouchPhase>{oskit::TouchPhase::Began, oskit::TouchPhase::Ended}));
    // The next tap on the button opens it again at once.
    m_kTouches.tap({30, 100});
    EXPECT_TRUE(isOpen());
}

TEST_F(AssistantTest, ADragMovesTheButtonInsideTheScreenAndReleasedItSnapsToTheNearerSide) {
    struct Case {
        const char* what;
        Point release;
        Point settled;
        bool rightPicture;
    };
    const Case cases[] = {
        {"left of the middle", {511, 300}, {30, 300}, false},
        {"exactly the middle goes right", {512, 300}, {994, 300}, true},
        {"past the top is held inside", {700, 5}, {994, 30}, true},
        {"past the bottom left corner", {-50, 900}, {30, 738}, false},
    };
    for (const Case& c : cases) {
        m_pAssistant->resetPosition();
        m_kTouches.tap({30, 100});  // opened: a drag closes it
        ASSERT_TRUE(isOpen());
        drag({30, 100}, c.release);
        EXPECT_EQ(button().center(), c.settled) << c.what;
        EXPECT_FALSE(isOpen()) << c.what;
        EXPECT_FALSE(button().isSelected()) << c.what;
        EXPECT_EQ(button().backgroundImage(oskit::ControlState::Selected),
                  c.rightPicture ? m_pAssistant->m_pImageMainButtonRight : m_pAssistant->m_pImageMainButtonLeft)
            << c.what;
    }
    EXPECT_TRUE(m_vGame.empty());
    // The host's reset closes the panel and puts the button back.
    m_kTouches.tap({30, 738});
    ASSERT_TRUE(isOpen());
    m_pAssistant->resetPosition();
    EXPECT_EQ(button().center(), (Point{30, 100}));
    EXPECT_FALSE(isOpen());
    EXPECT_FALSE(button().isSelected());
}

TEST_F(AssistantTest, TheVersionButtonShowsTheApplicationVersion) {
    oskit::AlertView::clearShownMessages();
    m_kTouches.tap({30, 100});
    oskit::View& version = *panel().subviews()[2];
    m_kTouches.tap(version.convertToRoot({20, 20}));
    ASSERT_NE(m_pAssistant->versionAlert(), nullptr);
    EXPECT_EQ(m_pAssistant->versionAlert()->title(), "版本号");
    EXPECT_EQ(m_pAssistant->versionAlert()->message(), brennConfig::GetInstance()->m_sAppVersion);
    EXPECT_EQ(m_pAssistant->versionAlert()->buttonTitle(), "OK");
    EXPECT_TRUE(m_pAssistant->versionAlert()->isVisible());
    EXPECT_TRUE(isOpen());  // the panel's buttons leave it open
}

TEST_F(AssistantTest, TheBridgeShowsAndHidesTheHostsAssistantOnTheMainThread) {
    m_host->m_pAssistantTouch = m_pAssistant;
    m_pAssistant->setHidden(true);  // as config.ini leaves it when it does not enable it
    CToObjectCShowAssistantTouch(true);
    EXPECT_TRUE(m_pAssistant->isHidden());  // not before the main thread runs it
    bool shown = false;
    m_main->post([&] {
        shown = !m_pAssistant->isHidden();
        m_kTouches.tap({30, 100});  // opens the panel
    });
    CToObjectCShowAssistantTouch(false);
    drainMain();
    EXPECT_TRUE(shown);

    // Hidden with the panel open: neither the button nor the panel takes touches, and
    // they all reach the game.
    ASSERT_TRUE(isOpen());
    EXPECT_TRUE(m_pAssistant->isHidden());
    EXPECT_EQ(m_kRoot.hitTest(panel().convertToRoot({100, 40})), &m_kRoot);
    EXPECT_EQ(m_kRoot.hitTest({30, 100}), &m_kRoot);
    m_vGame.clear();
    m_kTouches.tap({30, 100});
    EXPECT_EQ(m_vGame.size(), 2u);

    // The host's reset after a script stop closes the panel and puts the button back.
    m_pAssistant->setHidden(false);
    button().setCenter({994, 500});
    m_host->reset();
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(button().center(), (Point{30, 100}));
}

}  // namespace OMSA_UNITY_ID
