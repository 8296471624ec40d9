/*
 * Drives a small screen by name, as a finger would, and checks what is tapped, what is refused and
 * why, what a dump shows and which views the layout checks report. The fixture puts a clear form
 * window over the game's window; its buttons write their identifiers to a shared list of taps, so
 * a test can compare the driver's answer with what the views received. Finding, describing and
 * tapping work on the windows as they stand at that moment, so tests move, cover or hide views
 * between calls and ask again. Later tests put navigation, tab bar and alert controllers into the
 * form window.
 */
#include "oskit/ScreenDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "oskit/AlertController.h"
#include "oskit/Button.h"
#include "oskit/Device.h"
#include "oskit/Label.h"
#include "oskit/NavigationController.h"
#include "oskit/RunLoop.h"
#include "oskit/TabBarController.h"
#include "oskit/ScrollView.h"
#include "oskit/TableView.h"
#include "oskit/TextField.h"
#include "oskit/VirtualClock.h"
#include "oskit/WebView.h"
#include "oskit/Window.h"

namespace oskit {
namespace OMSA_UNITY_ID {

// A 320x480 screen: the game's window with its root, and a form window above it.
struct Screenful : ::testing::Test {
    // The order of these members matters: the dispatcher is built on root and the driver on the
    // dispatcher, so each has to be constructed before the one that refers to it.
    std::shared_ptr<View> root = std::make_shared<View>(Rect{0, 0, 320, 480});
    std::shared_ptr<Window> game = Window::create({0, 0, 320, 480});
    std::shared_ptr<Window> form = Window::create({0, 0, 320, 480});
    std::vector<std::string> taps;
    // Only the beginning of a touch is logged, so one tap that reaches the game adds one "game"
    // and not one for each phase. A test that expects an exact list thereby also checks that the
    // tap did not fall through to the game.
    TouchDispatcher dispatcher{*root, [this](TouchPhase phase, const TouchSet&, const TouchEvent&) {
                                   if (phase == TouchPhase::Began) taps.push_back("game");
                               }};
    ScreenDriver driver{dispatcher};

    void SetUp() override {
        // The screen size is program-wide and gets set before any layout; it matches the windows,
        // so a view beyond 320 x 480 is off the screen.
        Screen::main().setSize(320, 480);
        game->addSubview(root);
        game->makeKeyAndVisible();
        // The form window is shown without being made the key window. It was created after the
        // game's and lies in front of it.
        form->setHidden(false);
    }
    // Makes a button whose tap logs its identifier. The identifier is copied into the action,
    // which outlives this call. Buttons made with an empty identifier all log an empty string, so
    // a test that uses several of them has to tell them apart by other means.
    std::shared_ptr<Button> button(const std::string& id, const std::string& title, Rect frame,
                                   const std::shared_ptr<View>& parent) {
        auto b = std::make_shared<Button>(frame);
        b->setAccessibilityIdentifier(id);
        b->setTitle(title, ControlState::Normal);
        b->addTouchUpInsideAction([this, id](Button&) { taps.push_back(id); });
        parent->addSubview(b);
        return b;
    }
};

TEST_F(Screenful, TapFindsByIdentifierTagTextOrClass) {
    auto panel = std::make_shared<View>(Rect{0, 100, 320, 200});
    form->addSubview(panel);
    auto pay = button("payBtn", "Pay now", {10, 10, 100, 40}, panel);
    // The tag is what the target "@7" looks for.
    pay->setTag(7);
    auto label = std::make_shared<Label>(Rect{10, 60, 100, 20});
    label->setText("Terms");
    panel->addSubview(label);
    auto close = button("", "", {150, 10, 40, 40}, panel);
    // A second action on the same button: both run, in the order they were added, so one tap logs
    // the empty identifier and then "close".
    close->addTouchUpInsideAction([this](Button&) { taps.push_back("close"); });
    const struct Case {
        const char* target;
        std::vector<std::string> taps;
    } cases[] = {
        // "Terms" is a label, which takes no touch: the panel under it does nothing.
        {"payBtn", {"payBtn"}}, {"@7", {"payBtn"}}, {"Pay now", {"payBtn"}}, {"Button", {"", "close"}}, {"Terms", {}},
    };
    // The class name "Button" is expected to reach the close button, which has neither identifier
    // nor title, although payBtn is a Button as well. The list is cleared for each row, so it
    // holds the taps of that row alone.
    for (const Case& c : cases) {
        taps.clear();
        EXPECT_EQ(driver.tap(c.target), ScreenDriver::Refusal::None) << c.target;
        EXPECT_EQ(taps, c.taps) << c.target;
    }
}

// A name that several views within a finger's reach share is refused, each named, a
// disabled one among them too; one that is covered, hidden or on a hidden window does
// not count.
TEST_F(Screenful, ANameSeveralViewsShareIsRefusedNamingThem) {
    auto panel = std::make_shared<View>(Rect{0, 100, 320, 200});
    form->addSubview(panel);
    auto title = std::make_shared<Label>(Rect{10, 10, 100, 20});
    title->setText("Login");
    panel->addSubview(title);
    auto login = button("loginBtn", "Login", {10, 100, 100, 40}, panel);
    // A disabled button still counts as a bearer of the name, so "Login" stays ambiguous instead
    // of quietly going to the label.
    login->setEnabled(false);
    auto covered = button("", "Back", {200, 10, 60, 30}, panel);
    // Added after the first "Back" button and so in front of it: it spans x 190 to 290 and y 0 to
    // 50 of the panel, which takes in the button's 200 to 260 and 10 to 40.
    auto cover = std::make_shared<View>(Rect{190, 0, 100, 50});
    panel->addSubview(cover);
    auto back = button("", "Back", {200, 100, 60, 30}, panel);
    auto hidden = button("", "Back", {200, 150, 60, 30}, panel);
    hidden->setHidden(true);
    auto gameBack = button("", "Back", {200, 300, 60, 30}, root);  // under the form's window

    // Each match is given with its centre in screen coordinates. The button lies at y 100 in a
    // panel at y 100 and is 40 high: 100 + 100 + 20 = 220. The label gives 100 + 10 + 10 = 120.
    // The button comes first although it was added last.
    ScreenDriver::Found found = driver.find("Login");
    EXPECT_EQ(found.refusal, ScreenDriver::Refusal::Ambiguous);
    EXPECT_EQ(ScreenDriver::describe(found),
              "Button loginBtn \"Login\" at 60,220 (disabled); Label \"Login\" at 60,120");
    taps.clear();
    EXPECT_EQ(driver.tap("Login"), ScreenDriver::Refusal::Ambiguous);
    EXPECT_EQ(driver.tap("Back"), ScreenDriver::Refusal::None);
    EXPECT_EQ(taps, std::vector<std::string>{""}) << "only the back button in reach";
    // All the "Back" buttons log the same empty string, so only the view's address shows which one
    // was meant.
    EXPECT_EQ(driver.find("Back").view, back.get());
    form->setHidden(true);
    // With the form window hidden, its buttons drop out and the one in the game's window is no
    // longer covered, so the same name now leads there.
    EXPECT_EQ(driver.find("Back").view, gameBack.get());
}

TEST_F(Screenful, TapRefusalsLeaveEverythingAsItWas) {
    using R = ScreenDriver::Refusal;
    auto clip = std::make_shared<View>(Rect{0, 300, 100, 50});
    // Without clipping, the button placed below this view's edge would still show. The view is 50
    // high and that button starts at 60, so nothing of it is left to see.
    clip->setClipsToBounds(true);
    form->addSubview(clip);
    auto shown = button("shown", "", {10, 10, 60, 30}, form);
    auto hidden = button("hidden", "", {10, 50, 60, 30}, form);
    hidden->setHidden(true);
    auto faded = button("faded", "", {10, 90, 60, 30}, form);
    // A wholly transparent view is refused as Hidden, like one with the hidden flag, not as
    // Missing.
    faded->setAlpha(0);
    auto clipped = button("clipped", "", {10, 60, 60, 30}, clip);  // below the clip's bottom
    // Starts at x 400 on a screen 320 wide.
    auto offScreen = button("offScreen", "", {400, 10, 60, 30}, form);
    auto disabled = button("disabled", "", {10, 130, 60, 30}, form);
    disabled->setEnabled(false);
    auto covered = button("covered", "", {10, 170, 60, 30}, form);
    // Takes touches, although it draws nothing here, and spans y 160 to 220 over the button at 170
    // to 200. It is in front because it was added later.
    auto cover = std::make_shared<View>(Rect{0, 160, 320, 60});
    form->addSubview(cover);
    auto seeThrough = button("seeThrough", "", {10, 230, 60, 30}, form);
    auto glass = std::make_shared<View>(Rect{0, 220, 320, 60});
    glass->setUserInteractionEnabled(false);  // covers it, takes no touches
    form->addSubview(glass);
    const struct Case {
        const char* target;
        R refusal;
    } cases[] = {
        {"nowhere", R::Missing},  {"hidden", R::Hidden},     {"faded", R::Hidden},
        {"clipped", R::Hidden},   {"offScreen", R::Hidden},  {"disabled", R::Disabled},
        {"covered", R::Covered},  {"seeThrough", R::None},   {"shown", R::None},
    };
    for (const Case& c : cases) {
        taps.clear();
        EXPECT_EQ(driver.tap(c.target), c.refusal) << c.target;
        // Every button here is named by its target, so a successful tap logs exactly that name; a
        // refused one must leave the list empty, which shows that no touch was sent to another
        // view either.
        const std::vector<std::string> expected = c.refusal == R::None ? std::vector<std::string>{c.target}
                                                                       : std::vector<std::string>{};
        EXPECT_EQ(taps, expected) << c.target;
    }
    // A covered target's refusal names the view the finger would reach in its place, with
    // the screen it belongs to.
    cover->setAccessibilityIdentifier("sheet");
    cover->setScreenName("TermsSheet");
    // The point is the target's centre turned into that of the covering view: 0 + 320 / 2 = 160
    // and 160 + 60 / 2 = 190.
    EXPECT_EQ(ScreenDriver::describe(driver.find("covered")), "View sheet in TermsSheet at 160,190");
    form->setHidden(true);
    // The button itself is unchanged and visible within its window. A hidden window is left out of
    // the search altogether, so the answer is Missing and not Hidden.
    EXPECT_EQ(driver.tap("shown"), R::Missing) << "a hidden window shows nothing";
}

TEST_F(Screenful, DumpShowsWindowsBackToFrontAndNeverASecureText) {
    auto field = std::make_shared<TextField>(Rect{10, 20, 200, 30});
    field->setAccessibilityIdentifier("password");
    field->setSecureTextEntry(true);
    field->setText("hunter2");
    field->setPlaceholder("Password");
    form->addSubview(field);
    auto name = std::make_shared<TextField>(Rect{10, 60, 200, 30});
    name->setText("ann");
    name->setTag(3);
    form->addSubview(name);
    const nlohmann::ordered_json dump = ScreenDriver::dump();
    // The whole dump is searched as text, so the secret would be found under whatever key it might
    // slip in.
    const std::string text = dump.dump();
    EXPECT_EQ(text.find("hunter2"), std::string::npos);
    ASSERT_EQ(dump["windows"].size(), 2u);
    EXPECT_EQ(dump["windows"][0]["root"]["children"][0]["kind"], "View") << "the game's window first";
    const auto& fields = dump["windows"][1]["root"]["children"];
    EXPECT_EQ(fields[0]["id"], "password");
    // A secure field gives the length of its text, here seven characters, in place of the text;
    // its placeholder is still shown.
    EXPECT_EQ(fields[0]["textLength"], 7);
    EXPECT_FALSE(fields[0].contains("text"));
    EXPECT_EQ(fields[0]["placeholder"], "Password");
    EXPECT_EQ(fields[1]["text"], "ann");
    EXPECT_EQ(fields[1]["tag"], 3);
    // After setText the selection stands at 3, the length of "ann", and is empty.
    EXPECT_EQ(fields[1]["selection"], nlohmann::ordered_json::parse("[3, 0]"));
    EXPECT_EQ(fields[1]["frame"], nlohmann::ordered_json::parse("[10, 60, 200, 30]"));
    // A view without an identifier has no "id" key at all, rather than an empty one.
    EXPECT_FALSE(fields[1].contains("id"));
}

// A source of 30 rows that counts the cells it has to make. A cell that left the view is taken
// from the table's store first, so the count stays near the number of rows in view. The identifier
// given to a new cell must be the one asked for, or no cell would ever be found again.
class Rows : public TableViewDataSource {
public:
    size_t numberOfRowsInSection(TableView&, size_t) override { return 30; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, IndexPath path) override {
        auto cell = table.dequeueReusableCellWithIdentifier("row");
        if (!cell) {
            cell = std::make_shared<TableViewCell>("row");
            ++made;
        }
        // Set on reused cells as well as new ones, since a reused cell still carries the text of
        // the row it showed before.
        cell->textLabel()->setText("row " + std::to_string(path.row));
        return cell;
    }
    int made = 0;
};

// Keeps the row numbers selected, in order, so that a test sees a row selected twice or a wrong
// row.
class Picks : public TableViewDelegate {
public:
    void didSelectRowAtIndexPath(TableView&, IndexPath path) override { picked.push_back(path.row); }
    std::vector<size_t> picked;
};

TEST_F(Screenful, RowScrollsTheRowIntoViewAndTapsIt) {
    auto table = std::make_shared<TableView>(Rect{0, 40, 320, 440});
    table->setAccessibilityIdentifier("orders");
    auto rows = std::make_shared<Rows>();
    auto picks = std::make_shared<Picks>();
    table->setDataSource(rows);
    table->setTableDelegate(picks);
    table->reloadData();
    form->addSubview(table);
    // Ten rows fill the table's height of 440, which makes each 44 high.
    EXPECT_EQ(rows->made, 10) << "only the rows in view have cells";
    // Row 25 starts at 25 x 44 = 1100, far below the 440 in view, so the table has to scroll
    // before the tap can land.
    EXPECT_EQ(driver.tapRow("orders", 25), ScreenDriver::Refusal::None);
    EXPECT_EQ(picks->picked, (std::vector<size_t>{25}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 25}));
    // At most two cells beyond the first ten: rows cut off at the top and bottom edges may need
    // one each.
    EXPECT_LE(rows->made, 12) << "cells that left the view are used again";
    // Rows count from 0, so 29 is the last and 30 is one past the end.
    EXPECT_EQ(driver.tapRow("orders", 30), ScreenDriver::Refusal::Missing);
    EXPECT_EQ(ScreenDriver::dumpView(*table)["rows"], 30);
}

// A screen under a navigation bar: what no drag of a scroll view brings wholly out from
// under the bar and onto the screen is out of reach; what does, what is folded away or
// hidden, and an overlay of no screen are not.
TEST_F(Screenful, ControlsOutOfReachAreThoseNoScrollBringsIntoSight) {
    auto page = std::make_shared<ViewController>();
    form->setRootViewController(std::make_shared<NavigationController>(page));
    const std::shared_ptr<View>& v = page->view();
    button("inSight", "", {10, 60, 100, 40}, v);
    button("underTheBar", "", {10, 20, 100, 40}, v);
    // 460 + 40 = 500, which is 20 below the screen's bottom edge. It is in no scroll view, so
    // nothing can bring it up.
    button("belowTheScreen", "", {10, 460, 100, 40}, v);
    button("hidden", "", {10, 600, 100, 40}, v)->setHidden(true);
    // A clipping view of height 0 hides all its children. This is how a collapsed section looks,
    // so the button inside is not reported.
    auto folded = std::make_shared<View>(Rect{0, 470, 320, 0});
    folded->setClipsToBounds(true);
    v->addSubview(folded);
    button("foldedAway", "", {10, 5, 100, 30}, folded);
    auto scroll = std::make_shared<ScrollView>(Rect{0, 0, 320, 300});  // its top under the bar
    scroll->setContentSize({320, 600});
    v->addSubview(scroll);
    // The content is 600 high in a view of 300, so it scrolls by up to 300. At that offset this
    // button lies at 240 to 280, in sight and clear of the bar.
    button("scrolledIntoSight", "", {10, 540, 100, 40}, scroll);
    // Ends at 660, beyond the content's 600. At the largest offset of 300 it lies at 320 to 360,
    // below the view's 300.
    button("pastTheContent", "", {10, 620, 100, 40}, scroll);
    // Reaches to x 380, but the content is no wider than the view, so there is no sideways
    // scrolling to bring in the rest.
    button("beyondTheWidth", "", {280, 100, 100, 40}, scroll);
    auto fixed = std::make_shared<ScrollView>(Rect{0, 310, 320, 100});
    fixed->setContentSize({320, 300});
    // The content is long enough to scroll the button at 150 into view, but with scrolling off the
    // offset stays put and the button remains below the 100 in view.
    fixed->setScrollEnabled(false);
    v->addSubview(fixed);
    button("underAStillOne", "", {10, 150, 100, 40}, fixed);
    // A bar button wider than its slot lies on the bar, beside the edge.
    NavigationItem& item = page->navigationItem();
    auto wide = std::make_shared<View>(Rect{0, 0, 80, 25});
    button("wideBarButton", "", {0, 0, 80, 25}, wide);
    BarButtonItem wideItem;
    wideItem.customView = wide;
    item.rightBarButtonItems = {wideItem};
    // The items were changed through a reference to the page's item, so the bar is told to lay
    // itself out again.
    static_cast<NavigationController*>(page->parentViewController())->updateNavigationBar();
    // Crosses the right edge, 300 + 60 = 360, but lies in the game's window and belongs to no
    // screen, so it is left out of the result.
    button("overlay", "", {300, 10, 60, 60}, game);
    std::vector<std::string> out;
    for (const ScreenDriver::OutOfReach& c : ScreenDriver::controlsOutOfReach()) {
        EXPECT_EQ(c.screen, "ViewController") << c.control;
        out.push_back(c.control);
    }
    // The order is that in which the controls were added, down through the nested views.
    EXPECT_EQ(out, (std::vector<std::string>{"underTheBar", "belowTheScreen", "pastTheContent", "beyondTheWidth",
                                             "underAStillOne"}));
}

// A toast on a window that a window in front paints over wholly is out of sight; one
// that shows through a clear window, or lies on the window in front, is not.
TEST_F(Screenful, AToastUnderAWindowThatPaintsOverItIsOutOfSight) {
    // Builds a box that is found by its identifier and reported by the text of the label inside
    // it, so two toasts can share the identifier and still be told apart.
    const auto toast = [](const std::string& text, const std::shared_ptr<View>& on) {
        auto box = std::make_shared<View>(Rect{100, 300, 120, 40});
        box->setAccessibilityIdentifier("toast");
        auto label = std::make_shared<Label>(Rect{10, 10, 100, 20});
        label->setText(text);
        box->addSubview(label);
        on->addSubview(box);
        return box;
    };
    toast("behind", game);
    EXPECT_EQ(ScreenDriver::outOfSight("toast"), std::vector<std::string>{}) << "the form's window is clear";
    // An opaque colour over the full screen. What counts is that the window in front paints, not
    // that it merely exists.
    form->setBackgroundColor({1, 1, 1, 1});
    EXPECT_EQ(ScreenDriver::outOfSight("toast"), std::vector<std::string>{"behind"});
    std::shared_ptr<View> front = toast("in front", form);
    EXPECT_EQ(ScreenDriver::outOfSight("toast"), std::vector<std::string>{"behind"});
    // Once the covering window is hidden, the toast behind it shows again; the one that was in
    // front has gone with its window and is not reported.
    form->setHidden(true);
    EXPECT_EQ(ScreenDriver::outOfSight("toast"), std::vector<std::string>{});
}

// Pages in a navigation in a tab bar controller: a web view partly under either bar, a
// page short of its area and a cover that leaves a bar undimmed do not fit; what lies in
// a cover over the tab bar is in reach.
TEST_F(Screenful, WhatDoesNotFitTheBarsOfItsScreen) {
    auto page = std::make_shared<ViewController>();
    auto nav = std::make_shared<NavigationController>(page);
    auto tabs = std::make_shared<TabBarController>();
    tabs->setViewControllers({nav, std::make_shared<ViewController>()});
    form->setRootViewController(tabs);
    // The page's full bounds reach under the bars, which is the first fault. It is reported once
    // for the view, although two bars are involved.
    auto web = std::make_shared<WebView>(page->view()->bounds());
    page->view()->addSubview(web);
    // Gives each fault as view and fault in one string, so the whole outcome can be compared at
    // once, including that there are no others. It is asked afresh after every change below.
    const auto faults = [] {
        std::vector<std::string> out;
        for (const ScreenDriver::Misfit& m : ScreenDriver::misfits()) out.push_back(m.view + " " + m.fault);
        return out;
    };
    EXPECT_EQ(faults(), std::vector<std::string>{"WebView under a bar"});
    // The content area is the part of the page that the bars leave free.
    web->setFrame(page->contentArea());
    EXPECT_EQ(faults(), std::vector<std::string>{});
    // A bar hidden without the page taking its place leaves a strip.
    tabs->tabBar()->setHidden(true);
    EXPECT_EQ(faults(), std::vector<std::string>{"View short of its area"});
    // Goes through the controller and not the bar itself, so the bar is shown and the layout fits
    // again before the cover is tried.
    tabs->setTabBarHidden(false);
    // A cover on the page leaves the tab bar undimmed; on the tab bar controller's view it
    // covers it, and a control in it lies in front of the bar.
    auto cover = std::make_shared<View>(page->view()->bounds());
    cover->setAccessibilityIdentifier("cover");
    page->view()->addSubview(cover);
    EXPECT_EQ(faults(), std::vector<std::string>{"cover short of the window"});
    cover->setFrame(tabs->view()->bounds());
    // The same cover is used: adding it here takes it off the page. It now spans the tab bar
    // controller's whole view, bars included.
    tabs->view()->addSubview(cover);
    button("overTheBar", "", {10, 440, 100, 30}, cover);
    EXPECT_EQ(faults(), std::vector<std::string>{});
    EXPECT_TRUE(ScreenDriver::controlsOutOfReach().empty());
}

TEST_F(Screenful, AnAlertIsAViewThatIsTappedByItsButtonTitles) {
    auto clock = std::make_shared<test::VirtualClock>();
    // A main loop on a virtual clock, so that the time the alert takes to go can be let pass in
    // one step.
    auto main = RunLoop::create(clock);
    RunLoop::setMain(main);
    auto host = std::make_shared<ViewController>();
    form->setRootViewController(host);
    auto alert = AlertController::create("Phone", "Bind your phone?");
    std::string chosen, typed;
    alert->addTextField([](TextField& f) { f.setPlaceholder("phone"); });
    alert->addAction({"Later", AlertAction::Style::Cancel, [&](const AlertAction& a) { chosen = a.title; }});
    // Captures by reference, so the action that the alert holds does not in turn keep the alert
    // alive. The text is read when the handler runs, which shows that the alert's fields can still
    // be reached then.
    alert->addAction({"Bind", AlertAction::Style::Default, [&](const AlertAction& a) {
                          chosen = a.title;
                          typed = alert->textFields()[0]->text();
                      }});
    host->presentViewController(alert, false);
    // The alert gives its first text field this identifier; the test never sets one.
    EXPECT_EQ(driver.find("alertField0").refusal, ScreenDriver::Refusal::None);
    alert->textFields()[0]->setText("555");
    EXPECT_EQ(driver.tap("Bind"), ScreenDriver::Refusal::None);
    EXPECT_EQ(chosen, "") << "the handler waits for the alert to go";
    // The handler runs from the main loop as this time passes, not from within the tap.
    main->advance(std::chrono::milliseconds(300));
    EXPECT_EQ(chosen, "Bind");
    EXPECT_EQ(typed, "555");
    // The alert's views have left the window along with it, so its other button can no longer be
    // found.
    EXPECT_EQ(driver.tap("Later"), ScreenDriver::Refusal::Missing);
    // The main loop is program-wide, while this one belongs to the test, so it is taken back out.
    RunLoop::setMain(nullptr);
}

}  // namespace OMSA_UNITY_ID
}  // namespace oskit
