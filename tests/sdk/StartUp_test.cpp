// The platform's start-up: the SDK information request, the forced-update check and the
// update notice on the key window.
#include <gtest/gtest.h>

#include "SdkFixture.h"
#include "oskit/Application.h"
#include "oskit/Device.h"
#include "oskit/Window.h"
#include "sdk/ZUGAMESDK/API/TCPayAPI.h"
#include "sdk/ZUGAMESDK/API/TCmsSDK.h"
#include "sdk/ZUGAMESDK/API/VURizInitUtil.h"
#include "sdk/ZUGAMESDK/NetWorkManager/SDKHttp.h"
#include "sdk/ZUGAMESDK/TevCmsUI/TCUpdateView.h"
#include "servers/PlatformMock.h"
#include "support/GiveUp.h"
#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

using omsa_test::kTestTable;
using omsa_test::PlatformMock;

// Each test queues the mock's reply, runs the start-up on the main thread and then reads what it
// left. The update URL lives in a shared instance that outlasts a test, so it is cleared both
// before and after.
class StartUpTest : public omsa_test::SdkFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_kMock.start());
        writeSettings({{"platformServer", m_kMock.server()}});
        writeTCPlist({{"TEVCMS_APPID", "101"}, {"TEVCMS_GAMEID", "202"}, {"TEVCMS_AGENT", "agent7"}});
        m_kMain.run([this] {
            VURizInitUtil::sharedInstance().setUpdateUrl(std::nullopt);
            m_pWindow = oskit::Window::create({0, 0, 1024, 768});
            m_pWindow->makeKeyAndVisible();
        });
    }
    void TearDown() override {
        // Requests finish first: a reply handled later could set the update URL again after it was
        // cleared.
        EXPECT_TRUE(SDKHttp::shared().waitForIdle(omsa_test::kGiveUp));
        m_kMain.run([this] {
            m_pWindow.reset();
            VURizInitUtil::sharedInstance().setUpdateUrl(std::nullopt);
        });
    }
    // Runs the start-up and waits until its reply has been handled on the main thread.
    void startUp() {
        // The call returns before the reply is in, so results may be read only after the wait. A
        // failed assertion here leaves startUp() alone; the calling test runs on.
        m_kMain.run([] { VURizInitUtil::sharedInstance().initDidFinishLaunchingWithOptions(); });
        ASSERT_TRUE(sdkIdle());
    }
    // Counts direct subviews of the window only; each comparison adds 0 or 1.
    size_t notices() {
        return m_kMain.run([this] {
            size_t n = 0;
            for (const auto& v : m_pWindow->subviews()) n += dynamic_cast<TCUpdateView*>(v.get()) != nullptr;
            return n;
        });
    }

    PlatformMock m_kMock{kTestTable};
    std::shared_ptr<oskit::Window> m_pWindow;  // main thread
};

TEST_F(StartUpTest, AsksForTheSdkInformation) {
    // Code 1 with an empty data object is a success without a page: no URL is stored and no notice
    // appears.
    m_kMock.queue("Service/getkefu", PlatformMock::coded({{"code", 1}, {"data", nlohmann::json::object()}}));
    startUp();
    const auto seen = m_kMock.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].path, "Service/getkefu");
    // The whole object is compared, so an extra or missing field fails too. The values 101, 202
    // and agent7 come from the TC.plist written in SetUp.
    EXPECT_EQ(seen[0].fields,
              nlohmann::json({{"z", "101"}, {"x", "ios"}, {"v", "8"}, {"g", "202"}, {"f", "agent7"}}));
    EXPECT_FALSE(VURizInitUtil::sharedInstance().updateUrl().has_value());
    EXPECT_EQ(notices(), 0u);
}

TEST_F(StartUpTest, AnUpdatePageShowsTheNoticeCentredOnTheKeyWindow) {
    struct Case {
        const char* name;
        nlohmann::json reply;
        std::optional<std::string> updateUrl;
        size_t notices;
    };
    // Code 1 counts as a number or as text. Its url is stored even when it is no address ("update
    // later"), but then no notice is shown. With code 0 the url is ignored, so nothing is stored.
    const Case cases[] = {
        {"a page", {{"code", 1}, {"data", {{"url", "https://update.test/game"}}}}, "https://update.test/game", 1},
        {"status as text", {{"code", "1"}, {"data", {{"url", "https://update.test/g"}}}}, "https://update.test/g", 1},
        {"no URL", {{"code", 1}, {"data", {{"url", "update later"}}}}, "update later", 0},
        {"a refusal", {{"code", 0}, {"data", {{"url", "https://update.test/x"}}}}, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_kMain.run([this] {
            // The cases share one window: without this the second case would count two notices.
            // Taking the last view until none is left avoids iterating over a list that shrinks.
            VURizInitUtil::sharedInstance().setUpdateUrl(std::nullopt);
            while (!m_pWindow->subviews().empty()) m_pWindow->subviews().back()->removeFromSuperview();
        });
        m_kMock.queue("Service/getkefu", PlatformMock::coded(c.reply));
        startUp();
        EXPECT_EQ(VURizInitUtil::sharedInstance().updateUrl(), c.updateUrl);
        ASSERT_EQ(notices(), c.notices);
    }
    // The notice of the last page sits in the middle of the screen; its button opens the page.
    m_kMain.run([this] {
        VURizInitUtil::sharedInstance().setUpdateUrl("https://update.test/now");
        VURizInitUtil::sharedInstance().showAlterView();
        VURizInitUtil::sharedInstance().showAlterView();  // each call adds one
        // The last case left the window empty, so both views come from the two calls above.
        ASSERT_EQ(m_pWindow->subviews().size(), 2u);
        auto& notice = dynamic_cast<TCUpdateView&>(*m_pWindow->subviews().back());
        // The centre is half the main screen's size, not half the window's 1024 by 768.
        EXPECT_EQ(notice.center(), (oskit::Point{oskit::Screen::main().width() / 2, oskit::Screen::main().height() / 2}));
        notice.updateButton().sendTouchUpInside();
        EXPECT_EQ(oskit::Application::shared().openedURLs().back(), "https://update.test/now");
    });
}

TEST_F(StartUpTest, AFailedRequestIsLoggedAndStartUpGoesOn) {
    // The capture starts before the request, so that the line logged while the failure is handled
    // falls within it.
    omsa_test::LogCapture log;
    m_kMock.queue("Service/getkefu", PlatformMock::closed());
    startUp();
    EXPECT_TRUE(log.contains("errorStr = 服务器错误"));
    EXPECT_FALSE(VURizInitUtil::sharedInstance().updateUrl().has_value());
}

TEST_F(StartUpTest, NoKeyWindowNoNotice) {
    m_kMain.run([this] {
        // Once the fixture lets go of its window there is no key window, and showing a notice
        // returns null instead of failing.
        m_pWindow.reset();
        EXPECT_EQ(oskit::Window::keyWindow(), nullptr);
        EXPECT_EQ(TCUpdateView::showOnKeyWindow(), nullptr);
    });
}

TEST_F(StartUpTest, RunsOncePerProcess) {
    m_kMock.queue("Service/getkefu", PlatformMock::coded({{"code", 1}, {"data", nlohmann::json::object()}}));
    // The once-only rule sits in didFinishLaunching: startUp() calls VURizInitUtil directly and
    // can therefore run for every case above.
    m_kMain.run([] {
        TCmsSDK::didFinishLaunching();
        TCmsSDK::didFinishLaunching();
    });
    // Counting before the requests are done could miss a second one still on its way.
    ASSERT_TRUE(SDKHttp::shared().waitForIdle(omsa_test::kGiveUp));
    EXPECT_EQ(m_kMock.requests().size(), 1u);
}

}  // namespace OMSA_UNITY_ID
