// The notification centre stand-in: observers by name, called on the posting thread in
// the order they were added; the latest posts are kept for readers.
#include "oskit/NotificationCenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OMSA_UNITY_ID {

using oskit::Notification;
using oskit::NotificationCenter;

TEST(NotificationCenter, ObserversOfTheNameHearPostsInTheOrderTheyWereAdded) {
    NotificationCenter center;
    std::vector<std::string> heard;
    const uint64_t first = center.addObserver("a", [&](const Notification& n) { heard.push_back("1:" + n.object); });
    center.addObserver("a", [&](const Notification& n) { heard.push_back("2:" + n.object); });
    center.addObserver("b", [&](const Notification& n) { heard.push_back("b:" + n.object); });
    // An observer may post itself: the centre holds no lock while observers run.
    center.addObserver("c", [&](const Notification& n) { center.postNotification("b", n.object + "!"); });

    center.postNotification("a", "x");
    center.removeObserver(first);
    center.postNotification("a", "y");
    center.postNotification("c", "z");
    center.postNotification("nobody", "w");

    EXPECT_EQ(heard, (std::vector<std::string>{"1:x", "2:x", "2:y", "b:z!"}));
    EXPECT_EQ(center.postedNotifications(),
              (std::vector<Notification>{{"a", "x"}, {"a", "y"}, {"c", "z"}, {"b", "z!"}, {"nobody", "w"}}));
}

TEST(NotificationCenter, OnlyTheLatestPostsAreKept) {
    NotificationCenter center;
    for (size_t i = 0; i < NotificationCenter::kRecorded + 5; ++i) center.postNotification("n", std::to_string(i));
    const auto posted = center.postedNotifications();
    ASSERT_EQ(posted.size(), NotificationCenter::kRecorded);
    EXPECT_EQ(posted.front().object, "5");
    EXPECT_EQ(posted.back().object, std::to_string(NotificationCenter::kRecorded + 4));
    center.clearPostedNotifications();
    EXPECT_TRUE(center.postedNotifications().empty());
}

}  // namespace OMSA_UNITY_ID
