#include "oskit/ViewController.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "oskit/VirtualClock.h"
#include "oskit/NavigationController.h"
#include "oskit/RunLoop.h"
#include "oskit/TabBarController.h"
#include "oskit/TouchDispatcher.h"
#include "oskit/Window.h"

namespace oskit {
namespace OMSA_UNITY_ID {

using namespace std::chrono_literals;

class Probe : public ViewController {
public:
    Probe(std::string name, std::vector<std::string>& log) : m_sName(std::move(name)), m_kLog(log) {}
    void viewDidLoad() override { m_kLog.push_back(m_sName + " load"); }
    void viewWillAppear(bool) override { m_kLog.push_back(m_sName + " willAppear"); }
    void viewDidAppear(bool) override { m_kLog.push_back(m_sName + " didAppear"); }
    void viewWillDisappear(bool) override { m_kLog.push_back(m_sName + " willDisappear"); }
    void viewDidDisappear(bool) override { m_kLog.push_back(m_sName + " didDisappear"); }

private:
    std::string m_sName;
    std::vector<std::string>& m_kLog;
};

struct Lifecycle : ::testing::Test {
    std::shared_ptr<test::VirtualClock> clock = std::make_shared<test::VirtualClock>();
    std::shared_ptr<RunLoop> main = RunLoop::create(clock);
    std::vector<std::string> log;
    std::shared_ptr<Window> window = Window::create({0, 0, 320, 480});
    std::shared_ptr<Probe> a = std::make_shared<Probe>("A", log);
    std::shared_ptr<Probe> b = std::make_shared<Probe>("B", log);
    std::shared_ptr<Probe> c = std::make_shared<Probe>("C", log);

    void SetUp() override { RunLoop::setMain(main); }
    void TearDown() override { RunLoop::setMain(nullptr); }
    // The transition's time passes; the log marks where.
    void wait() {
        log.push_back("|");
        main->advance(std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(ViewController::kTransitionSeconds)));
    }
};

TEST_F(Lifecycle, SequencesGiveTheirCallbacksInOrder) {
    using Steps = std::function<void(Lifecycle&)>;
    const struct Case {
        const char* name;
        Steps steps;
        std::vector<std::string> expected;
    } cases[] = {
        {"shown with its window",
         [](Lifecycle& t) {
             t.window->setRootViewController(t.a);
             t.window->makeKeyAndVisible();
         },
         {"A load", "A willAppear", "A didAppear"}},
        {"push and pop, animated",
         [](Lifecycle& t) {
             t.window->setRootViewController(std::make_shared<NavigationController>(t.a));
             t.window->makeKeyAndVisible();
             t.log.clear();
             t.a->navigationController()->pushViewController(t.b, true);
             t.wait();
             t.a->navigationController()->popViewController(true);
             t.wait();
         },
         {"A willDisappear", "B load", "B willAppear", "|", "A didDisappear", "B didAppear", "B willDisappear",
          "A willAppear", "|", "B didDisappear", "A didAppear"}},
        {"present and dismiss",
         [](Lifecycle& t) {
             t.window->setRootViewController(t.a);
             t.window->makeKeyAndVisible();
             t.log.clear();
             t.a->presentViewController(t.c, true, [&t] { t.log.push_back("presented"); });
             t.wait();
             t.c->dismissViewController(false, [&t] { t.log.push_back("dismissed"); });
         },
         {"C load", "A willDisappear", "C willAppear", "|", "A didDisappear", "C didAppear", "presented",
          "C willDisappear", "A willAppear", "C didDisappear", "A didAppear", "dismissed"}},
        {"present over full screen, then the window hides",
         [](Lifecycle& t) {
             t.window->setRootViewController(t.a);
             t.window->makeKeyAndVisible();
             t.log.clear();
             t.c->setModalPresentationStyle(ViewController::PresentationStyle::OverFullScreen);
             t.a->presentViewController(t.c, false);
             t.window->setHidden(true);
         },
         {"C load", "C willAppear", "C didAppear", "C willDisappear", "C didDisappear", "A willDisappear",
          "A didDisappear"}},
        {"dismissed while its window takes the host away: it still hears that it went",
         [](Lifecycle& t) {
             t.window->setRootViewController(t.a);
             t.window->makeKeyAndVisible();
             t.a->presentViewController(t.c, false);
             t.log.clear();
             t.c->dismissViewController(true, [&t] { t.log.push_back("dismissed"); });
             t.window->setRootViewController(nullptr);
             t.a.reset();
             t.wait();
         },
         {"C willDisappear", "A willAppear", "A willDisappear", "A didDisappear", "|", "C didDisappear"}},
        {"tab switch",
         [](Lifecycle& t) {
             auto tabs = std::make_shared<TabBarController>();
             tabs->setViewControllers({t.a, t.b});
             t.window->setRootViewController(tabs);
             t.window->makeKeyAndVisible();
             t.log.clear();
             tabs->setSelectedIndex(1);
             tabs->setSelectedIndex(1);
         },
         {"A willDisappear", "B load", "B willAppear", "A didDisappear", "B didAppear"}},
        {"a page pushed while the window is hidden hears nothing until it shows",
         [](Lifecycle& t) {
             auto nav = std::make_shared<NavigationController>(t.a);
             t.window->setRootViewController(nav);
             nav->pushViewController(t.b, true);
             t.wait();
             t.window->makeKeyAndVisible();
         },
         {"A load", "B load", "|", "B willAppear", "B didAppear"}},
    };
    for (const Case& c : cases) {
        Lifecycle& t = *this;
        t.window = Window::create({0, 0, 320, 480});  // the last case's goes, and says so
        t.a = std::make_shared<Probe>("A", t.log);
        t.b = std::make_shared<Probe>("B", t.log);
        t.c = std::make_shared<Probe>("C", t.log);
        t.log.clear();
        c.steps(t);
        EXPECT_EQ(t.log, c.expected) << c.name;
    }
}

// A page that fills what its bars leave, laid out whenever its size changes or it appears.
class FillPage : public ViewController {
public:
    void viewDidLoad() override {
        fill = std::make_shared<View>();
        view()->addSubview(fill);
    }
    void viewDidLayoutSubviews() override { fill->setFrame(contentArea()); }
    std::shared_ptr<View> fill;
};

TEST_F(Lifecycle, PagesFillTheAreaTheirBarsLeave) {
    auto root = std::make_shared<FillPage>();
    auto pushed = std::make_shared<FillPage>();
    pushed->setHidesBottomBarWhenPushed(true);
    auto nav = std::make_shared<NavigationController>(root);
    auto tabs = std::make_shared<TabBarController>();
    tabs->setViewControllers({nav, a});
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    // The tab's page ends above the tab bar; the page fills it below the navigation bar.
    EXPECT_EQ(nav->view()->frame(), (Rect{0, 0, 320, 480 - 49}));
    EXPECT_EQ(root->fill->frame(), (Rect{0, 44, 320, 480 - 49 - 44}));
    // Pushed over a hidden tab bar, a page takes the whole height: no strip is left where
    // the bar was.
    nav->pushViewController(pushed, false);
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    EXPECT_EQ(pushed->view()->frame(), (Rect{0, 0, 320, 480}));
    EXPECT_EQ(pushed->fill->frame(), (Rect{0, 44, 320, 480 - 44}));
    // Back at the root, the bar and the root's area come back.
    nav->popViewController(false);
    EXPECT_FALSE(tabs->tabBar()->isHidden());
    EXPECT_EQ(root->view()->frame(), (Rect{0, 0, 320, 480 - 49}));
    EXPECT_EQ(root->fill->frame(), (Rect{0, 44, 320, 480 - 49 - 44}));
    // Without its navigation bar, the area starts at the top.
    nav->setNavigationBarHidden(true);
    EXPECT_EQ(root->contentArea(), (Rect{0, 0, 320, 480 - 49}));
    // A page in no container has its whole view.
    auto alone = std::make_shared<FillPage>();
    EXPECT_EQ(alone->contentArea(), alone->view()->bounds());
}

TEST_F(Lifecycle, ACompletionReachingAGoneControllerDoesNothing) {
    window->setRootViewController(a);
    window->makeKeyAndVisible();
    bool completed = false;
    a->presentViewController(c, true, [&] { completed = true; });
    window->setRootViewController(nullptr);
    a.reset();
    c.reset();
    wait();
    EXPECT_FALSE(completed);
    EXPECT_EQ(main->pendingCount(), 0u);
}

TEST_F(Lifecycle, PresentingRefusesAControllerThatIsAlreadyShown) {
    window->setRootViewController(a);
    window->makeKeyAndVisible();
    EXPECT_TRUE(a->presentViewController(c, false));
    EXPECT_FALSE(a->presentViewController(c, false));
    auto nav = std::make_shared<NavigationController>(b);
    EXPECT_FALSE(a->presentViewController(b, false)) << "b has a parent";
    // Presenting from a presented controller stacks on top; dismissing the lower one
    // takes both away.
    auto d = std::make_shared<Probe>("D", log);
    EXPECT_TRUE(c->presentViewController(d, false));
    EXPECT_EQ(c->presentedViewController(), d);
    EXPECT_TRUE(a->dismissViewController(false));
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_EQ(d->presentingViewController(), nullptr);
    EXPECT_TRUE(a->isOnScreen());
    EXPECT_FALSE(d->isOnScreen());
    EXPECT_FALSE(a->dismissViewController(false));
}

// A finger swipes from (x0, y) to (x1, y + dy) on the screen in ten steps; mid, when
// given, runs after the fifth.
void swipe(TouchDispatcher& d, double x0, double y, double x1, double dy, const std::function<void()>& mid = {}) {
    auto touch = std::make_shared<Touch>(x0, y);
    const TouchEvent event{{touch}};
    d.dispatch(TouchPhase::Began, {touch}, event);
    for (int i = 1; i <= 10; ++i) {
        touch->moveTo(x0 + (x1 - x0) * i / 10, y + dy * i / 10, TouchPhase::Moved);
        d.dispatch(TouchPhase::Moved, {touch}, event);
        if (i == 5 && mid) mid();
    }
    touch->moveTo(x1, y + dy, TouchPhase::Ended);
    d.dispatch(TouchPhase::Ended, {touch}, event);
}

// The edge swipe of a navigation: the page follows the finger from the screen's left
// edge and leaves once let go past half the width; a shorter swipe, one that starts off
// the edge or goes mostly up or down, and the root alone are left as they are. A top
// with its own back button keeps the swipe from beginning unless the navigation lets it.
TEST_F(Lifecycle, AnEdgeSwipePopsTheTopWhenLetGoPastHalfTheWidth) {
    auto game = Window::create({0, 0, 320, 480});
    game->makeKeyAndVisible();
    TouchDispatcher touches(*game, [](TouchPhase, const TouchSet&, const TouchEvent&) {});
    auto nav = std::make_shared<NavigationController>(a);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    swipe(touches, 5, 200, 300, 0);  // only the root: nothing to pop
    nav->pushViewController(b, false);
    log.clear();
    double midway = -1;
    swipe(touches, 5, 200, 150, 0, [&] { midway = b->view()->frame().x; });
    EXPECT_EQ(midway, 72.5);  // halfway to 150 from 5
    swipe(touches, 40, 200, 300, 0);  // off the edge
    swipe(touches, 5, 200, 50, 120);  // mostly down
    EXPECT_EQ(nav->topViewController(), b.get());
    EXPECT_EQ(b->view()->frame().x, 0);
    EXPECT_TRUE(log.empty()) << log.front();

    b->navigationItem().leftBarButtonItems = {BarButtonItem{}};
    swipe(touches, 5, 200, 300, 0);
    EXPECT_EQ(nav->topViewController(), b.get());
    nav->interactivePopGestureRecognizer()->setShouldBegin([](GestureRecognizer&) { return true; });
    swipe(touches, 5, 200, 300, 0);
    EXPECT_EQ(nav->topViewController(), a.get());
    wait();
    EXPECT_EQ(log, (std::vector<std::string>{"B willDisappear", "A willAppear", "|", "B didDisappear", "A didAppear"}));
    EXPECT_EQ(a->view()->frame().x, 0);
}

}  // namespace OMSA_UNITY_ID
}  // namespace oskit
