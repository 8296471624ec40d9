// The keyboard model's keys, as a window types them at the end of the focused text, and
// the keyboard following the focus when it is asked to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oskit/Keyboard.h"
#include "oskit/NotificationCenter.h"
#include "oskit/TextView.h"

namespace {

using oskit::Keyboard;

class KeyboardKeys : public testing::Test {
protected:
    void SetUp() override { Keyboard::shared().reset(); }
    void TearDown() override {
        for (uint64_t token : m_vObservers) oskit::NotificationCenter::defaultCenter().removeObserver(token);
        Keyboard::shared().reset();
    }
    // The keyboard notifications posted from now on, by name.
    void watchNotifications() {
        for (const char* name : {Keyboard::kWillShowNotification, Keyboard::kDidShowNotification,
                                 Keyboard::kWillHideNotification, Keyboard::kDidHideNotification}) {
            m_vObservers.push_back(oskit::NotificationCenter::defaultCenter().addObserver(
                name, [this](const oskit::Notification& n) { m_vPosted.push_back(n.name); }));
        }
    }

    std::vector<uint64_t> m_vObservers;
    std::vector<std::string> m_vPosted;
};

TEST_F(KeyboardKeys, TypeAtTheEndAndDeleteWholeCharacters) {
    const struct {
        std::string before;
        bool backspace;
        std::string typed;  // when not backspace
        Keyboard::TypeResult result;
        std::string after;
    } cases[] = {
        {"ab", false, "c", Keyboard::TypeResult::Changed, "abc"},
        {"", false, "\xC3\xA9", Keyboard::TypeResult::Changed, "\xC3\xA9"},
        {"ab", true, "", Keyboard::TypeResult::Changed, "a"},
        // A character beyond the 16-bit plane is two units, deleted together.
        {"a\xF0\x9F\x98\x80", true, "", Keyboard::TypeResult::Changed, "a"},
        {"", true, "", Keyboard::TypeResult::Refused, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before + (c.backspace ? " <backspace>" : " + " + c.typed));
        oskit::TextView view;
        view.setText(c.before);
        view.becomeFirstResponder();
        Keyboard& keyboard = Keyboard::shared();
        EXPECT_EQ(c.backspace ? keyboard.deleteBackward() : keyboard.insertText(c.typed), c.result);
        EXPECT_EQ(view.text(), c.after);
    }
    EXPECT_EQ(Keyboard::shared().insertText("x"), Keyboard::TypeResult::NoFirstResponder);
    EXPECT_EQ(Keyboard::shared().deleteBackward(), Keyboard::TypeResult::NoFirstResponder);
}

TEST_F(KeyboardKeys, FollowsTheFocusOnlyWhenAskedTo) {
    Keyboard& keyboard = Keyboard::shared();
    oskit::TextView first, second;
    first.becomeFirstResponder();
    EXPECT_FALSE(keyboard.isVisible()) << "headless, focus does not show the keyboard";
    first.resignFirstResponder();

    keyboard.setHeightOnFocus(120);
    watchNotifications();
    first.becomeFirstResponder();
    EXPECT_TRUE(keyboard.isVisible());
    EXPECT_EQ(keyboard.height(), 120);
    // The focus moving from box to box keeps the keyboard up.
    second.becomeFirstResponder();
    EXPECT_TRUE(keyboard.isVisible());
    second.resignFirstResponder();
    EXPECT_FALSE(keyboard.isVisible());
    EXPECT_EQ(m_vPosted, (std::vector<std::string>{Keyboard::kWillShowNotification, Keyboard::kDidShowNotification,
                                                   Keyboard::kWillHideNotification, Keyboard::kDidHideNotification}));
}

}  // namespace
