#pragma once
// A user-centre test against the platform mock: a game window on a 390 by 844 screen,
// a person's finger on it (ScreenDriver), the helper button that opens the centre, and
// ways to wait for the replies in flight and read what was sent.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "ApiFixture.h"
#include "oskit/Device.h"
#include "oskit/NavigationController.h"
#include "oskit/ScreenDriver.h"
#include "oskit/TouchDispatcher.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuTabBarVC.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLHelperBtn.h"

namespace omsa_test {

inline constexpr double kScreenWidth = 390;

class CentreFixture : public ApiFixture {
protected:
    using Refusal = oskit::ScreenDriver::Refusal;

    void SetUp() override {
        ApiFixture::SetUp();
        oskit::Screen::main().setSize(kScreenWidth, 844);
        m_kMain.run([this] {
            m_pGame = oskit::Window::create({0, 0, kScreenWidth, 844});
            m_pGame->makeKeyAndVisible();
            m_pDispatcher = std::make_unique<oskit::TouchDispatcher>(
                *m_pGame, [](oskit::TouchPhase, const oskit::TouchSet&, const oskit::TouchEvent&) {});
            m_pDriver = std::make_unique<oskit::ScreenDriver>(*m_pDispatcher);
        });
    }
    void TearDown() override {
        m_kMock.releaseHeld();
        m_kMain.run([this] {
            QDLHelperBtn::distroyShared();
            m_pTabs.reset();
            m_pDriver.reset();
            m_pDispatcher.reset();
            m_pGame.reset();
            for (const auto& w : oskit::Window::windows()) w->setHidden(true);
        });
        ShareVale::sharedInstance().setIsHideSuspend(false);
        oskit::Screen::main().setSize(1024, 768);
        ApiFixture::TearDown();
    }

    // A tap on the helper button: the user centre opens on its account tab.
    void open() {
        m_kMain.run([this] {
            QDLHelperBtn::show();
            ASSERT_EQ(m_pDriver->tap("QDLHelperBtn"), Refusal::None);
            const std::shared_ptr<oskit::Window>& window = QDLHelperBtn::shared()->keyWindow();
            ASSERT_TRUE(window);
            m_pTabs = std::dynamic_pointer_cast<TCSuTabBarVC>(window->rootViewController()->presentedViewController());
            ASSERT_TRUE(m_pTabs);
        });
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
    void tap(const std::string& target) {
        m_kMain.run([&] { EXPECT_EQ(m_pDriver->tap(target), Refusal::None) << target; });
    }
    void tapRow(size_t row) {
        m_kMain.run([&] { EXPECT_EQ(m_pDriver->tapRow("TableView", row), Refusal::None) << row; });
    }
    bool shows(const std::string& text) {
        return m_kMain.run([&] { return m_pDriver->find(text).refusal == Refusal::None; });
    }
    // Lets every reply in flight be handled, what their handlers posted run, and
    // animations end.
    void settle() {
        EXPECT_TRUE(SDKHttp::shared().waitForIdle(std::chrono::seconds(20)));
        m_kMain.run([] {});
        m_kMain.run([this] { ASSERT_TRUE(m_kMain.loop().advance(std::chrono::seconds(1))); });
    }
    std::vector<PlatformMock::Request> sent(const std::string& path) {
        std::vector<PlatformMock::Request> out;
        for (const auto& r : m_kMock.requests()) {
            if (r.path == path) out.push_back(r);
        }
        return out;
    }

    std::shared_ptr<oskit::Window> m_pGame;                 // main thread
    std::unique_ptr<oskit::TouchDispatcher> m_pDispatcher;  // main thread
    std::unique_ptr<oskit::ScreenDriver> m_pDriver;         // main thread
    std::shared_ptr<TCSuTabBarVC> m_pTabs;                  // main thread
};

}  // namespace omsa_test
