#pragma once
// A test of the game SDK facade against the publisher mock: the settings name the mock
// and a signing key of the test's own, the events go to a file of the test, and the
// game's window is shown (the facade's toasts go there).
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SdkFixture.h"
#include "oskit/EventLog.h"
#include "oskit/Window.h"
#include "sdk/ZUGAMESDK/NetWorkManager/SDKHttp.h"
#include "servers/PublisherMock.h"
#include "support/GiveUp.h"

namespace omsa_test {

inline const std::string kTestSignKey = "0123456789abcdef0123456789abcdef";

class PublisherFixture : public SdkFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_kPublisher.start());
        writeSettings({{"publisherServer", m_kPublisher.server()}, {"publisherSignKey", kTestSignKey}});
        std::string error;
        ASSERT_TRUE(oskit::EventLog::shared().open(eventsPath(), error)) << error;
        m_kMain.run([this] {
            m_pWindow = oskit::Window::create({0, 0, 1024, 768});
            m_pWindow->makeKeyAndVisible();
        });
    }
    void TearDown() override {
        m_kPublisher.loopback().release();
        EXPECT_TRUE(SDKHttp::shared().waitForIdle(omsa_test::kGiveUp));
        m_kMain.run([this] {
            // A login window still open and its screen hold each other.
            for (const auto& window : oskit::Window::windows()) window->setRootViewController(nullptr);
            m_pWindow.reset();
        });
        oskit::EventLog::shared().close();
    }

    std::string eventsPath() const { return m_kDir / "events.jsonl"; }
    // The events of that kind written so far.
    std::vector<nlohmann::json> events(const std::string& kind) const {
        std::vector<nlohmann::json> out;
        std::ifstream in(eventsPath());
        for (std::string line; std::getline(in, line);) {
            nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
            if (e.is_object() && e["event"] == kind) out.push_back(e);
        }
        return out;
    }
    // The texts of the toasts shown so far.
    std::vector<std::string> toasts() const {
        std::vector<std::string> out;
        for (const nlohmann::json& e : events("toast")) out.push_back(e.value("text", ""));
        return out;
    }
    // Waits until every transfer has been handled on the main thread.
    void settle() { EXPECT_TRUE(sdkIdle()); }

    PublisherMock m_kPublisher;
    std::shared_ptr<oskit::Window> m_pWindow;  // main thread
};

}  // namespace omsa_test
