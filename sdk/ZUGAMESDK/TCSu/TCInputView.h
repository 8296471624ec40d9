#pragma once
// The comment input bar: along the bottom of its owner's view, a text view ("textView",
// one to four lines, placeholder "请输入评论内容"), an emoji button ("emojiBtn") that
// switches between the system keyboard and the emoji keyboard (TCStickerKeyboard, the
// text view's input view), and a send button ("sendBtn", "发送"). The bar is 44 high
// while not editing; while editing it grows with its text to n·L + (n − 1)·5 + 25 for n
// lines (L the font's line height), at most four lines. It rides on the keyboard as the
// keyboard comes and goes, and a touch anywhere in its superview outside it ends the
// editing. Where its owner's view, or a view around it, would cut the raised bar off,
// the bar rides the keyboard in the nearest view around that shows it whole, and comes
// back when the keyboard goes or the editing ends. The return key and both send buttons
// ask the delegate to send (the return key only with text); a line break is never typed
// in. The emoji keyboard's delete key removes the whole emoji before the caret
// (TCEmojiScanner).
//
// keyboardType: 0 no keyboard, 1 the system keyboard (at creation), 2 the emoji keyboard.
// Owners make the bar with create(), set its delegate, add it to their view and give it
// the frame heightThatFits() asks for. Main thread.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>

#include "oskit/Button.h"
#include "oskit/DumpFields.h"
#include "oskit/NotificationCenter.h"
#include "oskit/View.h"
#include "sdk/ZUGAMESDK/TCSu/TCEnlargedButton.h"
#include "sdk/ZUGAMESDK/TCSu/TCStickerKeyboard.h"
#include "sdk/ZUGAMESDK/TCSu/TCStickerTextView.h"

class TCInputView;

// What the bar tells its owner; each has a default, for owners that do not care.
class TCInputViewDelegate {
public:
    virtual ~TCInputViewDelegate() = default;
    virtual bool inputViewShouldBeginEditing(TCInputView&) { return true; }
    virtual void inputViewDidEndEditing(TCInputView&) {}
    virtual void inputViewDidChange(TCInputView&) {}
    virtual void inputViewDidClickSendButton(TCInputView&) {}
};

class TCInputView : public oskit::View,
                    public oskit::TextViewDelegate,
                    public TCStickerKeyboardDelegate,
                    public oskit::DumpFields {
public:
    static constexpr double kIdleHeight = 44;
    static constexpr double kLineSpacing = 5;
    static constexpr double kFontSize = 16;
    static constexpr int kMaxLines = 4;

    enum KeyboardType : unsigned { None = 0, System = 1, Emoji = 2 };

    // A bar at a zero frame, with the system keyboard chosen.
    static std::shared_ptr<TCInputView> create();
    ~TCInputView() override;
    const char* className() const override { return "TCInputView"; }

    // Held weakly.
    void setDelegate(const std::shared_ptr<TCInputViewDelegate>& delegate) { m_pDelegate = delegate; }

    // 44 while not editing; while editing the text's height, clamped to one to four
    // lines, plus 25.
    double heightThatFits();
    // The height of n lines of the bar's font: n·L + (n − 1)·5.
    double linesHeight(int lines);
    // The text as the player typed it (UTF-8).
    std::string plainText();
    // Empties the text and, while editing, ends it.
    void clearText();
    void changeKeyboardTo(unsigned type);
    unsigned keyboardType() const { return m_nKeyboardType; }
    bool keepsPreModeTextViewWillEdited() const { return m_bKeepsPreMode; }
    // Sets the frame and lays the bar out (animated over 0.25 s, which takes effect at
    // once here); nothing when the frame is the same.
    void setFrame(const oskit::Rect& frame, bool animated);
    void setFrame(const oskit::Rect& frame) { setFrame(frame, false); }
    bool isFirstResponder();
    bool resignFirstResponder();
    void layoutSubviews();

    // The emoji button's action.
    void toggleKeyboard();

    // Each made on first use.
    const std::shared_ptr<TCStickerTextView>& textView();
    const std::shared_ptr<TCEnlargedButton>& emojiBtn();
    const std::shared_ptr<oskit::Button>& sendBtn();
    const std::shared_ptr<oskit::View>& bgView();
    const std::shared_ptr<oskit::View>& bottomBGView();
    const std::shared_ptr<TCStickerKeyboard>& stickerKeyboard();

    // While editing every point of the superview (the owner's view, or the view the bar
    // rides the keyboard in) is the bar's, so that a touch outside it can end the editing.
    bool pointInside(oskit::Point p) const override;
    void touchesBegan(const oskit::TouchSet& touches, const oskit::TouchEvent& event) override;

    bool textViewShouldBeginEditing(oskit::TextView&) override;
    bool shouldChangeTextInRange(oskit::TextView&, oskit::TextRange, const std::u16string& text) override;
    void textViewDidChange(oskit::TextView&) override;
    void textViewDidEndEditing(oskit::TextView&) override;

    void stickerKeyboardDidClickEmoji(TCStickerKeyboard&, const std::shared_ptr<const TCEmoji>& emoji) override;
    void stickerKeyboardDidClickDeleteButton(TCStickerKeyboard&) override;
    void stickerKeyboardDidClickSendButton(TCStickerKeyboard&) override { sendClicked(); }

    void dumpFields(nlohmann::ordered_json& node) const override { node["keyboardType"] = m_nKeyboardType; }

private:
    TCInputView() = default;
    void sendClicked();
    // Rebuilds the text in the bar's font, colour and line spacing, the caret kept.
    void refreshTextUI();
    void keyboardWillShow(const oskit::Notification& note);
    void keyboardWillHide(const oskit::Notification& note);
    // bottomBGView from the bar's bottom edge to the screen's.
    void placeBottomBG();
    // The view its owner put the bar in (null while the bar is in none).
    std::shared_ptr<oskit::View> ownerView();
    // The rect, in from's coordinates, in to's (the two in one tree).
    static oskit::Rect moved(const oskit::Rect& rect, const oskit::View& from, const oskit::View& to);
    // Where the bar at rect (in the owner's coordinates) goes: the owner, or, while the
    // bar is being edited and the owner or a view around it would cut the bar off (a
    // page in a clipping scroll view under a bar of page buttons, held sideways), the
    // nearest view around the owner that holds the rect whole, as do all views around
    // it: there the bar shows whole and takes touches. Never a scroll view or its
    // content, which would scroll it away; the owner when no view holds it.
    oskit::View& hostFor(oskit::View& owner, const oskit::Rect& rect);
    // The bar's frame in the owner's coordinates (its frame while it is in no view).
    oskit::Rect frameInOwner();
    // Sets the bar's frame, given in the owner's coordinates, in the view hostFor names,
    // moving the bar (and the white filler under it) there first.
    void place(const oskit::Rect& rect, bool animated);

    std::weak_ptr<TCInputViewDelegate> m_pDelegate;
    // The owner's view while the bar rides the keyboard in a view around it; else none.
    std::weak_ptr<oskit::View> m_pOwner;
    unsigned m_nKeyboardType = System;
    bool m_bKeepsPreMode = true;
    std::shared_ptr<TCStickerTextView> m_pTextView;
    std::shared_ptr<TCEnlargedButton> m_pEmojiBtn;
    std::shared_ptr<oskit::Button> m_pSendBtn;
    std::shared_ptr<oskit::View> m_pBgView;
    std::shared_ptr<oskit::View> m_pBottomBGView;
    std::shared_ptr<oskit::View> m_pTopLine;
    std::shared_ptr<TCStickerKeyboard> m_pStickerKeyboard;
    uint64_t m_nShowToken = 0;
    uint64_t m_nHideToken = 0;
};
