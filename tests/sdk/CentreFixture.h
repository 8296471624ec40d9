#pragma once
// A user-centre test against the platform mock, on a 390 by 844 screen: a game window
// that a person's finger can touch (ScreenDriver) and the event log in the test's
// directory. A screen is reached in the user centre that a tap on the helper button
// opens, shown alone through the harness's "sdk show", hosted in a navigation on a
// window of its own, presented from the game window, or, for a form, laid in a dimming
// cover; then driven by taps and read back from the screen, the mock's records and the
// events (toasts, screens, opened URLs).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ApiFixture.h"
#include "oskit/Device.h"
#include "oskit/EventLog.h"
#include "oskit/NavigationController.h"
#include "oskit/ScreenDriver.h"
#include "oskit/TouchDispatcher.h"
#include "oskit/Window.h"
#include "sdk/ZUGAMESDK/NetWorkManager/SDKHttp.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuTabBarVC.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLHelperBtn.h"
#include "sdk/ZUGAMESDK/TevCmsUI/TCNavigationController.h"
#include "support/GiveUp.h"
#include "support/TempDir.h"
#include "support/Watched.h"
#include "tarkoBT/SdkHarness.h"

namespace omsa_test {

inline constexpr double kScreenWidth = 390;

class CentreFixture : public ApiFixture {
protected:
    using Refusal = oskit::ScreenDriver::Refusal;

    void SetUp() override {
        ApiFixture::SetUp();
        oskit::Screen::main().setSize(kScreenWidth, 844);
        std::string error;
        ASSERT_TRUE(oskit::EventLog::shared().open(m_kDir / "events.jsonl", error)) << error;
        m_kMain.run([this] {
            // The sub-account played and the game box's address, as a login leaves them.
            ShareVale::sharedInstance().setXiaohao_id(42);
            ShareVale::sharedInstance().setIosWapBoxUrl(std::string("https://box.test/get"));
            m_pGame = oskit::Window::create({0, 0, kScreenWidth, 844});
            m_pGame->makeKeyAndVisible();
            m_pDispatcher = std::make_unique<oskit::TouchDispatcher>(
                *m_pGame, [](oskit::TouchPhase, const oskit::TouchSet&, const oskit::TouchEvent&) {});
            m_pDriver = std::make_unique<oskit::ScreenDriver>(*m_pDispatcher);
        });
    }
    void TearDown() override {
        m_kMock.releaseHeld();
        EXPECT_TRUE(SDKHttp::shared().waitForIdle(omsa_test::kGiveUp));
        m_kMain.run([this] {
            if (m_pHost && m_pHost->presentedViewController()) m_pHost->dismissViewController(false);
            QDLHelperBtn::distroyShared();
            m_pTabs = {};
            m_pHost.reset();
            m_pHosts.clear();
            m_pHarness.reset();
            m_pDriver.reset();
            m_pDispatcher.reset();
            m_pGame.reset();
            for (const auto& w : oskit::Window::windows()) w->setHidden(true);
        });
        ShareVale::sharedInstance().setIsHideSuspend(false);
        oskit::EventLog::shared().close();
        oskit::Screen::main().setSize(1024, 768);
        ApiFixture::TearDown();
    }

    // A tap on the helper button: the user centre opens on its account tab.
    omsa_test::Watched<TCSuTabBarVC> open() {
        m_kMain.run([this] {
            QDLHelperBtn::show();
            ASSERT_EQ(m_pDriver->tap("QDLHelperBtn"), Refusal::None);
            const std::shared_ptr<oskit::Window>& window = QDLHelperBtn::shared()->keyWindow();
            ASSERT_TRUE(window);
            const auto tabs =
                std::dynamic_pointer_cast<TCSuTabBarVC>(window->rootViewController()->presentedViewController());
            ASSERT_TRUE(tabs);
            m_pTabs = tabs;
        });
        return m_pTabs;
    }
    // The screen on top of the tab's navigation.
    template <class T>
    std::shared_ptr<T> topOf(size_t tab) {
        return m_kMain.run([&] {
            auto* nav = dynamic_cast<oskit::NavigationController*>(m_pTabs->viewControllers()[tab].get());
            oskit::ViewController* shown = nav ? nav->topViewController() : nullptr;
            return shown ? std::dynamic_pointer_cast<T>(shown->shared_from_this()) : nullptr;
        });
    }
    // The screen on top of the selected tab's navigation.
    template <class T>
    std::shared_ptr<T> topOfSelected() {
        return topOf<T>(m_kMain.run([this] { return m_pTabs->selectedIndex(); }));
    }

    // The screen through the harness's "sdk show NAME JSON".
    void show(const std::string& name, const std::string& inputs = "") {
        m_kMain.run([&] {
            if (!m_pHarness) m_pHarness = std::make_unique<SdkHarness>();
            std::string error;
            EXPECT_TRUE(m_pHarness->show(name, inputs, error)) << error;
        });
    }
    // The controller as the root of a navigation on a window of its own, its view loaded;
    // the bar hidden, as a page of a tab's container lies below it.
    template <class T>
    std::shared_ptr<T> host() {
        return m_kMain.run([this] {
            auto screen = std::make_shared<T>();
            auto window = oskit::Window::create({0, 0, kScreenWidth, 844});
            auto nav = std::make_shared<TCNavigationController>(screen);
            nav->setNavigationBarHidden(true);
            window->setRootViewController(nav);
            window->makeKeyAndVisible();
            m_pHosts.push_back(window);
            return screen;
        });
    }
    // The screen as the root of a navigation controller that the game window's root
    // presents; its first replies handled.
    template <class Screen>
    std::shared_ptr<Screen> present(std::shared_ptr<Screen> screen) {
        m_kMain.run([this, &screen] {
            m_pHost = std::make_shared<Host>();
            m_pGame->setRootViewController(m_pHost);
            m_pHost->presentViewController(std::make_shared<TCNavigationController>(screen), false);
        });
        handleReplies();
        return screen;
    }
    // The screen on top of the presented navigation.
    oskit::ViewController* topScreen() {
        return m_kMain.run([this]() -> oskit::ViewController* {
            auto* nav = dynamic_cast<oskit::NavigationController*>(m_pHost->presentedViewController().get());
            return nav ? nav->topViewController() : nullptr;
        });
    }
    // The form, centred in a cover ("cover") of the game window's size.
    template <class Form>
    std::shared_ptr<Form> cover(std::shared_ptr<Form> form) {
        m_kMain.run([this, &form] {
            auto dim = std::make_shared<oskit::View>(m_pGame->bounds());
            dim->setAccessibilityIdentifier("cover");
            form->setCenter(dim->bounds().center());
            dim->addSubview(form);
            m_pGame->addSubview(dim);
        });
        return form;
    }
    bool covered() {
        return m_kMain.run([this] {
            for (const auto& sub : m_pGame->subviews()) {
                if (sub->accessibilityIdentifier() == "cover") return true;
            }
            return false;
        });
    }

    void tap(const std::string& target) {
        m_kMain.run([&] { EXPECT_EQ(m_pDriver->tap(target), Refusal::None) << target; });
    }
    Refusal tryTap(const std::string& target) {
        return m_kMain.run([&] { return m_pDriver->tap(target); });
    }
    void tapRow(size_t row) {
        m_kMain.run([&] { EXPECT_EQ(m_pDriver->tapRow("TableView", row), Refusal::None) << row; });
    }
    // Whether the target is on screen: there and not hidden, whether or not it takes a
    // touch (a fading toast shows and lets touches through).
    bool shows(const std::string& target) {
        return m_kMain.run([&] {
            const Refusal refusal = m_pDriver->find(target).refusal;
            return refusal != Refusal::Missing && refusal != Refusal::Hidden;
        });
    }
    // The cell of the row of the screen's table.
    template <class Cell, class Screen>
    std::shared_ptr<Cell> cell(const Screen& screen, size_t row) {
        return m_kMain.run(
            [&] { return std::dynamic_pointer_cast<Cell>(screen->tableView()->cellForRowAtIndexPath({0, row})); });
    }
    // The dump node of what the target names on screen; null when nothing shows.
    nlohmann::json node(const std::string& target) {
        return m_kMain.run([&] {
            const oskit::ScreenDriver::Found found = m_pDriver->find(target);
            return found.view ? nlohmann::json(oskit::ScreenDriver::dumpView(*found.view)) : nlohmann::json();
        });
    }

    // Lets every reply in flight be handled and what their handlers posted run, again
    // while that sent more requests (a list loaded again after a claim); the clock stays.
    void handleReplies() { EXPECT_TRUE(sdkIdle()); }
    // The replies handled, then a second of the clock for the animations to end.
    void settle() {
        handleReplies();
        advance(std::chrono::seconds(1));
    }
    // The main loop's clock moves on: the timers due fire in order.
    void advance(std::chrono::milliseconds t) {
        m_kMain.run([this, t] { ASSERT_TRUE(m_kMain.loop().advance(t)); });
    }
    // Waits (bounded) for the first request to the path.
    PlatformMock::Request waitForPath(const std::string& path) {
        for (size_t n = m_kMock.requests().size();; ++n) {
            if (auto seen = sent(path); !seen.empty()) return seen.front();
            if (!m_kMock.waitForRequests(n + 1)) break;
        }
        ADD_FAILURE() << "no request to " << path;
        return {};
    }

    // The requests to the path so far.
    std::vector<PlatformMock::Request> sent(const std::string& path) {
        std::vector<PlatformMock::Request> out;
        for (const auto& r : m_kMock.requests()) {
            if (r.path == path) out.push_back(r);
        }
        return out;
    }
    // The events of the kind so far, in order.
    std::vector<nlohmann::json> events(const std::string& kind) {
        std::vector<nlohmann::json> out;
        std::istringstream lines(readFile(m_kDir / "events.jsonl"));
        for (std::string line; std::getline(lines, line);) {
            nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
            if (e.is_object() && e["event"] == kind) out.push_back(std::move(e));
        }
        return out;
    }
    // The texts of the toasts shown so far, in order.
    std::vector<std::string> toasts() {
        std::vector<std::string> out;
        for (const nlohmann::json& e : events("toast")) out.push_back(e.value("text", ""));
        return out;
    }

    // The game window's root when a screen is presented: no screen itself.
    class Host : public oskit::ViewController {
    public:
        bool isScreen() const override { return false; }
    };

    std::shared_ptr<oskit::Window> m_pGame;                 // main thread
    std::unique_ptr<oskit::TouchDispatcher> m_pDispatcher;  // main thread
    std::unique_ptr<oskit::ScreenDriver> m_pDriver;         // main thread
    omsa_test::Watched<TCSuTabBarVC> m_pTabs;               // main thread: the helper's window keeps it
    std::unique_ptr<SdkHarness> m_pHarness;                 // main thread, made by show()
    std::vector<std::shared_ptr<oskit::Window>> m_pHosts;   // main thread, by host()
    std::shared_ptr<Host> m_pHost;                          // main thread, by present()
};

}  // namespace omsa_test
