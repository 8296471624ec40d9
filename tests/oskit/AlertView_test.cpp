/*
 * Follows one alert from show to dismissal and checks it from three sides: the line on standard
 * error, the calls its delegate receives in order, and the static list of shown messages.
 */
#include "oskit/AlertView.h"

#include <gtest/gtest.h>

namespace OMSA_UNITY_ID {

using oskit::AlertView;

struct Recorder : oskit::AlertViewDelegate {
    std::vector<std::string> calls;
    void willPresentAlertView(AlertView& a) override { calls.push_back("present " + a.message()); }
    void didDismissWithButtonIndex(AlertView& a, int i) override {
        calls.push_back("dismiss " + a.message() + " " + std::to_string(i));
    }
};

TEST(AlertView, ShowPrintsTheAlertLineAndAButtonPressDismisses) {
    // The list is static and outlives each alert, so messages left by an earlier test would break
    // the exact comparison below.
    AlertView::clearShownMessages();
    Recorder r;
    AlertView alert("alert", "", &r, "OK");
    alert.setMessage("disk full");
    testing::internal::CaptureStderr();
    alert.show();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[ALERT] disk full\n");
    EXPECT_TRUE(alert.isVisible());
    alert.dismissWithClickedButtonIndex(0);
    alert.dismissWithClickedButtonIndex(0);  // gone already: no second call
    EXPECT_FALSE(alert.isVisible());
    EXPECT_EQ(r.calls, (std::vector<std::string>{"present disk full", "dismiss disk full 0"}));
    EXPECT_EQ(AlertView::shownMessages(), (std::vector<std::string>{"disk full"}));
}

}  // namespace OMSA_UNITY_ID
