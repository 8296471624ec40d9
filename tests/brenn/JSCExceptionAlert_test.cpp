// Script exception reports that end in an alert, shown by the host's alert queue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JSCTestContext.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCRun.h"
#include "common/util/Log.h"
#include "oskit/AlertView.h"
#include "platform/HostFixture.h"
#include "support/LogCapture.h"

namespace omsa::test {
namespace OMSA_UNITY_ID {

class ExceptionAlerts : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        m_kNothingLeftBehind.warmUpScriptEngine();
        m_ctx = JSGlobalContextCreate(nullptr);
        __TlsData::SetCurContext(m_ctx);
        m_savedAlert = gbAlertException;
        m_savedLevel = g_nDebugLevel.load();
    }
    void TearDown() override {
        showAlertOnJsException(m_savedAlert);
        g_nDebugLevel = m_savedLevel;
        __TlsData::SetCurContext(nullptr);
        JSGlobalContextRelease(m_ctx);
        HostTest::TearDown();
    }

    // Reports an exception thrown by src; gives what the log showed and what alerts the
    // main loop showed afterwards (each dismissed, so that the next one can show).
    std::vector<std::string> report(const char* src, std::string* log) {
        // A stopped main loop drops what is posted to it: each report gets a fresh one.
        m_main = oskit::RunLoop::create();
        oskit::RunLoop::setMain(m_main);
        oskit::AlertView::clearShownMessages();
        omsa_test::LogCapture captured;
        __JSRun::Run(src);
        drainMain();
        *log = captured.text();
        if (auto* view = m_host->m_pOmsaAlert->alertView(); view && view->isVisible()) {
            view->dismissWithClickedButtonIndex(0);
        }
        return oskit::AlertView::shownMessages();
    }

    JSGlobalContextRef m_ctx = nullptr;
    bool m_savedAlert = true;
    int m_savedLevel = 3;
};

TEST_F(ExceptionAlerts, AlertFlagShowsTheReportInsteadOfLoggingIt) {
    std::string log;
    EXPECT_TRUE(gbAlertException);  // the initial state
    __JSRun::Run("var brenn = {};");
    EXPECT_EQ(report("throw 'boom'", &log), std::vector<std::string>{"exception info: [boom] at line undefined\n"});
    EXPECT_EQ(log.find("==JSERROR"), std::string::npos);

    // Flag off: the log, and from debug level 4 on an alert of the same text.
    showAlertOnJsException(false);
    g_nDebugLevel = 3;
    EXPECT_TRUE(report("throw 'quiet'", &log).empty());
    EXPECT_NE(log.find("==JSERROR:\nexception info: [quiet] at line undefined\n"), std::string::npos);
    g_nDebugLevel = 4;
    EXPECT_EQ(report("throw 'loud'", &log),
              std::vector<std::string>{"==JSERROR:\nexception info: [loud] at line undefined\n"});
    EXPECT_NE(log.find("==JSERROR:\nexception info: [loud] at line undefined\n"), std::string::npos);
}

// The host hears of every exception: one line that names where it came from, whatever
// the debug level, and a count.
TEST_F(ExceptionAlerts, EveryExceptionIsLoggedWithItsPlaceAndCounted) {
    std::string log;
    __JSRun::Run("var brenn = {};");
    showAlertOnJsException(false);
    g_nDebugLevel = 0;
    struct Case {
        const char* script;
        const char* file;  // the source URL it runs under
        const char* line;  // what the log shows
    } cases[] = {
        {"var a = 1;\nnull.x;", "scripts/game.js", "scripts/game.js:2: TypeError: null is not an object (evaluating 'null.x')\n"},
        {"throw new Error('eval')", nullptr, "(script text):1: Error: eval\n"},
        {"throw 'thrown string'", nullptr, "uncaught exception: thrown string\n"},
    };
    const int before = m_host->scriptExceptionCount();
    for (const Case& c : cases) {
        omsa_test::LogCapture log;
        EXPECT_FALSE(__JSRun::Run(c.script, nullptr, c.file));
        EXPECT_EQ(log.text(), c.line);
    }
    EXPECT_EQ(m_host->scriptExceptionCount() - before, 3);
}

}  // namespace OMSA_UNITY_ID
}  // namespace omsa::test
