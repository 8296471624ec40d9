// The comment input bar and its emoji keyboard, shown as the harness shows them and
// driven as a player would: the keyboard switch, emoji keys and pages, the delete key
// (tapped and held), the bar's height as its text grows, sending, and what reaches the
// events; the emoji list and its escaped form.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include "ProgramOutput.h"
#include "SdkFixture.h"
#include "oskit/Device.h"
#include "oskit/EventLog.h"
#include "oskit/Keyboard.h"
#include "oskit/Pasteboard.h"
#include "oskit/ScreenDriver.h"
#include "oskit/TouchDispatcher.h"
#include "sdk/ZUGAMESDK/TCSu/NSStringEmoji.h"
#include "sdk/ZUGAMESDK/TCSu/TCInputView.h"
#include "sdk/ZUGAMESDK/TCSu/TCStickerDataManager.h"
#include "support/ChildProcess.h"
#include "support/DumpNodes.h"
#include "support/LogCapture.h"
#include "support/ReadPng.h"
#include "support/TempDir.h"
#include "tarkoBT/SdkHarness.h"

namespace OMSA_UNITY_ID {

using json = nlohmann::json;
using Refusal = oskit::ScreenDriver::Refusal;
using namespace std::chrono_literals;

// The keyboard's emoji, in its order.
const char32_t kFaces[37] = {0x1F620, 0x1F629, 0x1F632, 0x1F61E, 0x1F635, 0x1F630, 0x1F60B, 0x1F61D, 0x1F61C, 0x1F624,
                             0x1F60D, 0x1F612, 0x1F618, 0x1F61A, 0x1F637, 0x1F633, 0x1F603, 0x1F605, 0x1F622, 0x1F604,
                             0x1F60A, 0x1F601, 0x1F606, 0x1F62D, 0x1F628, 0x1F623, 0x1F621, 0x1F60C, 0x1F616, 0x1F625,
                             0x1F613, 0x1F60F, 0x1F62A, 0x1F631, 0x1F614, 0x1F62B, 0x1F609};

// Builds the UTF-16 form first, since the text view's converter takes that. Above the BMP this
// needs a surrogate pair: 0x1F620 less 0x10000 is 0xF620, whose upper bits 0x3D give D83D and
// whose lower ten bits 0x220 give DE20.
std::string utf8(char32_t c) {
    std::u16string units;
    if (c < 0x10000) {
        units.push_back(static_cast<char16_t>(c));
    } else {
        units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
        units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
    return oskit::TextView::utf16ToUtf8(units);
}

// Shows one input bar through the harness on a 375 by 667 screen, over a game window that ignores
// its touches. The bar, windows and driver belong to the main thread, so tests reach them inside
// m_kMain.run and read the bar's callbacks back from the event log file.
class EmojiInputTest : public omsa_test::SdkFixture {
protected:
    void SetUp() override {
        oskit::Screen::main().setSize(375, 667);
        std::string error;
        // The log is opened before the bar is shown, so that the bar's callbacks are recorded from
        // the start.
        ASSERT_TRUE(oskit::EventLog::shared().open(m_kDir / "events.jsonl", error)) << error;
        m_kMain.run([this] {
            m_pGame = oskit::Window::create({0, 0, 375, 667});
            m_pGame->makeKeyAndVisible();
            m_pDispatcher = std::make_unique<oskit::TouchDispatcher>(
                *m_pGame, [](oskit::TouchPhase, const oskit::TouchSet&, const oskit::TouchEvent&) {});
            m_pDriver = std::make_unique<oskit::ScreenDriver>(*m_pDispatcher);
            m_pHarness = std::make_unique<SdkHarness>();
            std::string why;
            ASSERT_TRUE(m_pHarness->show("TCInputView", "", why)) << why;
            // The harness puts the bar inside a host view of its newest window. The cast gives
            // null if something else sits there.
            const auto& host = m_pHarness->windows().back()->subviews().front();
            m_pBar = std::dynamic_pointer_cast<TCInputView>(host->subviews().front());
        });
        // An ASSERT inside the lambda above only leaves the lambda. This one stops SetUp itself
        // when no bar was found, before a test body can use a null pointer.
        ASSERT_TRUE(m_pBar);
    }
    void TearDown() override {
        // Released in the reverse order of their creation: the driver was built on the dispatcher,
        // and the dispatcher on the game window, so each goes before what it refers to.
        m_kMain.run([this] {
            m_pBar.reset();
            m_pHarness.reset();
            m_pDriver.reset();
            m_pDispatcher.reset();
            m_pGame.reset();
            // The keyboard, the event log and the screen size are shared by the whole process.
            // They are put back here so that the next test does not start with this one's state.
            oskit::Keyboard::shared().reset();
        });
        oskit::EventLog::shared().close();
        oskit::Screen::main().setSize(1024, 768);
    }

    void tap(const std::string& target) {
        m_kMain.run([&] { EXPECT_EQ(m_pDriver->tap(target), Refusal::None) << target; });
    }
    // The text and the selection of the bar's text view.
    std::pair<std::u16string, oskit::TextRange> textAndSelection() {
        // Both are read in one turn of the main thread, so the selection belongs to the text it is
        // returned with. Positions count UTF-16 units, in which each of the keyboard's faces takes
        // two.
        return m_kMain.run([this] { return std::make_pair(m_pBar->textView()->text16(), m_pBar->textView()->selectedRange()); });
    }
    // The events of a kind so far.
    std::vector<json> events(const std::string& kind) { return omsa_test::eventsOf(m_kDir / "events.jsonl", kind); }
    // One string for each callback the bar has reported, in order, with its arguments as compact
    // JSON, such as change {"length":12}. Comparing the whole list also catches a callback that is
    // missing, extra or out of place.
    std::vector<std::string> callbacks() {
        std::vector<std::string> out;
        for (const json& e : events("sdk")) out.push_back(e["callback"].get<std::string>() + " " + e["args"].dump());
        return out;
    }

    std::shared_ptr<oskit::Window> m_pGame;                 // main thread
    std::unique_ptr<oskit::TouchDispatcher> m_pDispatcher;  // main thread
    std::unique_ptr<oskit::ScreenDriver> m_pDriver;         // main thread
    std::unique_ptr<SdkHarness> m_pHarness;                 // main thread
    std::shared_ptr<TCInputView> m_pBar;                    // main thread
};

TEST(EmojiList, HoldsTheThirtySevenFacesInKeyboardOrderAsEscapedText) {
    const std::vector<std::string>& escaped = TCStickerDataManager::dataSource();
    const auto& emojis = TCStickerDataManager::sharedInstance().allEmojis();
    ASSERT_EQ(escaped.size(), 37u);
    ASSERT_EQ(emojis.size(), 37u);
    for (size_t i = 0; i < 37; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(escaped[i].size(), 12u);
        EXPECT_EQ(emojis[i]->text(), escaped[i]);
        EXPECT_EQ(emojis[i]->image(), utf8(kFaces[i]));
    }
    EXPECT_EQ(NSStringEmoji::emojiImage("\\uD83D\\uDE20"), utf8(0x1F620));
}

TEST(EmojiList, EscapedTextReadsBackAndRefusesWhatIsNoEscapedText) {
    const std::string mixed = "a\\b é 中" + utf8(0x1F600);
    EXPECT_EQ(NSStringEmoji::emojiText(mixed), "a\\\\b \\351 \\u4e2d\\ud83d\\ude00");
    EXPECT_EQ(NSStringEmoji::emojiImage(NSStringEmoji::emojiText(mixed)), mixed);
    EXPECT_EQ(NSStringEmoji::emojiImage("\\ud83d"), "\xEF\xBF\xBD");  // a lone surrogate
    // In turn: a raw character outside ASCII, an unknown escape, too few hex digits, a digit that
    // is not hex, one that is not octal, and a backslash with nothing after it. Each refuses the
    // whole text, unlike the lone surrogate above, which is replaced.
    for (const char* bad : {"中", "\\x", "\\u12", "\\uD83G", "\\8", "tail\\"}) {
        EXPECT_EQ(NSStringEmoji::emojiImage(bad), std::nullopt) << bad;
    }
}

TEST_F(EmojiInputTest, DeleteRemovesAWholeEmojiOrOneCharacterBeforeTheCaret) {
    struct Case {
        std::u16string text;
        oskit::TextRange selection;
        std::u16string after;
        size_t caret;
    };
    // Selections are {location, length} in UTF-16 units. In the flag case the letter is 1 unit and
    // the two regional indicators 2 each, so the caret stands at 5; the delete takes 4 units and
    // leaves it at 1. Of three indicators the first two form a flag and only the third goes,
    // moving the caret from 6 to 4. A selection that is not empty is removed as it stands.
    std::vector<Case> cases = {
        {u"a\U0001F1E8\U0001F1F3", {5, 0}, u"a", 1},                          // a flag
        {u"\U0001F44D\U0001F3FB", {4, 0}, u"", 0},                            // a skin tone
        {u"x\u2764\uFE0F", {3, 0}, u"x", 1},                                  // a presentation selector
        {u"x\u2600", {2, 0}, u"x", 1},                                        // a base alone in the BMP
        {u"\U0001F1E8\U0001F1F3\U0001F1EF", {6, 0}, u"\U0001F1E8\U0001F1F3", 4},  // a lone regional indicator
        {u"\U0001F600a\U0001F600", {2, 0}, u"a\U0001F600", 0},                // the caret inside the text
        {u"中文", {2, 0}, u"中", 1},
        {u"ab", {2, 0}, u"a", 1},
        {u"a\U0001FA70", {3, 0}, u"a", 1},                                    // no emoji base: the pair
        {u"\U00020000", {2, 0}, u"", 0},                                      // CJK Ext-B
        {u"abc\U0001F600d", {1, 2}, u"a\U0001F600d", 1},                      // a selection
        {u"\U0001F600\U0001F600", {0, 4}, u"", 0},
        {u"abc", {0, 0}, u"abc", 0},                                          // nothing before the caret
    };
    // Every face of the keyboard must go in one press: A and a face are 3 units, and the caret
    // ends at 1 with only the A left.
    for (char32_t face : kFaces) {
        const std::u16string e = oskit::TextView::utf8ToUtf16(utf8(face));
        cases.push_back({u"A" + e, {3, 0}, u"A", 1});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(oskit::TextView::utf16ToUtf8(c.text));
        m_kMain.run([&] {
            const std::shared_ptr<TCStickerTextView>& text = m_pBar->textView();
            // The text is set before the selection, because the range is meant for the new text.
            // The delete is then sent to the bar as the keyboard's own callback, so this test
            // needs no keyboard on screen.
            text->setText16(c.text);
            text->setSelectedRange(c.selection);
            m_pBar->stickerKeyboardDidClickDeleteButton(*m_pBar->stickerKeyboard());
        });
        const auto [after, selection] = textAndSelection();
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(selection.location, c.caret);
        EXPECT_EQ(selection.length, 0u);
    }
}

TEST_F(EmojiInputTest, TheEmojiButtonSwitchesKeyboardsAndATouchOutsideEndsEditing) {
    // The type is 1 before any editing and with the system keyboard, 2 with the emoji keyboard,
    // and 0 once an edit has ended. From 1 or 0 the button leads to 2, and from 2 back to 1.
    EXPECT_EQ(m_kMain.run([this] { return m_pBar->keyboardType(); }), 1u);
    tap("emojiBtn");
    m_kMain.run([this] {
        EXPECT_TRUE(m_pBar->isFirstResponder());
        EXPECT_EQ(m_pBar->keyboardType(), 2u);
        EXPECT_EQ(oskit::Keyboard::shared().shownInputView(), m_pBar->stickerKeyboard());
        EXPECT_EQ(oskit::Keyboard::shared().height(), 211);
        EXPECT_EQ(m_pBar->stickerKeyboard()->sendButton()->currentTitle(), "发送");
        EXPECT_EQ(oskit::hexString(m_pBar->stickerKeyboard()->sendButton()->currentTitleColor()), "#2196F3");
        // The bar rides on the emoji keyboard.
        const oskit::Rect f = m_pBar->frame();
        // The lower edge is compared rather than the top, since the bar's height may vary with its
        // text. With a keyboard 211 high the edge lies at 456.
        EXPECT_NEAR(f.y + f.height, 667 - 211, 1e-9);
        EXPECT_EQ(m_pBar->emojiBtn()->currentImage()->name(), "tc_tab_emoji1.png");
    });
    tap("emojiBtn");
    m_kMain.run([this] {
        EXPECT_EQ(m_pBar->keyboardType(), 1u);
        EXPECT_EQ(oskit::Keyboard::shared().shownInputView(), nullptr);
        EXPECT_EQ(m_pBar->emojiBtn()->currentImage()->name(), "tc_tab_emoji0.png");
        // A touch above the bar ends the editing; the bar goes back down, 44 high.
        m_pDispatcher->tap({187, 100});
        EXPECT_FALSE(m_pBar->isFirstResponder());
        EXPECT_EQ(m_pBar->keyboardType(), 0u);
        EXPECT_EQ(m_pBar->frame().y, 667 - 44);
        EXPECT_EQ(m_pBar->frame().height, 44);
    });
    // After an edit has ended the button opens the emoji keyboard again.
    tap("emojiBtn");
    EXPECT_EQ(m_kMain.run([this] { return m_pBar->keyboardType(); }), 2u);
    // One end only, from the touch outside. Switching between the two keyboards keeps the same
    // edit going and reports nothing.
    EXPECT_EQ(callbacks(), std::vector<std::string>{"endEditing {\"length\":0}"});
}

TEST_F(EmojiInputTest, KeysInsertTheirEmojiAtTheCaretOnBothPages) {
    tap("emojiBtn");
    tap(utf8(kFaces[0]));
    // With the caret moved to the front, the second face lands before the first, and the caret
    // follows what was inserted: it ends at 2, between the two faces, not at the end of the text.
    m_kMain.run([this] { m_pBar->textView()->setSelectedRange({0, 0}); });
    tap(utf8(kFaces[1]));
    auto [text, selection] = textAndSelection();
    EXPECT_EQ(oskit::TextView::utf16ToUtf8(text), utf8(kFaces[1]) + utf8(kFaces[0]));
    EXPECT_EQ(selection.location, 2u);
    // The second page holds entries 21 to 37; its last three keys are blank and inert.
    m_kMain.run([this] { EXPECT_EQ(m_pDriver->drag("scrollView", -300, 0), Refusal::None); });
    m_kMain.run([this] {
        const std::shared_ptr<TCStickerKeyboard>& keyboard = m_pBar->stickerKeyboard();
        // 37 faces at 20 keys to a page make two pages, numbered from 0. Keys 0 to 16 of page 1
        // carry faces 20 to 36, and an index past the last page gives null.
        EXPECT_EQ(keyboard->numberOfPages(), 2u);
        EXPECT_EQ(keyboard->pageControl()->currentPage(), 1u);
        const std::shared_ptr<TCStickerPageView> page = keyboard->pageViewForIndex(1);
        ASSERT_TRUE(page);
        for (size_t i = 0; i < 20; ++i) {
            EXPECT_EQ(page->emojiButtons()[i]->currentTitle(), i < 17 ? utf8(kFaces[20 + i]) : "") << i;
        }
        EXPECT_EQ(keyboard->pageViewForIndex(2), nullptr);
    });
    // Two faces of two units each put the end of the text at 4. The blank keys accept their taps
    // but insert nothing, so the last face brings the caret to 6.
    m_kMain.run([this] { m_pBar->textView()->setSelectedRange({4, 0}); });
    for (const char* blank : {"@17", "@18", "@19"}) tap(blank);
    tap(utf8(kFaces[36]));
    // The tie writes into the variables bound earlier in this test, replacing the text and
    // selection read before the page was turned.
    std::tie(text, selection) = textAndSelection();
    EXPECT_EQ(oskit::TextView::utf16ToUtf8(text), utf8(kFaces[1]) + utf8(kFaces[0]) + utf8(kFaces[36]));
    EXPECT_EQ(selection.location, 6u);
}

TEST_F(EmojiInputTest, AHeldDeleteKeyRepeatsUntilReleasedOrDraggedAway) {
    struct Case {
        bool inside;
        size_t deleted;
    };
    // Holding the key for 350 ms removes three characters. A release inside the key counts as a
    // press of its own and removes a fourth; a release outside adds nothing. Of eight letters,
    // four or five are left.
    for (const Case& c : {Case{true, 4}, Case{false, 3}}) {
        SCOPED_TRACE(c.inside ? "inside" : "outside");
        tap("emojiBtn");
        m_kMain.run([this] { m_pBar->textView()->setText("abcdefgh"); });
        // In one turn of the main loop, so that only the clock's jump fires the repeat.
        m_kMain.run([&] {
            oskit::ScreenDriver::Held held;
            ASSERT_EQ(m_pDriver->press("deleteButton", held), Refusal::None);
            ASSERT_TRUE(m_kMain.loop().advance(350ms));
            m_pDriver->release(held, c.inside);
            ASSERT_TRUE(m_kMain.loop().advance(1s));  // the repeat has stopped
        });
        EXPECT_EQ(textAndSelection().first.size(), 8 - c.deleted);
        // Ends the edit so that the next round starts from type 0. With the emoji keyboard still
        // up, the next tap on emojiBtn would switch to the system keyboard, and there would be no
        // delete key to press.
        m_kMain.run([this] { m_pBar->resignFirstResponder(); });
    }
    // A drag from the key turns the page and takes the touch: the repeat stops with it.
    tap("emojiBtn");
    m_kMain.run([this] {
        m_pBar->textView()->setText("abcdefgh");
        // The touch starts on the delete key but ends as a page turn. The text must stay whole
        // even after another second, which shows that neither the touch nor a leftover repeat
        // deleted anything.
        EXPECT_EQ(m_pDriver->drag("deleteButton", -300, 0), Refusal::None);
        ASSERT_TRUE(m_kMain.loop().advance(1s));
        EXPECT_EQ(m_pBar->textView()->text(), "abcdefgh");
        EXPECT_EQ(m_pBar->stickerKeyboard()->pageControl()->currentPage(), 1u);
    });
}

TEST_F(EmojiInputTest, TheBarGrowsWithItsTextToFourLinesAndShrinksWhenEditingEnds) {
    oskit::LaidOutText laid;
    // The line height comes from the same text layout instead of a fixed number, so the expected
    // heights below hold for whatever font is in use at size 16.
    ASSERT_TRUE(oskit::Label::layOut("", {16, false}, 300, laid));
    const double L = laid.lineHeight;
    ASSERT_GT(L, 0);
    struct Case {
        const char* typed;
        double height;
    };
    // A bar of n lines is n·L high, plus 5 between lines and 25 around the text view. Four lines
    // give 4·L + 15 + 25, and six give the same, as growth stops at four.
    const Case cases[] = {
        {"1", L + 25},
        {"1\n2\n3\n4", 4 * L + 3 * 5 + 25},
        {"1\n2\n3\n4\n5\n6", 4 * L + 3 * 5 + 25},
    };
    tap("textView");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        m_kMain.run([&] {
            // Each case starts from an empty text, and the frame is taken after the clearing, so
            // the comparison of lower edges covers the growth caused by this typing alone.
            m_pBar->textView()->setText("");
            const oskit::Rect before = m_pBar->frame();
            ASSERT_EQ(oskit::Keyboard::shared().type(0, 0, c.typed), oskit::Keyboard::TypeResult::Changed);
            const oskit::Rect f = m_pBar->frame();
            EXPECT_NEAR(f.height, c.height, 1e-9);
            EXPECT_EQ(f.y + f.height, before.y + before.height);  // it grows upwards
            EXPECT_NEAR(m_pBar->textView()->frame().height, c.height - 25, 1e-9);
        });
    }
    m_kMain.run([this] {
        // The text still holds its six lines here. The height of 44 comes from the end of the
        // edit, not from the text getting shorter.
        m_pBar->resignFirstResponder();
        EXPECT_EQ(m_pBar->frame().height, 44);
        EXPECT_EQ(m_pBar->frame().y, 667 - 44);
        EXPECT_TRUE(m_pBar->keepsPreModeTextViewWillEdited());
    });
}

TEST_F(EmojiInputTest, ReturnAndBothSendButtonsSendWithoutALineBreakAndOnlyTheLengthIsReported) {
    omsa_test::LogCapture log;
    tap("textView");
    m_kMain.run([] {
        // The return key does nothing on an empty text.
        EXPECT_EQ(oskit::Keyboard::shared().insertText("\n"), oskit::Keyboard::TypeResult::Refused);
        EXPECT_EQ(oskit::Keyboard::shared().insertText("secret words"), oskit::Keyboard::TypeResult::Changed);
        // Refused means only that no line break went into the text. On a text that is not empty
        // the same key sends, which accounts for the first send in the list below.
        EXPECT_EQ(oskit::Keyboard::shared().insertText("\n"), oskit::Keyboard::TypeResult::Refused);
    });
    EXPECT_EQ(m_kMain.run([this] { return m_pBar->plainText(); }), "secret words");
    tap("emojiBtn");
    // sendButton is on the emoji keyboard and sendBtn on the bar itself. Between the two the text
    // is cleared, so the last send reports length 0; the clearing adds no change callback, and the
    // end of the edit comes before that send.
    tap("sendButton");
    m_kMain.run([this] { m_pBar->clearText(); });
    tap("sendBtn");
    EXPECT_EQ(callbacks(), (std::vector<std::string>{"change {\"length\":12}", "send {\"length\":12}",
                                                     "send {\"length\":12}", "endEditing {\"length\":0}",
                                                     "send {\"length\":0}"}));
    // Three sends were made, yet this line is logged once. The typed words must show up neither in
    // the log nor in the event file, where only lengths are allowed.
    EXPECT_EQ(log.count("发送点击"), 1u);
    EXPECT_FALSE(log.contains("secret"));
    EXPECT_EQ(omsa_test::readFile(m_kDir / "events.jsonl").find("secret"), std::string::npos);
}

TEST_F(EmojiInputTest, CopyAndCutTakeTheSelectedEmojiAsCharacters) {
    const std::string two = utf8(kFaces[0]) + utf8(kFaces[1]);
    m_kMain.run([&] {
        const std::shared_ptr<TCStickerTextView>& text = m_pBar->textView();
        text->setText("x" + two);
        // The selection skips the x and covers two faces of two units each. The later one, {0, 3},
        // covers the x and the first face, so both cuts fall between whole characters.
        text->setSelectedRange({1, 4});
        text->copy();
        EXPECT_EQ(oskit::Pasteboard::general().string(), two);
        text->setSelectedRange({0, 3});
        text->cut();
        EXPECT_EQ(oskit::Pasteboard::general().string(), "x" + utf8(kFaces[0]));
        EXPECT_EQ(text->text(), utf8(kFaces[1]));
        EXPECT_EQ(text->selectedRange().location, 0u);
        // The placeholder shows only on an empty text.
        EXPECT_TRUE(text->placeholderLabel()->isHidden());
        text->setText("");
        EXPECT_FALSE(text->placeholderLabel()->isHidden());
        EXPECT_EQ(text->placeholderLabel()->text(), "请输入评论内容");
    });
    // One event comes from the copy and one from the cut. They carry the length of what was taken,
    // without the text itself.
    for (const json& copied : events("pasteboard")) {
        EXPECT_FALSE(copied.contains("text"));
        EXPECT_TRUE(copied.contains("length"));
    }
    EXPECT_EQ(events("pasteboard").size(), 2u);
}

// tarkoBT plays the bar: the harness shows it, a key pressed and released on it or off
// it, and the dump.
TEST(EmojiInputProgram, TheHarnessShowsTheBarAndDumpsItsKeyboardAndText) {
    omsa_test::TempDir dir;
    // The whole script is checked before any of it is played, so the faulty eighth line stops the
    // run with status 2 even though the seven lines before it are valid.
    omsa_test::writeFile(dir / "run.sim",
                         "sdk show TCInputView\n"
                         "tap emojiBtn\n"
                         "press " + utf8(kFaces[0]) + "\n" +
                         "release " + utf8(kFaces[0]) + " inside\n" +
                         "press " + utf8(kFaces[1]) + "\n" +
                         "release " + utf8(kFaces[1]) + " outside\n" +
                         "dump " + (dir / "bar.json") + "\n"
                         "release deleteButton inside\n"
                         "quit\n");
    // The last release has no press: the script is refused before it plays.
    omsa_test::RunResult r = omsa_test::runToEnd(std::string(TARKOBT_BIN) + " --bundle " + OMSA_SOURCE_DIR +
                                                 "/examples/hello --home " + (dir / "home") + " --size 375x667 --sim " +
                                                 (dir / "run.sim"));
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_EQ(r.count("line 8: release deleteButton: it was not pressed"), 1u) << r.output;
    std::string script = omsa_test::readFile(dir / "run.sim");
    // Takes out just the refused line and leaves the rest as it was, so the second run plays the
    // same presses and releases, this time with its events written to a file.
    script.erase(script.find("release deleteButton inside\n"), std::string("release deleteButton inside\n").size());
    omsa_test::writeFile(dir / "run.sim", script);
    r = omsa_test::runToEnd(std::string(TARKOBT_BIN) + " --bundle " + OMSA_SOURCE_DIR + "/examples/hello --home " +
                            (dir / "home") + " --size 375x667 --seconds 120 --sim " + (dir / "run.sim") +
                            " --events " + (dir / "events.jsonl"));
    ASSERT_EQ(r.status, 0) << r.output;
    bool sawBar = false, sawText = false;
    for (const json& n : omsa_test::dumpNodes(dir / "bar.json")) {
        if (n.value("kind", "") == "TCInputView") {
            sawBar = true;
            // The dump was taken with the emoji keyboard up, hence type 2. The one face typed
            // takes two units, which puts the caret at 2 with nothing selected.
            EXPECT_EQ(n["keyboardType"], 2);
        }
        if (n.value("id", "") == "textView") {
            sawText = true;
            // The key released off itself typed nothing.
            EXPECT_EQ(n["text"], utf8(kFaces[0]));
            EXPECT_EQ(n["selection"], json::array({2, 0}));
        }
    }
    EXPECT_TRUE(sawBar);
    EXPECT_TRUE(sawText);
    const std::vector<json> sdk = omsa_test::eventsOf(dir / "events.jsonl", "sdk");
    ASSERT_EQ(sdk.size(), 1u);  // one emoji changed the text
    for (const json& e : sdk) {
        EXPECT_EQ(e["source"], "TCInputView");
        EXPECT_EQ(e["callback"], "change");
    }
}

// tarkoBT plays the bar as a player types six lines into it: the bar stops growing at
// four lines and its text scrolls, by two lines, so that the last line, where the caret
// is, shows; the player sees its wide run of letters where single letters were before.
TEST(EmojiInputProgram, PastFourLinesTheTextScrollsToShowTheCaretsLine) {
    omsa_test::TempDir dir;
    // The line breaks are written as a backslash and an n, since a real break would end the
    // script's line. The program turns them into breaks: 5 letters, 5 breaks and 12 W make the 22
    // units at which the caret is expected.
    omsa_test::writeFile(dir / "run.sim", "sdk show TCInputView\n"
                                          "tap textView\n"
                                          "keyboard type 0 0 a\\nb\\nc\\nd\\ne\\nWWWWWWWWWWWW\n"
                                          "dump " + (dir / "typed.json") + "\n"
                                          "snapshot " + (dir / "typed.png") + "\n"
                                          "quit\n");
    const omsa_test::RunResult r = omsa_test::runToEnd(std::string(TARKOBT_BIN) + " --bundle " + OMSA_SOURCE_DIR +
                                                       "/examples/hello --home " + (dir / "home") +
                                                       " --size 375x667 --seconds 120 --sim " + (dir / "run.sim"));
    ASSERT_EQ(r.status, 0) << r.output;
    json text;
    for (const json& n : omsa_test::dumpNodes(dir / "typed.json")) {
        if (n.value("id", "") == "textView") text = n;
    }
    // Stays null if the dump has no text view, and the test stops here before reading fields from
    // it.
    ASSERT_TRUE(text.is_object());
    ASSERT_EQ(text["selection"], json::array({22, 0}));
    // Four lines show: 4·L + 3·5 high; six lines are 2·(L + 5) more.
    const double x = text["frame"][0], y = text["frame"][1], height = text["frame"][3];
    // The line height is worked back from the dumped frame: four lines and three gaps of 5 fill
    // it. The offset then has to equal the two lines, each with its gap, that lie above the
    // visible part.
    const double line = (height - 15) / 4;
    EXPECT_NEAR(text["contentOffset"][1].get<double>(), 2 * (line + 5), 1e-9);
    int width = 0, rows = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(omsa_test::readPng(dir / "typed.png", width, rows, rgba));
    // Dark text right of where a single letter ends, inside the text view.
    int dark = 0;
    // The frame's coordinates are used directly as pixels of the snapshot. The strip starts 60
    // from the left edge, beyond a single letter but within the run of W, so dark pixels there can
    // come only from the last line. Four bytes make a pixel, and the first, red, is the one
    // tested.
    for (int py = static_cast<int>(y); py < static_cast<int>(y + height) && py < rows; ++py) {
        for (int px = static_cast<int>(x) + 60; px < static_cast<int>(x) + 150 && px < width; ++px) {
            dark += rgba[(static_cast<size_t>(py) * width + px) * 4] < 128 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 0);
}

}  // namespace OMSA_UNITY_ID
