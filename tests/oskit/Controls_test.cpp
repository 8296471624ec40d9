// Images, image views, buttons and pan gestures, and how a platform touch finds its way
// through the view tree: the root's own touches to the root handler (the game), an
// overlay's to the overlay.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "oskit/Button.h"
#include "oskit/GestureRecognizer.h"
#include "oskit/Image.h"
#include "oskit/ImageView.h"
#include "oskit/TouchDispatcher.h"
#include "oskit/View.h"
#include "support/SolidPng.h"

namespace OMSA_UNITY_ID {

using namespace oskit;

// A directory of its own for each instance, removed with its contents by the destructor, so files
// must be used while the object lives.
class TempDir {
public:
    TempDir() {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/oskit-controls-XXXXXX";
        m_sPath = mkdtemp(pattern);
    }
    ~TempDir() { std::filesystem::remove_all(m_sPath); }
    std::string file(const std::string& name) const { return m_sPath + "/" + name; }

private:
    std::string m_sPath;
};

// A failed ASSERT returns from this helper alone; the calling test goes on and meets the missing
// file at its own checks.
void writePng(const std::string& path, int width, int height, uint8_t red) {
    ASSERT_TRUE(omsa_test::writeSolidPng(path, width, height, {red, 0, 0, 255}));
}

// One finger's events through the dispatcher.
struct Finger {
    TouchDispatcher& dispatcher;
    // The same Touch object serves from down to up, so the dispatcher sees one finger throughout.
    // down() must come first, because the other calls dereference it.
    std::shared_ptr<Touch> touch;
    void down(Point p) {
        touch = std::make_shared<Touch>(p.x, p.y);
        dispatcher.dispatch(TouchPhase::Began, {touch}, TouchEvent{{touch}});
    }
    void move(Point p, TouchPhase phase = TouchPhase::Moved) {
        touch->moveTo(p.x, p.y, phase);
        dispatcher.dispatch(phase, {touch}, TouchEvent{{touch}});
    }
    void up(Point p) { move(p, TouchPhase::Ended); }
    void cancel() { move({touch->x(), touch->y()}, TouchPhase::Cancelled); }
};

TEST(Image, ReadsAPngWithItsSizeInPointsAndGivesNullForMissingOrBrokenFiles) {
    TempDir dir;
    writePng(dir.file("red.png"), 3, 2, 200);
    auto image = Image::withContentsOfFile(dir.file("red.png"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (Size{3, 2}));
    // Four bytes a pixel, 3 * 2 * 4 = 24; index 0 is the first pixel's red and index 3 its alpha.
    ASSERT_EQ(image->rgba().size(), 3u * 2u * 4u);
    EXPECT_EQ(image->rgba()[0], 200);
    EXPECT_EQ(image->rgba()[3], 255);

    std::ofstream(dir.file("broken.png")) << "not a png";
    EXPECT_FALSE(Image::withContentsOfFile(dir.file("missing.png")));
    EXPECT_FALSE(Image::withContentsOfFile(dir.file("broken.png")));

    // An image view takes its image's size and, as UIKit's, no touches until asked to.
    ImageView view(image);
    EXPECT_EQ(view.frame(), (Rect{0, 0, 3, 2}));
    EXPECT_FALSE(view.isUserInteractionEnabled());
    EXPECT_EQ(ImageView(nullptr).frame(), Rect{});
}

TEST(Button, ShowsTheSelectedStatesPictureOnlyWhileSelectedAndWhenItHasOne) {
    // The pixel buffers match the sizes at four bytes a pixel: 4 for 1x1 and 16 for 2x2. The
    // checks compare pointers, so the contents don't matter.
    auto normal = std::make_shared<const Image>(1, 1, std::vector<uint8_t>(4));
    auto selected = std::make_shared<const Image>(2, 2, std::vector<uint8_t>(16));
    Button button;
    button.setBackgroundImage(normal, ControlState::Normal);
    button.setImage(normal, ControlState::Normal);
    EXPECT_EQ(button.currentBackgroundImage(), normal);
    button.setSelected(true);
    EXPECT_EQ(button.currentBackgroundImage(), normal);  // no selected picture: the normal one
    EXPECT_EQ(button.currentImage(), normal);
    button.setBackgroundImage(selected, ControlState::Selected);
    EXPECT_EQ(button.currentBackgroundImage(), selected);
    button.setSelected(false);
    EXPECT_EQ(button.currentBackgroundImage(), normal);
    // Asking for a state by name returns what was stored for it, even while the button is not
    // selected.
    EXPECT_EQ(button.backgroundImage(ControlState::Selected), selected);
}

// A root with a button at (100, 100, 40, 40) inside a panel, and a record of what the
// game and the button receive.
class Routing : public ::testing::Test {
protected:
    // The handler stands in for the game and only records. It captures this and uses game, which
    // is declared after the dispatcher, so nothing may be dispatched before the fixture is fully
    // constructed.
    Routing() : dispatcher(root, [this](TouchPhase phase, const TouchSet& touches, const TouchEvent& event) {
        game.push_back({phase, touches.size(), event.allTouches.size()});
    }) {
        root.addSubview(panel);
        panel->addSubview(button);
        button->addTouchUpInsideAction([this](Button&) { ++taps; });
    }
    // Counts instead of the touches themselves: touches is how many changed in this event, all is
    // how many the event lists as being on the screen. The defaulted comparison lets a whole
    // record be checked at once.
    struct GameEvent {
        TouchPhase phase;
        size_t touches;
        size_t all;
        bool operator==(const GameEvent&) const = default;
    };
    // The root must stay declared before the dispatcher, which is constructed from it.
    View root{Rect{0, 0, 400, 300}};
    std::shared_ptr<View> panel = std::make_shared<View>(Rect{50, 50, 200, 200});
    // Frames are relative to the parent: 50 + 50 puts the button at 100 to 140 on both axes of the
    // root, while the panel covers 50 to 250.
    std::shared_ptr<Button> button = std::make_shared<Button>(Rect{50, 50, 40, 40});
    TouchDispatcher dispatcher;
    std::vector<GameEvent> game;
    int taps = 0;
};

TEST_F(Routing, ATapReachesTheControlUnderItAndEverythingElseReachesTheGame) {
    // gameEvents counts dispatches that reach the root handler: Began and Ended make 2, and a move
    // between them makes 3. The panel has no action, yet a touch on it is kept from the game.
    struct Case {
        const char* what;
        Point down, up;
        int taps;
        size_t gameEvents;
    };
    const Case cases[] = {
        {"tap on the button", {110, 110}, {112, 111}, 1, 0},
        {"lifted outside the button", {110, 110}, {160, 110}, 0, 0},
        {"tap on the panel around it", {60, 60}, {60, 60}, 0, 0},
        {"tap on the root", {10, 10}, {10, 10}, 0, 2},
        {"tap off the root's edge: the screen is the root's", {400, 10}, {400, 10}, 0, 2},
        {"slid from the root onto the button", {10, 10}, {110, 110}, 0, 3},
    };
    for (const Case& c : cases) {
        taps = 0;
        game.clear();
        Finger f{dispatcher, nullptr};
        f.down(c.down);
        // The move is sent only when the two points differ, which is why a tap in place counts 2
        // game events and the slide 3.
        if (c.down != c.up) f.move(c.up);
        f.up(c.up);
        EXPECT_EQ(taps, c.taps) << c.what;
        EXPECT_EQ(game.size(), c.gameEvents) << c.what;
    }
    // A cancelled touch is no tap; tap() is a whole tap.
    taps = 0;
    Finger f{dispatcher, nullptr};
    f.down({110, 110});
    f.cancel();
    EXPECT_EQ(taps, 0);
    dispatcher.tap({110, 110});
    EXPECT_EQ(taps, 1);
    button->setHidden(true);
    dispatcher.tap({110, 110});
    EXPECT_EQ(taps, 1);
}

TEST_F(Routing, TheGameSeesOnlyItsOwnFingersWhileAnotherIsOnAControl) {
    auto onButton = std::make_shared<Touch>(110, 110);
    auto onGame = std::make_shared<Touch>(10, 10);
    dispatcher.dispatch(TouchPhase::Began, {onButton}, TouchEvent{{onButton}});
    // The event lists both fingers, though just one of them went down now; the game must still be
    // told of one.
    dispatcher.dispatch(TouchPhase::Began, {onGame}, TouchEvent{{onGame, onButton}});
    onButton->moveTo(111, 111, TouchPhase::Moved);
    onGame->moveTo(11, 11, TouchPhase::Moved);
    dispatcher.dispatch(TouchPhase::Moved, {onButton, onGame}, TouchEvent{{onButton, onGame}});
    // Only the phase changes, so the finger lifts at (111, 111), inside the button, and counts as
    // a tap.
    onButton->setPhase(TouchPhase::Ended);
    onGame->setPhase(TouchPhase::Ended);
    dispatcher.dispatch(TouchPhase::Ended, {onButton, onGame}, TouchEvent{{onButton, onGame}});
    // Both numbers are 1 in each event: the button's finger is taken out of the changed touches
    // and also out of the event's full list, even when one dispatch carries both.
    const std::vector<GameEvent> want = {
        {TouchPhase::Began, 1, 1}, {TouchPhase::Moved, 1, 1}, {TouchPhase::Ended, 1, 1}};
    EXPECT_EQ(game, want);
    EXPECT_EQ(taps, 1);
}

TEST_F(Routing, ADragBecomesAPanThatCancelsTheTapWhileAShortWobbleStaysATap) {
    std::vector<std::pair<GestureRecognizer::State, Point>> seen;
    button->addGestureRecognizer(std::make_shared<PanGestureRecognizer>([&](GestureRecognizer& g) {
        // Positions are recorded in the panel's coordinates, which are the root's less (50, 50).
        seen.emplace_back(g.state(), g.locationInView(panel.get()));
    }));
    using S = GestureRecognizer::State;

    Finger f{dispatcher, nullptr};
    f.down({110, 110});
    f.move({115, 110});  // under the pan's minimum distance
    f.up({115, 110});
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(taps, 1);

    // A new down makes a new Touch, so the earlier tap leaves nothing behind. The first move
    // covers 15 points, enough for the pan to begin.
    f.down({110, 110});
    f.move({125, 110});
    f.move({300, 20});
    f.up({300, 20});
    // (125, 110) becomes (75, 60) and (300, 20) becomes (250, -30): a point outside the panel is
    // not clamped. The lift repeats the last position, so Ended equals Changed.
    const std::vector<std::pair<S, Point>> want = {
        {S::Began, {75, 60}}, {S::Changed, {250, -30}}, {S::Ended, {250, -30}}};
    EXPECT_EQ(seen, want);
    EXPECT_EQ(taps, 1);  // the drag took the touch from the button
    EXPECT_FALSE(button->isHighlighted());
    // The finger ended over the bare root, but a touch stays with the view it went down on, so the
    // game hears nothing.
    EXPECT_TRUE(game.empty());

    seen.clear();
    f.down({110, 110});
    f.move({140, 110});
    f.cancel();
    EXPECT_EQ(seen.back().first, S::Cancelled);
    // Cancelled is reported to the action and then the recognizer returns to Possible, ready for
    // the next touch.
    EXPECT_EQ(button->gestureRecognizers().front()->state(), S::Possible);
}

TEST_F(Routing, ATapRecognizerFiresOnceForATouchThatLiftsWhereItWentDown) {
    // On an image view, as a tappable picture is made: it takes touches once switched on.
    auto picture = std::make_shared<ImageView>(nullptr);
    // This overlaps the panel, which reaches 250, but the picture is added to the root later and
    // so lies on top and gets the touch.
    picture->setFrame({150, 150, 40, 40});
    picture->setUserInteractionEnabled(true);
    root.addSubview(picture);
    int fired = 0;
    picture->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([&](GestureRecognizer& g) {
        EXPECT_EQ(g.state(), GestureRecognizer::State::Ended);
        ++fired;
    }));
    struct Case {
        const char* what;
        std::vector<Point> path;  // down, the moves, then up where it ends
        bool cancel;
        int fired;
    };
    // The wobble is 5 points on each axis and still a tap. The slide reaches x = 185, inside the
    // picture's 150 to 190, so it is the distance of 25 and not leaving the view that spoils it;
    // coming back does not restore the tap.
    const Case cases[] = {
        {"a tap", {{160, 160}}, false, 1},
        {"a small wobble", {{160, 160}, {165, 165}}, false, 1},
        {"a slide away and back", {{160, 160}, {185, 160}, {160, 160}}, false, 0},
        {"cancelled", {{160, 160}}, true, 0},
        {"beside it", {{100, 20}}, false, 0},
    };
    for (const Case& c : cases) {
        fired = 0;
        Finger f{dispatcher, nullptr};
        f.down(c.path.front());
        for (size_t i = 1; i < c.path.size(); ++i) f.move(c.path[i]);
        if (c.cancel) {
            f.cancel();
        } else {
            f.up(c.path.back());
        }
        EXPECT_EQ(fired, c.fired) << c.what;
        // Checked after failures too: a recognizer left in another state would spoil the cases
        // that follow, since they share it.
        EXPECT_EQ(picture->gestureRecognizers().front()->state(), GestureRecognizer::State::Possible) << c.what;
    }
}

// Both callbacks run inside the call, so they can capture locals by reference, and the view
// already holds its new centre when animate returns.
TEST(View, AnAnimationTakesEffectAndCompletesBeforeAnimateReturns) {
    View v(Rect{0, 0, 10, 10});
    std::vector<std::string> order;
    View::animate(0.25, [&] { v.setCenter({50, 60}); order.push_back("animations"); },
                  [&](bool finished) { order.push_back(finished ? "finished" : "stopped"); });
    order.push_back("returned");
    EXPECT_EQ(v.center(), (Point{50, 60}));
    EXPECT_EQ(order, (std::vector<std::string>{"animations", "finished", "returned"}));
}

}  // namespace OMSA_UNITY_ID
