#include "oskit/TextField.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oskit/Keyboard.h"
#include "oskit/ScreenDriver.h"
#include "oskit/ScrollView.h"
#include "oskit/Window.h"

namespace oskit {
namespace OMSA_UNITY_ID {

class FieldLog : public TextFieldDelegate {
public:
    bool shouldChangeCharactersInRange(TextField&, TextRange range, const std::u16string& text) override {
        calls.push_back("change " + std::to_string(range.location) + "," + std::to_string(range.length) + " " +
                        TextView::utf16ToUtf8(text));
        return text != u"x";
    }
    bool textFieldShouldReturn(TextField& field) override {
        calls.push_back("return");
        field.resignFirstResponder();
        return false;
    }
    void textFieldDidBeginEditing(TextField&) override { calls.push_back("begin"); }
    void textFieldDidEndEditing(TextField&) override { calls.push_back("end"); }
    std::vector<std::string> calls;
};

struct Typing : ::testing::Test {
    void SetUp() override { Keyboard::shared().reset(); }
    void TearDown() override { Keyboard::shared().reset(); }
};

TEST_F(Typing, AFieldAsksItsDelegateAndTakesReturnAsAKeyNotAText) {
    TextField field(Rect{0, 0, 200, 30});
    auto log = std::make_shared<FieldLog>();
    field.setFieldDelegate(log);
    int changed = 0;
    field.addEditingChangedAction([&](TextField&) { ++changed; });
    Keyboard& keyboard = Keyboard::shared();
    field.becomeFirstResponder();
    const struct Step {
        size_t location, length;
        const char* text;
        Keyboard::TypeResult result;
        const char* after;
        TextRange selection;
    } steps[] = {
        {0, 0, "ab", Keyboard::TypeResult::Changed, "ab", {2, 0}},
        {1, 0, "x", Keyboard::TypeResult::Refused, "ab", {2, 0}},  // the delegate says no
        {1, 1, "Z", Keyboard::TypeResult::Changed, "aZ", {2, 0}},
        {0, 0, "\n", Keyboard::TypeResult::Refused, "aZ", {2, 0}},  // the return key
    };
    for (const Step& s : steps) {
        EXPECT_EQ(keyboard.type(s.location, s.length, s.text), s.result) << s.text;
        EXPECT_EQ(field.text(), s.after) << s.text;
        EXPECT_EQ(field.selectedRange().location, s.selection.location) << s.text;
    }
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(log->calls, (std::vector<std::string>{"begin", "change 0,0 ab", "change 1,0 x", "change 1,1 Z", "return",
                                                    "end"}));
    EXPECT_FALSE(field.isFirstResponder());
}

TEST_F(Typing, TheClearButtonShowsByItsModeAndClearsAsAUserChange) {
    TextField field;
    field.setText("abc");
    EXPECT_EQ(field.selectedRange().location, 3u);
    field.setClearButtonMode(ClearButtonMode::WhileEditing);
    EXPECT_FALSE(field.tapClearButton()) << "not editing";
    field.becomeFirstResponder();
    EXPECT_TRUE(field.tapClearButton());
    EXPECT_EQ(field.text(), "");
    EXPECT_FALSE(field.isClearButtonShown()) << "nothing to clear";
}

class Pages : public ScrollViewDelegate {
public:
    void scrollViewDidEndDecelerating(ScrollView& view) override { settled.push_back(view.contentOffset().x); }
    std::vector<double> settled;
};

TEST(ScrollView, ADragScrollsWithinTheContentAndPagingSettlesOnAPage) {
    auto root = std::make_shared<View>(Rect{0, 0, 320, 480});
    auto window = Window::create({0, 0, 320, 480});
    window->addSubview(root);
    window->makeKeyAndVisible();
    auto pages = std::make_shared<ScrollView>(Rect{0, 0, 300, 200});
    pages->setAccessibilityIdentifier("pages");
    pages->setContentSize({900, 200});
    pages->setPagingEnabled(true);
    auto delegate = std::make_shared<Pages>();
    pages->setDelegate(delegate);
    root->addSubview(pages);
    TouchDispatcher dispatcher(*root, nullptr);
    ScreenDriver driver(dispatcher);
    const struct Case {
        double dx;
        double settledAt;
    } cases[] = {
        {-100, 0},    // less than half a page: back
        {-200, 300},  // more than half: the next page
        {-900, 600},  // past the end: the last page
        {700, 0},     // past the start
    };
    for (const Case& c : cases) {
        EXPECT_EQ(driver.drag("pages", c.dx, 0), ScreenDriver::Refusal::None);
        EXPECT_EQ(pages->contentOffset().x, c.settledAt) << c.dx;
        EXPECT_EQ(pages->contentView()->frame().x, -c.settledAt) << c.dx;
    }
    EXPECT_EQ(delegate->settled, (std::vector<double>{0, 300, 600, 0}));
}

class Scrolls : public ScrollViewDelegate {
public:
    void scrollViewDidScroll(ScrollView& view) override { offsets.push_back(view.contentOffset().y); }
    std::vector<double> offsets;
};

// Content that shrinks below what shows (a text folded while the page is read to its
// end) brings the offset back to the content's end; content that does not, or grows,
// leaves it where it is.
TEST(ScrollView, ContentThatShrinksBelowTheOffsetBringsItBackToItsEnd) {
    ScrollView page(Rect{0, 0, 300, 200});
    auto delegate = std::make_shared<Scrolls>();
    page.setDelegate(delegate);
    page.setContentSize({300, 800});
    page.setContentOffset({0, 600});  // read to the end
    const struct Case {
        double height;
        double offset;
    } cases[] = {
        {900, 600},  // grew
        {800, 600},  // the end still shows
        {700, 500},  // shrank by 100: the end
        {150, 0},    // shorter than the page: the top
    };
    for (const Case& c : cases) {
        page.setContentSize({300, c.height});
        EXPECT_EQ(page.contentOffset().y, c.offset) << c.height;
        EXPECT_EQ(page.contentView()->frame().y, -c.offset) << c.height;
    }
    EXPECT_EQ(delegate->offsets, (std::vector<double>{600, 500, 0}));
}

TEST(ScrollView, PagesTakeTouchesWhereTheContentSizeDoesNotReach) {
    // Pages side by side in a content of no height, as a paged row is often given.
    ScrollView pages(Rect{0, 0, 300, 200});
    pages.setContentSize({900, 0});
    auto second = std::make_shared<View>(Rect{300, 0, 300, 200});
    auto field = std::make_shared<TextField>(Rect{20, 20, 100, 40});
    second->addSubview(field);
    pages.addSubview(second);
    EXPECT_EQ(pages.hitTest({30, 30}), &pages);  // the first page's place is empty
    pages.setContentOffset({300, 0});
    EXPECT_EQ(pages.hitTest({30, 30}), field.get());
    EXPECT_EQ(pages.hitTest({200, 150}), second.get());
    EXPECT_EQ(pages.hitTest({310, 30}), nullptr);  // outside the scroll view
}

}  // namespace OMSA_UNITY_ID
}  // namespace oskit
