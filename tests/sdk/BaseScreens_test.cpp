// The platform's base screens and UI kit in process: colours, button layouts, the
// folding label, the toast and its window, the navigation controllers, the base screen,
// the web page screen's decisions, the segmented bar, the dot ring (its pulse as drawn)
// and the icon loader.
// Timers run on a virtual clock that the test advances, so animations end when asked.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <limits>

#include "SdkFixture.h"
#include "oskit/Application.h"
#include "oskit/Device.h"
#include "oskit/EventLog.h"
#include "oskit/Keyboard.h"
#include "oskit/RunLoop.h"
#include "oskit/ViewPainter.h"
#include "oskit/VirtualClock.h"
#include "oskit/Window.h"
#include "sdk/ZUGAMESDK/NetWorkManager/SDKHttp.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLHelperBtnShow.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLMessage.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLWindowManager.h"
#include "sdk/ZUGAMESDK/TevCmsUI/TCBaseNav.h"
#include "sdk/ZUGAMESDK/TevCmsUI/TCBaseVC.h"
#include "sdk/ZUGAMESDK/TevCmsUI/TCNavigationController.h"
#include "sdk/ZUGAMESDK/TevCmsUI/TCProgressDP.h"
#include "sdk/ZUGAMESDK/TevCmsUI/TCShowLabel.h"
#include "sdk/ZUGAMESDK/TevCmsUI/TCSuWebVC.h"
#include "sdk/ZUGAMESDK/TevCmsUI/TCTab.h"
#include "sdk/ZUGAMESDK/Tool/TCImageCache.h"
#include "sdk/ZUGAMESDK/Tool/UIButtonTCImageTitleSpacing.h"
#include "sdk/ZUGAMESDK/Tool/UIColorXTExtention.h"
#include "sdk/ZUGAMESDK/Tool/UIImageTCColor.h"
#include "sdk/ZUGAMESDK/Tool/UIImageViewTCExtension.h"
#include "sdk/ZUGAMESDK/Tool/UIViewExtension.h"
#include "servers/LoopbackServer.h"
#include "support/GiveUp.h"
#include "support/SolidPng.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

using oskit::Color;
using oskit::Rect;

// As a wrapping width, infinity means a text breaks only at its own line feeds, so a measured size
// is the natural size of the text.
constexpr double kUnlimited = std::numeric_limits<double>::infinity();

// The main loop on a virtual clock, driven by the test's thread; a screen of 320 by 480;
// a bundle with the platform resource bundle; the event log in a file.
class BaseScreens : public ::testing::Test {
protected:
    // Members are initialised before this body runs, so the directory and the loop already exist
    // here. The bundle directory stays empty, which is why the tests on this fixture compare
    // pictures by name and not by their pixels.
    BaseScreens() {
        std::filesystem::create_directories(m_kDir / "bundle/VURIZ.bundle");
        oskit::Bundle::main().setResourcePath(m_kDir / "bundle");
        // The screen is shared by the whole process, so its size is read before the next lines
        // replace it; the destructor puts it back for tests outside this fixture.
        m_dWidth = oskit::Screen::main().width();
        m_dHeight = oskit::Screen::main().height();
        oskit::Screen::main().setSize(320, 480);
        oskit::RunLoop::setMain(m_pLoop);
        std::string error;
        // ASSERT_TRUE cannot be used in a constructor because it returns from the function. A log
        // that fails to open is therefore recorded as a failure, and the test body still runs.
        EXPECT_TRUE(oskit::EventLog::shared().open(m_kDir / "events.jsonl", error)) << error;
    }
    // This body runs before any member is destroyed: the log is closed while its directory still
    // exists, and the loop stops being the main one while m_pLoop still holds it.
    ~BaseScreens() override {
        oskit::EventLog::shared().close();
        oskit::RunLoop::setMain(nullptr);
        oskit::Screen::main().setSize(m_dWidth, m_dHeight);
        oskit::Bundle::main().setResourcePath("");
        // A test may install a handler that captures one of its locals by reference. Clearing it
        // here keeps a later call from reaching a variable that no longer exists.
        QDLHelperBtnShow::setHandler({});
        // Tests store a box URL and the isHideSuspend flag in the shared instance; dropping it
        // keeps those values from deciding the outcome of the next test.
        ShareVale::distroyInstance();
    }

    // Fractional seconds are converted to whole clock ticks, and the cast drops what is left of a
    // tick. No real time passes: what falls due in the span runs within this call, so a test can
    // check the result on its next line.
    void advance(double seconds) {
        m_pLoop->advance(std::chrono::duration_cast<oskit::Clock::duration>(std::chrono::duration<double>(seconds)));
    }
    // The events of that kind written so far.
    std::vector<nlohmann::json> events(const std::string& kind) {
        // The file is read again from its start on each call, so a result is a snapshot: events
        // written later need a new call.
        std::vector<nlohmann::json> out;
        std::istringstream lines(omsa_test::readFile(m_kDir / "events.jsonl"));
        for (std::string line; std::getline(lines, line);) {
            // With exceptions turned off, a line that is not JSON gives a discarded value, which
            // is_object() then rejects. An object without an "event" key gives null, which equals
            // no kind, so it is skipped too.
            nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
            if (e.is_object() && e["event"] == kind) out.push_back(e);
        }
        return out;
    }
    // A shown, key window of the screen's size holding root in a TCNavigationController
    // that a host presents, as the harness shows screens.
    std::shared_ptr<TCNavigationController> showInNavigation(const std::shared_ptr<oskit::ViewController>& root) {
        // Window and host are kept in members because the caller gets only the navigation
        // controller back. A second call in the same test replaces both, so just one such window
        // is held at a time.
        m_pWindow = oskit::Window::create({0, 0, 320, 480});
        m_pHost = std::make_shared<oskit::ViewController>();
        m_pWindow->setRootViewController(m_pHost);
        m_pWindow->makeKeyAndVisible();
        auto nav = std::make_shared<TCNavigationController>(root);
        // Presented without animation, so the root is on screen when this returns and the caller
        // need not advance the clock first.
        m_pHost->presentViewController(nav, false);
        return nav;
    }

    // Members are destroyed in reverse order, so the host and the window go first, then the loop,
    // and this directory last.
    omsa_test::TempDir m_kDir;
    std::shared_ptr<oskit::RunLoop> m_pLoop = oskit::RunLoop::create(std::make_shared<oskit::test::VirtualClock>());
    std::shared_ptr<oskit::Window> m_pWindow;
    std::shared_ptr<oskit::ViewController> m_pHost;
    double m_dWidth = 0, m_dHeight = 0;
};

TEST(ColourTexts, HexTextsAndPackedValues) {
    // The two hex digits of each channel over 255: 49 is 73, 88 is 136 and FD is 253.
    const Color blue{73 / 255.0, 136 / 255.0, 253 / 255.0, 1};
    // What a text that cannot be read gives. After trimming and an optional "#" or "0x" prefix in
    // either case, exactly six hex digits must remain: three, five or seven digits, or a G, all
    // end here.
    const Color clear{0, 0, 0, 0};
    const struct {
        const char* text;
        Color expected;
    } texts[] = {
        {"#4988FD", blue}, {"0X4988FD", blue}, {" 4988fd \n", blue}, {"0x4988fd", blue},
        {"#FFF", clear},   {"12345", clear},   {"#4988FG", clear},   {"#4988FD0", clear},
    };
    for (const auto& t : texts) EXPECT_EQ(UIColorXTExtention::colorWithHexString(t.text), t.expected) << t.text;

    // With the top byte zero the colour is opaque, not transparent. In the next value the top byte
    // 80 is 128, so alpha is 128/255; an alpha passed as an argument wins over the top byte, here
    // 0.5 over FF.
    EXPECT_EQ(UIColorXTExtention::fromHexValue(0x4988FD), blue);
    EXPECT_EQ(UIColorXTExtention::fromHexValue(0x804988FD), (Color{blue.red, blue.green, blue.blue, 128 / 255.0}));
    EXPECT_EQ(UIColorXTExtention::fromHexValue(0xFF4988FD, 0.5), (Color{blue.red, blue.green, blue.blue, 0.5}));
    // One hex digit per channel, each over 15: F gives 1, 0 gives 0 and A gives 10/15.
    EXPECT_EQ(UIColorXTExtention::fromShortHexValue(0xF0A), (Color{1, 0, 10 / 15.0, 1}));
}

TEST(ButtonLayouts, EachStylePlacesPictureAndTitle) {
    oskit::Button button({0, 0, 80, 60});
    button.setTitle("Gifts", oskit::ControlState::Normal);
    button.setTitleFont({12, false}, oskit::ControlState::Normal);
    button.setImage(std::make_shared<oskit::Image>(20, 16, std::vector<uint8_t>(20 * 16 * 4, 255)),
                    oskit::ControlState::Normal);
    // The title is measured with the same font and without wrapping, so the expected insets follow
    // the font in use instead of holding fixed numbers.
    const oskit::Size t = oskit::Label::boundingSize("Gifts", {12, false}, kUnlimited);
    ASSERT_GT(t.width, 0);
    const double iw = 20, ih = 16, h = 3;  // spacing 6
    // Each pair of opposite sides gets insets that shift a part without squeezing it. In style 1
    // the picture has -3 and 3 and the title 3 and -3, so they move apart by 3 each and the gap is
    // the spacing of 6.
    const struct {
        int style;
        oskit::EdgeInsets image, title;
    } cases[] = {
        {0, {-t.height - h, 0, 0, -t.width}, {0, -iw, -ih - h, 0}},
        {1, {0, -h, 0, h}, {0, h, 0, -h}},
        {2, {0, 0, -t.height - h, -t.width}, {-ih - h, -iw, 0, 0}},
        {3, {0, t.width + h, 0, -t.width - h}, {0, -iw - h, 0, iw + h}},
        {7, {}, {}},
    };
    // One button goes through all the cases, so each starts with the insets of the one before.
    // Style 7 follows style 3 and must end at zero: an unknown style clears the insets and does
    // not leave the old ones.
    for (const auto& c : cases) {
        UIButtonTCImageTitleSpacing::layoutButtonWithEdgeInsetsStyle(button, c.style, 2 * h);
        EXPECT_EQ(button.imageEdgeInsets(), c.image) << "style " << c.style;
        EXPECT_EQ(button.titleEdgeInsets(), c.title) << "style " << c.style;
    }
}

TEST(ShowLabel, RowsAndMaxHeightFromTheFontsMetrics) {
    const oskit::SystemFont font{14, false};
    oskit::LaidOutText metrics;
    // Any one-line text gives the font's line height; the expected heights below are multiples of
    // it.
    ASSERT_TRUE(oskit::Label::layOut("x", font, kUnlimited, metrics));
    const double line = metrics.lineHeight;
    // Lines by line breaks, and a text that wraps at the label's width into as many
    // lines as the layout makes of it.
    const std::string wrapping = "one two three four five six seven eight nine ten eleven twelve";
    oskit::LaidOutText wrapped;
    ASSERT_TRUE(oskit::Label::layOut(wrapping, font, 100, wrapped));
    // Guards the last case: had the text fitted on one or two lines, it would hardly test
    // wrapping.
    ASSERT_GT(wrapped.lines.size(), 2u);
    const struct {
        std::string text;
        long rows;
    } cases[] = {{"one", 1}, {"one\ntwo\nthree", 3}, {"1\n2\n3\n4\n5", 5}, {wrapping, long(wrapped.lines.size())}};
    for (const auto& c : cases) {
        TCShowLabel label;
        label.setFont(font);
        // The height of 300 is far more than one line, so the frame check below shows that the
        // label shrinks itself to a single line while keeping its origin and width.
        label.setFrame({5, 6, 100, 300});
        label.setText(c.text);
        EXPECT_EQ(label.rows(), c.rows) << c.text;
        // The full height is rounded up to a whole point, so the last row is not cut: three rows
        // of 16.4 points make 49.2, which becomes 50.
        EXPECT_EQ(label.maxHeight(), long(std::ceil(double(c.rows) * line))) << c.text;
        EXPECT_EQ(label.frame(), (Rect{5, 6, 100, line})) << c.text;  // one line shows
        EXPECT_EQ(label.numberOfLines(), 0);
    }
}

TEST(ViewFrames, EdgesMoveTheViewAndKeepItsSize) {
    oskit::View v({10, 20, 30, 40});
    // Right edge 100 less width 30 puts x at 70, and bottom 200 less height 40 puts y at 160.
    // Centring on 0 then moves x to -15; the new width of 10 leaves x alone, so the right edge
    // ends at -5.
    UIViewExtension::setRight(v, 100);
    UIViewExtension::setBottom(v, 200);
    EXPECT_EQ(v.frame(), (Rect{70, 160, 30, 40}));
    UIViewExtension::setCenterX(v, 0);
    UIViewExtension::setWidth(v, 10);
    EXPECT_EQ(v.frame(), (Rect{-15, 160, 10, 40}));
    EXPECT_EQ(UIViewExtension::right(v), -5);
}

TEST(SdkImages, ColourPixelAndGradients) {
    // A channel is rounded to the nearest byte, not cut off: 0.5 of 255 is 127.5, stored as 128.
    EXPECT_EQ(UIImageTCColor::imageWithColor({1, 0, 0.5, 1})->rgba(), (std::vector<uint8_t>{255, 0, 128, 255}));
    const std::vector<Color> blackToWhite = {{0, 0, 0, 1}, {1, 1, 1, 1}};
    // The first and last pixels along each type's axis; the other corner of type 3's
    // axis is the top right.
    const struct {
        int type;
        int firstX, firstY, lastX, lastY;
    } cases[] = {{1, 0, 0, 9, 0}, {2, 0, 0, 9, 9}, {3, 9, 0, 0, 9}, {0, 0, 0, 0, 9}};
    // The limits leave room because the end pixels do not lie on the very ends of the axis. The
    // centre of the first of ten pixels is 0.05 of the way along, about 13 of 255, and the last is
    // at about 242.
    for (const auto& c : cases) {
        auto image = UIImageTCColor::gradientColorImageFromColors(blackToWhite, c.type, {10, 10});
        ASSERT_EQ(image->size(), (oskit::Size{10, 10}));
        // Reads the red byte only, which is enough for a grey gradient, where the three channels
        // are equal.
        const auto at = [&image](int x, int y) { return int(image->rgba()[size_t(y * 10 + x) * 4]); };
        EXPECT_LT(at(c.firstX, c.firstY), 20) << "type " << c.type;
        EXPECT_GT(at(c.lastX, c.lastY), 235) << "type " << c.type;
        EXPECT_EQ(image->rgba()[3], 255);
    }
}

TEST_F(BaseScreens, TopWindowIsTheKeyWindowWhenItCoversTheScreen) {
    auto game = oskit::Window::create({0, 0, 320, 480});
    auto panel = oskit::Window::create({0, 0, 200, 200});
    game->makeKeyAndVisible();
    EXPECT_EQ(QDLWindowManager::topWindow(), game);
    // A key window that covers only part of the screen gives way to a covering one.
    panel->makeKeyAndVisible();
    EXPECT_EQ(QDLWindowManager::topWindow(), game);
    // The frontmost covering window first; one that is not opaque does not count.
    auto front = oskit::Window::create({0, 0, 320, 480});
    // Shown without being made key, so panel is still the key window and front can be chosen only
    // for covering the screen.
    front->setHidden(false);
    EXPECT_EQ(QDLWindowManager::topWindow(), front);
    front->setOpaque(false);
    EXPECT_EQ(QDLWindowManager::topWindow(), game);
    // None covers: the key window.
    game->setHidden(true);
    EXPECT_EQ(QDLWindowManager::topWindow(), panel);
}

TEST_F(BaseScreens, ToastBoxFitsItsTextAndGoesAfterItsTime) {
    // The view is in no window; a toast given a view lays itself out in that view's own size, 300
    // by 400.
    auto view = std::make_shared<oskit::View>(Rect{0, 0, 300, 400});
    QDLMessage::showMessage(std::nullopt, view.get());
    EXPECT_TRUE(view->subviews().empty());

    const oskit::SystemFont bold{16, true};
    QDLMessage::showMessage("Saved", view.get());
    ASSERT_EQ(view->subviews().size(), 1u);
    const oskit::View& box = *view->subviews()[0];
    // A cast to a reference throws when the type is wrong, and at(0) throws when the box is empty,
    // so a changed structure fails the test here and is not read as something else.
    const auto& label = dynamic_cast<const oskit::Label&>(*box.subviews().at(0));
    const oskit::Size text = oskit::Label::boundingSize("Saved", bold, kUnlimited);
    EXPECT_EQ(label.frame(), (Rect{10, 10, text.width, label.frame().height}));
    // The box adds 10 points of padding on each side of the label. It is centred across, and two
    // thirds of the free height lie above it: with a label 20 high, 360 points are free and the
    // box starts at y 240.
    EXPECT_EQ(box.frame(), (Rect{(300 - text.width - 20) / 2, (400 - label.frame().height - 20) / 3 * 2, text.width + 20,
                                 label.frame().height + 20}));
    EXPECT_EQ(box.backgroundColor(), (Color{0, 0, 0, 1}));
    EXPECT_TRUE(box.clipsToBounds());
    EXPECT_EQ(box.cornerRadius(), 5);
    EXPECT_EQ(label.textColor(), (Color{1, 1, 1, 1}));
    EXPECT_EQ(label.font().bold, true);
    ASSERT_EQ(events("toast").size(), 1u);

    // It takes a touch on it while it holds, and lets it through from its fade's start.
    const oskit::Point inside = box.center();
    EXPECT_NE(view->hitTest(inside), view.get());
    advance(QDLMessage::kHoldSeconds);
    EXPECT_EQ(view->hitTest(inside), view.get());
    // Stops just short of the fade's end to show that the box stays for the whole fade; the last
    // 0.01 seconds then remove it.
    advance(QDLMessage::kFadeSeconds - 0.01);
    EXPECT_EQ(view->subviews().size(), 1u);
    advance(0.01);
    EXPECT_TRUE(view->subviews().empty());
    ASSERT_EQ(events("toast-hide").size(), 1u);
    EXPECT_EQ(events("toast-hide")[0]["text"], "Saved");
}

TEST_F(BaseScreens, ToastOnANarrowViewWraps) {
    auto view = std::make_shared<oskit::View>(Rect{0, 0, 120, 400});
    const std::string text = "The network is busy, please try again later";
    QDLMessage::showMessage(text, view.get());
    const auto& label = dynamic_cast<const oskit::Label&>(*view->subviews().at(0)->subviews().at(0));
    // The text wraps at 80 points, the view's width of 120 less 40: 20 for the box's padding, and
    // 20 that keep the box, at most 100 wide, off the view's edges.
    const oskit::Size wrapped = oskit::Label::boundingSize(text, {16, true}, 80);
    EXPECT_EQ(label.numberOfLines(), 0);
    EXPECT_EQ(label.frame(), (Rect{10, 10, wrapped.width, wrapped.height}));
    EXPECT_LE(wrapped.width, 80);
    EXPECT_GT(wrapped.height, 3 * 16);
}

// A toast says something or does not show: an empty text, like a nil one, shows nothing.
TEST_F(BaseScreens, AToastWithoutATextIsNeverShown) {
    auto view = std::make_shared<oskit::View>(Rect{0, 0, 300, 400});
    QDLMessage::showMessage(std::string(), view.get());
    QDLMessage::showMessage(std::nullopt, view.get());
    EXPECT_TRUE(view->subviews().empty());
    EXPECT_TRUE(events("toast").empty());
}

TEST_F(BaseScreens, ToastWhoseViewWentEndsSilently) {
    auto view = std::make_shared<oskit::View>(Rect{0, 0, 300, 400});
    QDLMessage::showMessage("Bye", view.get());
    // Lets the view go while the toast's timers are still pending. They must neither keep it alive
    // nor reach into it when the clock passes their times.
    view.reset();
    advance(QDLMessage::kHoldSeconds + QDLMessage::kFadeSeconds + 1);
    EXPECT_EQ(events("toast").size(), 1u);
    EXPECT_TRUE(events("toast-hide").empty());
    // showMessage: the top window; without one nothing shows.
    QDLMessage::showMessage("Nowhere");
    EXPECT_EQ(events("toast").size(), 1u);
}

// A controller that answers the rotation questions its own way.
class Upright : public oskit::ViewController {
public:
    // The answers differ from those of a navigation controller without a root, which does
    // autorotate, so the test can tell whose answer it gets.
    bool shouldAutorotate() const override { return false; }
    unsigned supportedInterfaceOrientations() const override { return 2; }
    int preferredInterfaceOrientationForPresentation() const override { return 1; }
};

TEST_F(BaseScreens, NavigationPushesAnimatedWithABackButtonOverTheRoot) {
    auto root = std::make_shared<oskit::ViewController>();
    auto next = std::make_shared<oskit::ViewController>();
    auto nav = showInNavigation(root);
    EXPECT_TRUE(root->navigationItem().leftBarButtonItems.empty());
    EXPECT_TRUE(root->isOnScreen());

    nav->pushViewController(next, false);
    // Animated all the same: the pushed one has appeared only once the transition's time passed.
    EXPECT_FALSE(next->isOnScreen());
    advance(oskit::ViewController::kTransitionSeconds);
    EXPECT_TRUE(next->isOnScreen());
    EXPECT_TRUE(next->hidesBottomBarWhenPushed());
    ASSERT_EQ(next->navigationItem().leftBarButtonItems.size(), 1u);
    auto* back = dynamic_cast<oskit::Button*>(next->navigationItem().leftBarButtonItems[0].customView.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->frame().width, 25);
    EXPECT_EQ(back->currentImage()->name(), "TC_nav_back.png");

    // The stack shrinks as soon as the button is touched, but the root counts as on screen only
    // after the transition, so the two are checked on either side of the advance.
    back->sendTouchUpInside();
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    advance(oskit::ViewController::kTransitionSeconds);
    EXPECT_TRUE(root->isOnScreen());

    // The navigation controller passes the rotation questions on to the controller it holds. The
    // one made without a controller, below, answers yes itself.
    TCBaseNav cashier(std::make_shared<Upright>());
    EXPECT_FALSE(cashier.shouldAutorotate());
    EXPECT_EQ(cashier.supportedInterfaceOrientations(), 2u);
    EXPECT_TRUE(TCBaseNav().shouldAutorotate());
}

class BaseScreen : public TCBaseVC {
public:
    // Adds nothing to the base screen but a name, so the tests see the base class's own behaviour.
    const char* className() const override { return "BaseScreen"; }
};

TEST_F(BaseScreens, BaseScreenBackButtonPopsOrDismisses) {
    auto first = std::make_shared<BaseScreen>();
    auto second = std::make_shared<BaseScreen>();
    auto nav = showInNavigation(first);
    nav->pushViewController(second, true);
    advance(oskit::ViewController::kTransitionSeconds);
    // The base screen's own back item replaced the navigation's when its view loaded.
    auto* container = second->navigationItem().leftBarButtonItems.at(0).customView.get();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->frame().width, 70);
    auto* back = dynamic_cast<oskit::Button*>(container->subviews().at(0).get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->frame(), (Rect{0, 2, 30, 25}));
    EXPECT_EQ(back->currentImage()->name(), "TC_nav_back.png");

    second->SetBarTitleViewWithTitle("Pay", UIImageTCColor::sdkImageNamed("tc_icon"));
    const auto& titleView = second->navigationItem().titleView;
    EXPECT_EQ(titleView->tag(), TCBaseVC::kBarTitleTag);
    // With an icon the title starts at 25: the icon's 20 points and a gap of 5. The icon is
    // centred in the height of 30, hence its y of 5.
    EXPECT_EQ(titleView->subviews().at(0)->frame(), (Rect{25, 0, 95, 30}));
    EXPECT_EQ(titleView->subviews().at(1)->frame(), (Rect{0, 5, 20, 20}));
    EXPECT_NE(nav->navigationBar()->viewWithTag(TCBaseVC::kBarTitleTag), nullptr);

    back->sendTouchUpInside();
    // Checked before the clock moves: the title view leaves the bar at the touch, not at the end
    // of the transition, so it does not stay over the screen that comes back.
    EXPECT_EQ(nav->navigationBar()->viewWithTag(TCBaseVC::kBarTitleTag), nullptr);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    advance(oskit::ViewController::kTransitionSeconds);
    // The title label is made anew as the screen comes back.
    const std::shared_ptr<oskit::Label> label = first->titlelable();
    ASSERT_NE(label, nullptr);
    first->setTitle("Home");
    EXPECT_EQ(first->navigationItem().titleView, label);
    EXPECT_EQ(label->frame().width, 95);
    EXPECT_EQ(label->frame().height, 30);
    EXPECT_TRUE(label->font().bold);

    // With one screen left, the back button dismisses the navigation.
    first->popAction();
    EXPECT_EQ(m_pHost->presentedViewController(), nullptr);
}

TEST_F(BaseScreens, BaseScreenFieldsCloseTheKeyboardAtALineFeed) {
    auto screen = std::make_shared<BaseScreen>();
    auto field = std::make_shared<oskit::TextField>(Rect{10, 60, 200, 30});
    screen->view()->addSubview(field);
    field->setFieldDelegate(screen->fieldDelegate());
    showInNavigation(screen);
    field->becomeFirstResponder();
    // The delegate is asked directly, as for typing at the start of an empty field. True lets the
    // text in and keeps the focus; for the line feed, false keeps it out of the field and the
    // focus is given up.
    EXPECT_TRUE(screen->shouldChangeCharactersInRange(*field, {0, 0}, u"ab"));
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_FALSE(screen->shouldChangeCharactersInRange(*field, {0, 0}, u"\n"));
    EXPECT_FALSE(field->isFirstResponder());
}

TEST_F(BaseScreens, WebPageRefusesTheBoxLinkAndOpensTheBoxPage) {
    ShareVale::sharedInstance().setIosWapBoxUrl("https://box.test/get?from=sdk");
    auto page = std::make_shared<TCSuWebVC>();
    oskit::WebView web;
    // The list of opened URLs belongs to the whole process and may hold entries from earlier
    // tests, so the checks count from its present length.
    const size_t opened = oskit::Application::shared().openedURLs().size();
    // Starts as the opposite of the first answer expected, and the second answer flips it again,
    // so a decision that never called back would be noticed.
    bool allowed = true;
    page->decidePolicyForNavigationAction(web, {"tevcms://rw?id=3", oskit::NavigationType::LinkActivated},
                                          [&allowed](bool allow) { allowed = allow; });
    EXPECT_FALSE(allowed);
    ASSERT_EQ(oskit::Application::shared().openedURLs().size(), opened + 1);
    EXPECT_EQ(oskit::Application::shared().openedURLs().back(), "https://box.test/get?from=sdk");
    page->decidePolicyForNavigationAction(web, {"https://game.test/a", oskit::NavigationType::Other},
                                          [&allowed](bool allow) { allowed = allow; });
    EXPECT_TRUE(allowed);
}

TEST_F(BaseScreens, WebPageWithoutHistoryDismissesAndBringsTheHelperBack) {
    for (const bool hideSuspend : {false, true}) {
        ShareVale::sharedInstance().setIsHideSuspend(hideSuspend);
        // The counter lives for one pass only. Each pass installs a new handler before it advances
        // the clock, so the handler of the pass before is never run on its dead counter.
        int shown = 0;
        QDLHelperBtnShow::setHandler([&shown] { ++shown; });
        auto page = std::make_shared<TCSuWebVC>();
        page->setName("Help");
        page->setUrl("tevcms://rw");  // refused: no page loads, and no box page is set
        page->setIsShowMore(true);
        showInNavigation(page);
        EXPECT_EQ(page->navigationItem().rightBarButtonItems.at(0).customView, page->moreBtn());
        EXPECT_EQ(page->moreBtn()->currentImage()->name(), "tc_tab_webMore.png");
        page->backBtn()->sendTouchUpInside();
        EXPECT_EQ(m_pHost->presentedViewController(), nullptr);
        EXPECT_EQ(shown, 0);  // not before the dismissal is over
        advance(oskit::ViewController::kTransitionSeconds);
        // The dismissal itself happens in both passes; the flag decides only whether the helper is
        // asked to show again once it is over.
        EXPECT_EQ(shown, hideSuspend ? 0 : 1) << "isHideSuspend " << hideSuspend;
    }
}

class TabListener : public TCTabDelegate {
public:
    void tabDidSelectedItemNumber(TCTab&, int index) override { chosen.push_back(index); }
    std::vector<int> chosen;
};

TEST(SegmentedBar, ItemsSeparatorsAndSelection) {
    const Color red{1, 0, 0, 1}, white{1, 1, 1, 1}, black{0, 0, 0, 1}, grey{0.5, 0.5, 0.5, 1}, line{0, 0, 1, 1};
    // Every subview that is not a button counts as a separator, in the order they were added.
    const auto separators = [](const TCTab& tab) {
        std::vector<Rect> out;
        for (const auto& sub : tab.subviews()) {
            if (dynamic_cast<oskit::Button*>(sub.get()) == nullptr) out.push_back(sub->frame());
        }
        return out;
    };
    auto single = TCTab::create({0, 0, 90, 30}, 2, line);
    // The colours are, in order, the background of an unselected and of the selected item, then
    // the title of an unselected and of the selected one. The last two arguments are the font size
    // and the selected index.
    single->setItemsWithTitle({"All"}, white, red, black, white, 14, 0);
    EXPECT_TRUE(separators(*single).empty());

    auto tab = TCTab::create({0, 0, 90, 30}, 2, line);
    auto listener = std::make_shared<TabListener>();
    tab->setDelegate(listener);
    tab->setItemsWithTitle({"A", "B", "C"}, white, red, black, grey, 14, 1);
    // Three items share 90 points, so they meet at 30 and 60. A separator 2 wide is centred on
    // each meeting point and starts at 29 and 59; a single item has no neighbour and so no
    // separator.
    EXPECT_EQ(separators(*tab), (std::vector<Rect>{{29, 0, 2, 30}, {59, 0, 2, 30}}));
    // An item is found by its tag, 1000 plus its index.
    auto* a = dynamic_cast<oskit::Button*>(tab->viewWithTag(1000));
    auto* b = dynamic_cast<oskit::Button*>(tab->viewWithTag(1001));
    ASSERT_TRUE(a != nullptr && b != nullptr);
    EXPECT_EQ(a->frame(), (Rect{0, 0, 30, 30}));
    EXPECT_EQ(b->backgroundColor(), red);
    EXPECT_EQ(b->currentTitleColor(), grey);

    a->sendTouchUpInside();
    EXPECT_EQ(listener->chosen, std::vector<int>{0});
    EXPECT_EQ(a->backgroundColor(), red);
    EXPECT_EQ(b->backgroundColor(), white);
    EXPECT_EQ(b->currentTitleColor(), black);
    // Selecting from code changes the colours but does not tell the delegate, so the list still
    // holds just the tap.
    tab->setTabStateIndex(2);
    EXPECT_EQ(listener->chosen, std::vector<int>{0});
    EXPECT_EQ(a->backgroundColor(), white);
}

TEST_F(BaseScreens, DotRingCaptionCyclesUntilDismissed) {
    auto ring = TCProgressDP::create({0, 0, 100, 100});
    EXPECT_EQ(ring->subviews().at(0)->subviews().size(), size_t(TCProgressDP::kDots));
    ring->showWithTitle("Loading");
    ASSERT_NE(ring->label(), nullptr);
    // The caption sits 8 points below the ring's height of 100.
    EXPECT_EQ(ring->label()->frame().y, 108);
    std::vector<std::string> captions = {ring->label()->text()};
    for (int i = 0; i < 4; ++i) {
        advance(TCProgressDP::kCaptionSeconds);
        captions.push_back(ring->label()->text());
    }
    // The first tick writes three dots again, so the opening caption is seen twice. From there
    // each tick takes one dot away, and after one dot it returns to three.
    EXPECT_EQ(captions, (std::vector<std::string>{"Loading...", "Loading...", "Loading..", "Loading.", "Loading..."}));
    std::weak_ptr<TCProgressDP> weak = ring;
    ring->dismiss();
    EXPECT_EQ(ring->label(), nullptr);
    EXPECT_TRUE(ring->subviews().empty());
    // Drops the test's own reference, so that only a timer could still hold the ring; the advance
    // gives the loop its chance to let a stopped one go.
    ring.reset();
    advance(TCProgressDP::kCaptionSeconds);
    EXPECT_TRUE(weak.expired());  // the stopped timer let the view go
}

TEST_F(BaseScreens, DotRingPulsesRoundItsDotsAsItIsDrawn) {
    auto ring = TCProgressDP::create({0, 0, 100, 100});
    // A reference into the ring's own views, valid only while the ring lives and is not dismissed,
    // since dismissing removes its subviews.
    const std::vector<std::shared_ptr<oskit::View>>& dots = ring->subviews().at(0)->subviews();
    oskit::ViewPainter painter;  // at the main loop's time
    // How many pixels of each dot's place are drawn (over white, at scale 1).
    const auto drawn = [&] {
        // Each count starts from a fresh white picture, so what an earlier moment drew is not
        // counted again. A pixel counts once its red falls below 250, which leaves out the
        // faintest edge pixels.
        std::vector<uint8_t> rgba(100 * 100 * 4, 255);
        painter.paint({ring.get()}, nullptr, rgba.data(), 100, 100, 1);
        std::vector<int> counts;
        for (const auto& dot : dots) {
            const Rect f = dot->frame();
            int n = 0;
            for (int y = int(f.y); y < int(f.y + f.height); ++y)
                for (int x = int(f.x); x < int(f.x + f.width); ++x) n += rgba[(size_t(y) * 100 + x) * 4] < 250 ? 1 : 0;
            counts.push_back(n);
        }
        return counts;
    };
    EXPECT_EQ(drawn(), std::vector<int>(TCProgressDP::kDots, 0));  // nothing before the pulse
    ring->show();
    // The first dot whole, the others not begun.
    const std::vector<int> start = drawn();
    EXPECT_GT(start[0], 100);  // of a disc of 13 points, 133 pixels
    EXPECT_EQ(start[1], 0);
    // Half a pulse on: the first at half its size, the second, a ninth behind, larger;
    // the last not yet begun.
    advance(TCProgressDP::kPulseSeconds / 2);
    const std::vector<int> half = drawn();
    EXPECT_GT(half[0], 0);
    // Half the diameter is a quarter of the area, about 33 of 133 pixels, so the count falls well
    // below half.
    EXPECT_LT(half[0], start[0] / 2);
    EXPECT_GT(half[1], half[0]);
    EXPECT_EQ(half[TCProgressDP::kDots - 1], 0);
    // A whole pulse later the dots that had begun look the same; the last has begun.
    advance(TCProgressDP::kPulseSeconds);
    const std::vector<int> again = drawn();
    EXPECT_NEAR(again[0], half[0], 2);
    EXPECT_NEAR(again[1], half[1], 2);
    EXPECT_GT(again[TCProgressDP::kDots - 1], 0);
}

// The icon loader against a loopback server, with a real main thread for the replies.
class IconLoader : public omsa_test::SdkFixture {};

TEST_F(IconLoader, UrlIconsComeThroughTheCacheAndNamesFromTheBundle) {
    omsa_test::TempDir pictures;
    ASSERT_TRUE(omsa_test::writeSolidPng(pictures / "icon.png", 4, 3));
    const std::string png = omsa_test::readFile(pictures / "icon.png");
    // Atomic because the server counts on a thread of its own. The server is declared after the
    // counter and the picture, so it is gone before the things its handler refers to.
    std::atomic<int> served{0};
    omsa_test::LoopbackServer server;
    server.http().Get("/icon.png", [&](const httplib::Request&, httplib::Response& res) {
        ++served;
        res.set_content(png, "image/png");
    });
    // The reply succeeds and claims to be a picture, but its bytes cannot be decoded, so the view
    // must keep its placeholder.
    server.http().Get("/broken.png", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("not a picture", "image/png");
    });
    ASSERT_TRUE(server.start());
    writeBundleFile("VURIZ.bundle/tc_noPic.png", png);
    const std::string url = server.url("/icon.png");

    auto first = std::make_shared<oskit::ImageView>(nullptr);
    auto broken = std::make_shared<oskit::ImageView>(nullptr);
    m_kMain.run([&] {
        // The cache is shared by the process; starting empty makes the first view really ask the
        // server.
        TCImageCache::shared().clear();
        UIImageViewTCExtension::setGameIconWithUrlStr(first, url, "tc_noPic.png");
        UIImageViewTCExtension::setGameIconWithUrlStr(broken, server.url("/broken.png"), "tc_noPic.png");
        EXPECT_EQ(first->image()->name(), "tc_noPic.png");  // the placeholder meanwhile
    });
    // Waits on the test's thread and not inside run(), since the main thread has to stay free to
    // handle the replies.
    ASSERT_TRUE(SDKHttp::shared().waitForIdle(omsa_test::kGiveUp));
    m_kMain.run([&] {
        // A failed ASSERT here leaves only the lambda, so the count of requests at the end is
        // still checked.
        ASSERT_NE(first->image(), nullptr);
        EXPECT_EQ(first->image()->size(), (oskit::Size{4, 3}));
        EXPECT_EQ(broken->image()->name(), "tc_noPic.png");
        // Kept by URL: another view gets it at once, without asking the server again.
        auto second = std::make_shared<oskit::ImageView>(nullptr);
        UIImageViewTCExtension::setGameIconWithUrlStr(second, url, "");
        // Compares pointers: both views share one decoded image, not two equal copies.
        EXPECT_EQ(second->image(), first->image());
        // A name, not a URL: the bundle's picture.
        UIImageViewTCExtension::setGameIconWithUrlStr(second, "not a url", "tc_noPic.png");
        EXPECT_EQ(second->image()->name(), "tc_noPic.png");
        TCImageCache::shared().clear();
    });
    EXPECT_EQ(served.load(), 1);
}

}  // namespace OMSA_UNITY_ID
