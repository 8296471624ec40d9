// The alert queue. Each shown alert prints its record "[ALERT] text" on standard error,
// written by the alert view itself and not through the engine's log: the tests that check
// those records read standard error; log lines are read through a LogCapture.
#include "platform/OmsaAlert.h"

#include <gtest/gtest.h>

#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

TEST(OmsaAlert, ShowsOneMessageAtATimeInArrivalOrder) {
    OmsaAlert queue;
    testing::internal::CaptureStderr();
    queue.alert("first");
    queue.alert("second");
    queue.alert("third");
    ASSERT_NE(queue.alertView(), nullptr);
    EXPECT_EQ(queue.alertView()->title(), "alert");
    EXPECT_EQ(queue.alertView()->buttonTitle(), "OK");
    EXPECT_EQ(queue.alertView()->message(), "first");
    EXPECT_EQ(queue.waitingCount(), 2u);
    queue.alertView()->dismissWithClickedButtonIndex(0);
    EXPECT_EQ(queue.alertView()->message(), "second");
    queue.alertView()->dismissWithClickedButtonIndex(0);
    EXPECT_EQ(queue.alertView()->message(), "third");
    queue.alertView()->dismissWithClickedButtonIndex(0);
    EXPECT_FALSE(queue.isShowing());
    EXPECT_FALSE(queue.alertView()->isVisible());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[ALERT] first\n[ALERT] second\n[ALERT] third\n");
}

TEST(OmsaAlert, TooManyWaitingMessagesAreLoggedAndStillShown) {
    OmsaAlert queue;
    omsa_test::LogCapture captured;
    queue.alert("on screen");
    for (int i = 1; i <= 49; ++i) queue.alert(std::string("m").append(std::to_string(i)));
    EXPECT_FALSE(captured.contains(">>>>Too much alert"));  // 49 waiting
    queue.alert("m50");
    EXPECT_EQ(captured.text(), ">>>>Too much alert\n");
    EXPECT_EQ(queue.waitingCount(), 50u);
    for (int i = 0; i < 50; ++i) queue.alertView()->dismissWithClickedButtonIndex(0);
    EXPECT_EQ(queue.alertView()->message(), "m50");
}

TEST(OmsaAlert, ResetForgetsTheWaitingMessages) {
    OmsaAlert queue;
    testing::internal::CaptureStderr();
    queue.alert("a");
    queue.alert("b");
    queue.reset();
    EXPECT_EQ(queue.waitingCount(), 0u);
    EXPECT_FALSE(queue.isShowing());
    queue.alertView()->dismissWithClickedButtonIndex(0);  // "a" leaves; "b" is gone
    EXPECT_FALSE(queue.alertView()->isVisible());
    queue.alert("c");
    EXPECT_EQ(queue.alertView()->message(), "c");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[ALERT] a\n[ALERT] c\n");
}

}  // namespace OMSA_UNITY_ID
