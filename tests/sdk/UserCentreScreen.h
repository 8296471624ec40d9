#pragma once
// An SDK test of a user-centre screen or form against the platform mock: a game window
// that a finger can touch, the event log (toasts) in the test's directory, and the ways
// to show a form in its dimming cover or a screen in a navigation controller, tap what
// shows, let replies be handled and read what was sent and toasted.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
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
#include "sdk/ZUGAMESDK/TevCmsUI/TCNavigationController.h"
#include "support/TempDir.h"

namespace omsa_test {

class UserCentreScreen : public ApiFixture {
protected:
    void SetUp() override {
        ApiFixture::SetUp();
        oskit::Screen::main().setSize(390, 844);
        std::string error;
        ASSERT_TRUE(oskit::EventLog::shared().open(m_kDir / "events.jsonl", error)) << error;
        m_kMain.run([this] {
            m_pWindow = oskit::Window::create({0, 0, 390, 844});
            m_pWindow->makeKeyAndVisible();
            m_pDispatcher = std::make_unique<oskit::TouchDispatcher>(
                *m_pWindow, [](oskit::TouchPhase, const oskit::TouchSet&, const oskit::TouchEvent&) {});
            m_pDriver = std::make_unique<oskit::ScreenDriver>(*m_pDispatcher);
        });
    }
    void TearDown() override {
        m_kMock.releaseHeld();
        settle();
        m_kMain.run([this] {
            if (m_pHost && m_pHost->presentedViewController()) m_pHost->dismissViewController(false);
            m_pHost.reset();
            m_pDriver.reset();
            m_pDispatcher.reset();
            m_pWindow->setHidden(true);
            m_pWindow.reset();
        });
        oskit::EventLog::shared().close();
        oskit::Screen::main().setSize(1024, 768);
        ApiFixture::TearDown();
    }

    // The form, centred in a cover ("cover") of the window's size.
    template <class Form>
    std::shared_ptr<Form> cover(std::shared_ptr<Form> form) {
        m_kMain.run([this, &form] {
            auto dim = std::make_shared<oskit::View>(m_pWindow->bounds());
            dim->setAccessibilityIdentifier("cover");
            form->setCenter(dim->bounds().center());
            dim->addSubview(form);
            m_pWindow->addSubview(dim);
        });
        return form;
    }
    bool covered() {
        return m_kMain.run([this] {
            for (const auto& sub : m_pWindow->subviews()) {
                if (sub->accessibilityIdentifier() == "cover") return true;
            }
            return false;
        });
    }
    // The screen as the root of a navigation controller that the window's root presents.
    template <class Screen>
    std::shared_ptr<Screen> present(std::shared_ptr<Screen> screen) {
        m_kMain.run([this, &screen] {
            m_pHost = std::make_shared<Host>();
            m_pWindow->setRootViewController(m_pHost);
            m_pHost->presentViewController(std::make_shared<TCNavigationController>(screen), false);
        });
        settle();
        return screen;
    }
    // The screen on top of the presented navigation.
    oskit::ViewController* topScreen() {
        return m_kMain.run([this]() -> oskit::ViewController* {
            auto* nav = dynamic_cast<oskit::NavigationController*>(m_pHost->presentedViewController().get());
            return nav ? nav->topViewController() : nullptr;
        });
    }

    void tap(const std::string& target) {
        m_kMain.run([&] { EXPECT_EQ(m_pDriver->tap(target), oskit::ScreenDriver::Refusal::None) << target; });
    }
    // Every reply handled, and what the handlers posted run.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(SDKHttp::shared().waitForIdle(std::chrono::seconds(20)));
            m_kMain.run([] {});
        }
    }
    void advance(std::chrono::milliseconds t) {
        m_kMain.run([this, t] { ASSERT_TRUE(m_kMain.loop().advance(t)); });
        settle();
    }
    std::vector<PlatformMock::Request> sent(const std::string& path) {
        std::vector<PlatformMock::Request> out;
        for (const auto& r : m_kMock.requests()) {
            if (r.path == path) out.push_back(r);
        }
        return out;
    }
    // The texts toasted so far, in order.
    std::vector<std::string> toasts() {
        std::vector<std::string> out;
        std::istringstream lines(readFile(m_kDir / "events.jsonl"));
        for (std::string line; std::getline(lines, line);) {
            const nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
            if (e.is_object() && e["event"] == "toast") out.push_back(e["text"].get<std::string>());
        }
        return out;
    }

    // The window's root: it presents the screen's navigation and is no screen itself.
    class Host : public oskit::ViewController {
    public:
        bool isScreen() const override { return false; }
    };

    std::shared_ptr<oskit::Window> m_pWindow;               // main thread
    std::unique_ptr<oskit::TouchDispatcher> m_pDispatcher;  // main thread
    std::unique_ptr<oskit::ScreenDriver> m_pDriver;         // main thread
    std::shared_ptr<Host> m_pHost;                          // main thread
};

}  // namespace omsa_test
