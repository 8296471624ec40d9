#pragma once
// A user-centre screen against the platform mock, on a 390 by 844 screen: shown alone
// through the harness's "sdk show", hosted in a navigation on a window of its own, or
// reached in the user centre opened by a tap on the helper button; driven as a player
// would (taps through the screen driver) and read back from the screen, the mock's
// records and the event log (toasts, the pasteboard).
#include <gtest/gtest.h>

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
#include "support/TempDir.h"
#include "tarkoBT/SdkHarness.h"

namespace omsa_test {

class CentreScreens : public ApiFixture {
protected:
    using Refusal = oskit::ScreenDriver::Refusal;

    void SetUp() override {
        ApiFixture::SetUp();
        oskit::Screen::main().setSize(390, 844);
        std::string error;
        ASSERT_TRUE(oskit::EventLog::shared().open(m_kDir / "events.jsonl", error)) << error;
        m_kMain.run([this] {
            ShareVale::sharedInstance().setXiaohao_id(42);
            ShareVale::sharedInstance().setIosWapBoxUrl(std::string("https://box.test/get"));
            m_pGame = oskit::Window::create({0, 0, 390, 844});
            m_pGame->makeKeyAndVisible();
            m_pDispatcher = std::make_unique<oskit::TouchDispatcher>(
                *m_pGame, [](oskit::TouchPhase, const oskit::TouchSet&, const oskit::TouchEvent&) {});
            m_pDriver = std::make_unique<oskit::ScreenDriver>(*m_pDispatcher);
            m_pHarness = std::make_unique<SdkHarness>();
        });
    }
    void TearDown() override {
        m_kMock.releaseHeld();
        EXPECT_TRUE(SDKHttp::shared().waitForIdle(std::chrono::seconds(20)));
        m_kMain.run([this] {
            QDLHelperBtn::distroyShared();
            m_pHosts.clear();
            m_pHarness.reset();
            m_pDriver.reset();
            m_pDispatcher.reset();
            m_pGame.reset();
            for (const auto& w : oskit::Window::windows()) w->setHidden(true);
        });
        oskit::EventLog::shared().close();
        oskit::Screen::main().setSize(1024, 768);
        ApiFixture::TearDown();
    }

    // The screen through the harness's "sdk show NAME JSON".
    void show(const std::string& name, const std::string& inputs = "") {
        m_kMain.run([&] {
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
            auto window = oskit::Window::create({0, 0, 390, 844});
            auto nav = std::make_shared<TCNavigationController>(screen);
            nav->setNavigationBarHidden(true);
            window->setRootViewController(nav);
            window->makeKeyAndVisible();
            m_pHosts.push_back(window);
            return screen;
        });
    }
    // A tap on the helper button; the user centre it presents.
    std::shared_ptr<TCSuTabBarVC> openCentre() {
        return m_kMain.run([this] {
            QDLHelperBtn::show();
            EXPECT_EQ(m_pDriver->tap("QDLHelperBtn"), Refusal::None);
            const std::shared_ptr<oskit::Window>& window = QDLHelperBtn::shared()->keyWindow();
            if (!window) return std::shared_ptr<TCSuTabBarVC>();
            return std::dynamic_pointer_cast<TCSuTabBarVC>(window->rootViewController()->presentedViewController());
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
    bool shows(const std::string& target) {
        return m_kMain.run([&] { return m_pDriver->find(target).refusal == Refusal::None; });
    }
    // The dump node of what the target names on screen; null when nothing shows.
    nlohmann::json node(const std::string& target) {
        return m_kMain.run([&] {
            const oskit::ScreenDriver::Found found = m_pDriver->find(target);
            return found.view ? nlohmann::json(oskit::ScreenDriver::dumpView(*found.view)) : nlohmann::json();
        });
    }
    // Lets every reply in flight be handled, and what their handlers posted run; twice,
    // for the requests those handlers sent (a list loaded again after a claim).
    void settle() {
        for (int round = 0; round < 2; ++round) {
            EXPECT_TRUE(SDKHttp::shared().waitForIdle(std::chrono::seconds(20)));
            m_kMain.run([] {});
            m_kMain.run([] {});
        }
    }
    void advance(std::chrono::milliseconds t) {
        m_kMain.run([this, t] { ASSERT_TRUE(m_kMain.loop().advance(t)); });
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

    std::shared_ptr<oskit::Window> m_pGame;                 // main thread
    std::unique_ptr<oskit::TouchDispatcher> m_pDispatcher;  // main thread
    std::unique_ptr<oskit::ScreenDriver> m_pDriver;         // main thread
    std::unique_ptr<SdkHarness> m_pHarness;                 // main thread
    std::vector<std::shared_ptr<oskit::Window>> m_pHosts;   // main thread
};

}  // namespace omsa_test
