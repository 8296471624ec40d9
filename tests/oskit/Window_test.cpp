/*
 * Checks how overlapping windows are ordered and which of them receives a tap, and how a button
 * picks its title and colour for its state. The window tests compare the shared window list, which
 * runs from back to front, after showing, hiding and releasing windows. The touch tests send taps
 * through a dispatcher and read one log, written by both the game's touch handler and the button's
 * action.
 */
#include "oskit/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oskit/Button.h"
#include "oskit/TouchDispatcher.h"
#include "oskit/ViewController.h"

namespace oskit {
namespace OMSA_UNITY_ID {

TEST(Window, ListOrdersByLevelThenByWhenShownAndForgetsGoneWindows) {
    auto game = Window::create({0, 0, 320, 480});
    auto alert = Window::create({0, 0, 320, 480});
    alert->setWindowLevel(Window::kLevelAlert);
    auto floating = Window::create({0, 0, 60, 60});
    EXPECT_TRUE(game->isHidden()) << "a new window waits to be shown";
    game->makeKeyAndVisible();
    alert->setHidden(false);
    floating->setHidden(false);
    // The floating window was shown after the alert yet is listed before it, because level
    // outranks the order of showing.
    EXPECT_EQ(Window::windows(), (std::vector<std::shared_ptr<Window>>{game, floating, alert}));
    EXPECT_TRUE(game->isKeyWindow());
    // Shown again, the game's window comes in front of its level.
    game->setHidden(true);
    game->setHidden(false);
    EXPECT_EQ(Window::windows(), (std::vector<std::shared_ptr<Window>>{floating, game, alert}));
    // The test holds the only lasting references, so this reset destroys the window; the list must
    // not keep it alive.
    alert.reset();
    floating.reset();
    EXPECT_EQ(Window::windows(), (std::vector<std::shared_ptr<Window>>{game}));
    game.reset();
    EXPECT_EQ(Window::keyWindow(), nullptr);
}

// The game's window holds the root (the GL view); a smaller window with a button floats
// above it.
struct TwoWindows : ::testing::Test {
    std::shared_ptr<View> root = std::make_shared<View>(Rect{0, 0, 320, 480});
    std::shared_ptr<Window> game = Window::create({0, 0, 320, 480});
    std::shared_ptr<Window> floating = Window::create({100, 200, 60, 60});
    std::shared_ptr<Button> button = std::make_shared<Button>(Rect{10, 10, 40, 40});
    std::vector<std::string> seen;
    // Declared after root and seen, since it binds to the first and its handler writes to the
    // second. Logging only Began keeps a tap's later phases out of the log.
    TouchDispatcher dispatcher{*root, [this](TouchPhase phase, const TouchSet&, const TouchEvent&) {
                                   if (phase == TouchPhase::Began) seen.push_back("game");
                               }};

    void SetUp() override {
        game->addSubview(root);
        game->makeKeyAndVisible();
        floating->addSubview(button);
        floating->setHidden(false);
        button->addTouchUpInsideAction([this](Button&) { seen.push_back("button"); });
    }
};

TEST_F(TwoWindows, TheFrontWindowTakesWhatItsHitTestTakesAndTheGameTheRest) {
    const struct Case {
        // Screen point 130,230 less the window's origin 100,200 is 30,30, inside the button's 10
        // to 50 span; 105,205 becomes 5,5, which misses the button but not the window.
        Point at;
        bool floatingHidden;
        const char* expected;
    } cases[] = {
        {{130, 230}, false, "button"},  // on the button, in screen points
        {{105, 205}, false, ""},        // the floating window's own ground takes it
        {{20, 20}, false, "game"},      // outside the floating window
        {{130, 230}, true, "game"},     // a hidden window takes nothing
    };
    for (const Case& c : cases) {
        seen.clear();
        floating->setHidden(c.floatingHidden);
        dispatcher.tap(c.at);
        const std::string got = seen.empty() ? "" : seen.front();
        EXPECT_EQ(got, c.expected) << c.at.x << "," << c.at.y;
    }
}

TEST_F(TwoWindows, AWindowBehindTheGameWindowNeverTakesTouches) {
    floating->setHidden(true);
    floating->setWindowLevel(-1);
    floating->setHidden(false);
    dispatcher.tap({130, 230});
    EXPECT_EQ(seen, (std::vector<std::string>{"game"}));
}

TEST_F(TwoWindows, ADisabledButtonTakesTheTouchAndDoesNothing) {
    // An empty log proves two things: the action did not run, and the touch did not fall through
    // to the game.
    button->setEnabled(false);
    dispatcher.tap({130, 230});
    EXPECT_TRUE(seen.empty());
}

TEST(Button, StateValuesFallBackToNormal) {
    Button b;
    b.setTitle("Pay", ControlState::Normal);
    b.setTitle("Paid", ControlState::Selected);
    b.setTitleColor({1, 0, 0, 1}, ControlState::Disabled);
    // The last row has a colour for Disabled but no title, so the title falls back to Normal's
    // "Pay", not to Selected's "Paid".
    const struct Case {
        bool selected;
        bool enabled;
        const char* title;
        Color color;
    } cases[] = {
        {false, true, "Pay", {1, 1, 1, 1}},
        {true, true, "Paid", {1, 1, 1, 1}},
        {true, false, "Pay", {1, 0, 0, 1}},  // disabled wins over selected
    };
    for (const Case& c : cases) {
        b.setSelected(c.selected);
        b.setEnabled(c.enabled);
        EXPECT_EQ(b.currentTitle(), c.title);
        EXPECT_EQ(b.currentTitleColor(), c.color);
    }
}

}  // namespace OMSA_UNITY_ID
}  // namespace oskit
