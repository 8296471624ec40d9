// Alerts from any thread reach the host's alert queue on the main thread; engine log
// lines at the higher debug levels become alerts too.
//
// These tests read standard error itself, not a LogCapture: what they check is the
// program's log output as the platform's sink writes it, with the "[ALERT] text" records
// that the alert view prints (not through the log) after the lines.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "HostFixture.h"
#include "brenn/JSGlobalMessage.h"
#include "common/util/Log.h"
#include "oskit/AlertView.h"
#include "platform/CToObjectC.h"

namespace OMSA_UNITY_ID {
// The messages shown while fn and the main loop ran.
template <typename Fn>
std::vector<std::string> shownBy(HostTest*, Fn fn, std::string* log = nullptr) {
    oskit::AlertView::clearShownMessages();
    testing::internal::CaptureStderr();
    fn();
    std::string err = testing::internal::GetCapturedStderr();
    if (log) *log = err;
    return oskit::AlertView::shownMessages();
}

class AlertTest : public HostTest {
protected:
    // Every message queued so far shown: press "OK" until the queue is empty.
    std::vector<std::string> runMainAndTapThrough() {
        drainMain();
        std::vector<std::string> shown;
        while (auto* view = m_host->m_pOmsaAlert->alertView()) {
            if (!view->isVisible()) break;
            shown.push_back(view->message());
            view->dismissWithClickedButtonIndex(0);
        }
        return shown;
    }
};

TEST_F(AlertTest, AlertTextIsCopiedAndShownOnTheMainThread) {
    std::string log;
    std::vector<std::string> shown;
    auto messages = shownBy(this, [&] {
        std::thread other([] {
            char text[] = "from another thread";
            CToObjectCAlert(text);
            std::memset(text, 'x', sizeof text - 1);  // the caller's buffer may change at once
        });
        other.join();
        CToObjectCAlert(nullptr);
        shown = runMainAndTapThrough();
    }, &log);
    EXPECT_EQ(shown, (std::vector<std::string>{"from another thread", ""}));
    EXPECT_NE(log.find("[ALERT] from another thread\n"), std::string::npos);
}

// A headless program's host presses "OK" itself, so that no alert waits behind one
// nobody can press; handed back to a user, alerts wait for their press again.
TEST_F(AlertTest, AHostThatPressesAlertsShowsEachOneAndLeavesNoneWaiting) {
    std::vector<std::string> shown = shownBy(this, [&] {
        m_host->setPressesAlerts(true);
        CToObjectCAlert("first");
        CToObjectCAlert("second");
        drainMain();
    });
    EXPECT_EQ(shown, (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(m_host->m_pOmsaAlert->alertView()->isVisible());
    EXPECT_EQ(m_host->m_pOmsaAlert->waitingCount(), 0u);
    EXPECT_FALSE(m_host->pressAlertOK());

    // (The main loop has stopped: the host is called as the bridge calls it.)
    shown = shownBy(this, [&] {
        m_host->setPressesAlerts(false);
        m_host->showAlert("third");
        m_host->showAlert("fourth");
    });
    EXPECT_EQ(shown, std::vector<std::string>{"third"});
    EXPECT_EQ(m_host->m_pOmsaAlert->waitingCount(), 1u);
    shown = shownBy(this, [&] { EXPECT_TRUE(m_host->pressAlertOK()); });
    EXPECT_EQ(shown, std::vector<std::string>{"fourth"});
    // Pressing itself again presses what is on screen.
    shown = shownBy(this, [&] { m_host->setPressesAlerts(true); });
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(m_host->m_pOmsaAlert->alertView()->isVisible());
}

TEST_F(AlertTest, FormattedAlertsUseTwoBuffersAndCutTheLongestTexts) {
    const std::string k1023(1023, 'a'), k1024(1024, 'b'), k5000(5000, 'c');
    std::vector<std::string> shown;
    shownBy(this, [&] {
        omsa::alert("%s=%d", "n", 7);
        omsa::alert("%s", k1023.c_str());
        omsa::alert("%s", k1024.c_str());
        omsa::alert("%s", k5000.c_str());
        omsa::OmsaAlert("%d is not formatted");
        shown = runMainAndTapThrough();
    });
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[0], "n=7");
    EXPECT_EQ(shown[1], k1023);
    EXPECT_EQ(shown[2], k1024);
    EXPECT_EQ(shown[3], std::string(4095, 'c'));
    EXPECT_EQ(shown[4], "%d is not formatted");
}

TEST_F(AlertTest, ErrorsAlertFromLevel4AndWarningsFromLevel5) {
    struct Case {
        int level;
        std::vector<std::string> alerts;
        std::vector<std::string> logged;
    } cases[] = {
        {0, {}, {}},
        {3, {}, {"error 1", "warning 2", "info 3"}},
        {4, {"error 1"}, {"error 1", "warning 2", "info 3"}},
        {5, {"error 1", "warning 2"}, {"error 1", "warning 2", "info 3"}},
    };
    const int saved = omsa::g_nDebugLevel.load();
    for (const auto& c : cases) {
        m_main = oskit::RunLoop::create();  // a stopped loop does not run again
        oskit::RunLoop::setMain(m_main);
        std::string log;
        std::vector<std::string> shown;
        shownBy(this, [&] {
            omsa::g_nDebugLevel = c.level;
            LOGE("error %d", 1);
            LOGW("warning %d", 2);
            LOGI("info %d", 3);
            omsa::g_nDebugLevel = saved;
            shown = runMainAndTapThrough();
        }, &log);
        EXPECT_EQ(shown, c.alerts) << "level " << c.level;
        std::string lines;
        for (const auto& l : c.logged) lines += l + "\n";
        for (const auto& a : c.alerts) lines += "[ALERT] " + a + "\n";
        EXPECT_EQ(log, lines) << "level " << c.level;
    }
}

}  // namespace OMSA_UNITY_ID
