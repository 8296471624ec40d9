// The shared application: its lifecycle steps post the system's notifications after the
// state has changed, and opened URLs are recorded and written to the event log without
// their query.
#include "oskit/Application.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oskit/EventLog.h"
#include "oskit/NotificationCenter.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

using oskit::Application;

TEST(Application, LifecycleStepsChangeTheStateThenPostTheirNotification) {
    Application& app = Application::shared();
    oskit::NotificationCenter& center = oskit::NotificationCenter::defaultCenter();
    std::vector<std::string> seen;
    // The state is read inside the callback, while the notification is being delivered. A step
    // that posted before changing the state would record the old state beside the name.
    auto note = [&](const oskit::Notification& n) {
        const Application::State state = app.applicationState();
        seen.push_back(n.name + (state == Application::State::Active       ? " active"
                                 : state == Application::State::Inactive ? " inactive"
                                                                         : " background"));
    };
    const uint64_t tokens[] = {center.addObserver(Application::kWillResignActiveNotification, note),
                               center.addObserver(Application::kDidEnterBackgroundNotification, note),
                               center.addObserver(Application::kWillEnterForegroundNotification, note),
                               center.addObserver(Application::kDidBecomeActiveNotification, note)};
    // Three calls give four notifications, because enterBackground passes through inactive on its
    // way to background. The sequence expects the shared application to be active at the start and
    // leaves it active again for later tests.
    app.enterBackground();
    app.enterForeground();
    app.becomeActive();
    // The observers hold references to locals of this test, so they must be gone from the shared
    // center before the test returns.
    for (uint64_t token : tokens) center.removeObserver(token);
    EXPECT_EQ(seen, (std::vector<std::string>{"UIApplicationWillResignActiveNotification inactive",
                                              "UIApplicationDidEnterBackgroundNotification background",
                                              "UIApplicationWillEnterForegroundNotification inactive",
                                              "UIApplicationDidBecomeActiveNotification active"}));
}

TEST(Application, OpenedURLsAreRecordedAndLoggedWithoutTheirQuery) {
    omsa_test::TempDir dir;
    std::string error;
    ASSERT_TRUE(oskit::EventLog::shared().open(dir / "events.jsonl", error)) << error;
    // The record belongs to the shared application and may already hold URLs from other tests, so
    // the checks count from its present size.
    const size_t before = Application::shared().openedURLs().size();
    EXPECT_TRUE(Application::shared().openURL("alipay://pay?order=signed-secret"));
    EXPECT_TRUE(Application::shared().openURL("https://example.com/reviews#top"));
    // The log is shared as well: it is closed before its file is read, and so that later tests do
    // not write into this test's directory.
    oskit::EventLog::shared().close();
    const std::vector<std::string> opened = Application::shared().openedURLs();
    ASSERT_EQ(opened.size(), before + 2);
    // The record keeps the whole URL, query included; only the log line is shortened.
    EXPECT_EQ(opened[before], "alipay://pay?order=signed-secret");
    const std::string log = omsa_test::readFile(dir / "events.jsonl");
    EXPECT_NE(log.find(R"("event":"openURL")"), std::string::npos) << log;
    // The closing quote and brace are part of the searched text, so a URL with anything left after
    // the path would not match. The second URL loses its fragment in the same way: "#top" is cut.
    EXPECT_NE(log.find(R"("url":"alipay://pay"})"), std::string::npos) << log;
    EXPECT_NE(log.find(R"("url":"https://example.com/reviews"})"), std::string::npos) << log;
    EXPECT_EQ(log.find("secret"), std::string::npos) << log;
}

TEST(Application, OnlyWebURLsCanBeOpened) {
    // The scheme is matched without regard to case, and a bare host name has no scheme to match. A
    // false here does not stop openURL, which accepts an alipay URL in the test above.
    const struct {
        const char* url;
        bool can;
    } cases[] = {{"https://example.com/a", true}, {"HTTP://example.com", true},
                 {"vornBox://quickLogin&7", false}, {"alipay://pay", false},
                 {"example.com", false}, {"", false}};
    for (const auto& c : cases) EXPECT_EQ(Application::shared().canOpenURL(c.url), c.can) << c.url;
}

}  // namespace OMSA_UNITY_ID
