// The keyboard model's keys, as a window types them at the end of the focused text, the
// keyboard following the focus when it is asked to, and input views of the application's
// own taking the keyboard's place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oskit/Device.h"
#include "oskit/Keyboard.h"
#include "oskit/NotificationCenter.h"
#include "oskit/TextView.h"
#include "oskit/Window.h"

namespace OMSA_UNITY_ID {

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

// The window that shows an input view, or null.
std::shared_ptr<oskit::Window> inputWindow() {
    for (const auto& w : oskit::Window::windows()) {
        if (w->windowLevel() == Keyboard::kInputWindowLevel && !w->isHidden()) return w;
    }
    return nullptr;
}

struct Refuser : oskit::TextViewDelegate {
    bool textViewShouldBeginEditing(oskit::TextView&) override { return false; }
};

TEST_F(KeyboardKeys, AnInputViewTakesTheSystemKeyboardsPlaceWhileItsViewIsFocused) {
    Keyboard& keyboard = Keyboard::shared();
    keyboard.setHeightOnFocus(120);
    const oskit::Screen& screen = oskit::Screen::main();
    auto own = std::make_shared<oskit::View>(oskit::Rect{0, 0, 10, 200});
    oskit::TextView withOwn, plain;
    withOwn.setInputView(own);
    withOwn.becomeFirstResponder();
    EXPECT_EQ(keyboard.height(), 200);
    EXPECT_EQ(keyboard.shownInputView(), own);
    const std::shared_ptr<oskit::Window> window = inputWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->frame(), (oskit::Rect{0, screen.height() - 200, screen.width(), 200}));
    EXPECT_EQ(own->frame(), (oskit::Rect{0, 0, screen.width(), 200}));
    // Cleared and reloaded: the system keyboard; set again: the view again.
    withOwn.setInputView(nullptr);
    withOwn.reloadInputViews();
    EXPECT_EQ(keyboard.height(), 120);
    EXPECT_EQ(keyboard.shownInputView(), nullptr);
    EXPECT_EQ(own->superview(), nullptr);
    EXPECT_EQ(inputWindow(), nullptr);
    withOwn.setInputView(own);
    EXPECT_EQ(keyboard.height(), 120) << "a change waits for the reload";
    withOwn.reloadInputViews();
    EXPECT_EQ(keyboard.height(), 200);
    // The focus moves to a view without one, and back.
    plain.becomeFirstResponder();
    EXPECT_EQ(keyboard.shownInputView(), nullptr);
    EXPECT_EQ(keyboard.height(), 120);
    withOwn.becomeFirstResponder();
    EXPECT_EQ(keyboard.shownInputView(), own);
    withOwn.resignFirstResponder();
    EXPECT_FALSE(keyboard.isVisible());
    EXPECT_EQ(inputWindow(), nullptr);
    // A delegate may keep a view from being focused.
    auto refuser = std::make_shared<Refuser>();
    withOwn.setDelegate(refuser);
    EXPECT_FALSE(withOwn.becomeFirstResponder());
    EXPECT_EQ(keyboard.firstResponder(), nullptr);
    EXPECT_EQ(keyboard.shownInputView(), nullptr);
}

}  // namespace OMSA_UNITY_ID
