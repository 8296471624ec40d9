// The comment input bar; see TCInputView.h.
#include "sdk/ZUGAMESDK/TCSu/TCInputView.h"

#include <algorithm>

#include "common/util/WhileAlive.h"
#include "oskit/Device.h"
#include "oskit/Keyboard.h"
#include "oskit/ScrollView.h"
#include "sdk/ZUGAMESDK/TCSu/TCEmojiScanner.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuLayout.h"
#include "sdk/ZUGAMESDK/Tool/UIColorXTExtention.h"
#include "sdk/ZUGAMESDK/Tool/UIImageTCColor.h"

namespace {

constexpr double kAnimationSeconds = 0.25;
constexpr double kButtonSize = 24;
constexpr double kSendWidth = 50;
// From the bar's edges to its text, above and below together.
constexpr double kTextMargins = 25;

}  // namespace

// The bar is owned by a shared_ptr before it is wired up, since its text view's delegate and the
// weak guards of the keyboard observers need that. The background goes in before the text view so
// that the text is drawn over it.
std::shared_ptr<TCInputView> TCInputView::create() {
    std::shared_ptr<TCInputView> bar(new TCInputView());
    bar->setBackgroundColor({1, 1, 1, 1});
    bar->m_pTopLine = std::make_shared<oskit::View>();
    bar->m_pTopLine->setBackgroundColor(UIColorXTExtention::colorWithHexString("#D2D2D2"));
    bar->m_pTopLine->setUserInteractionEnabled(false);
    bar->addSubview(bar->m_pTopLine);
    bar->addSubview(bar->bgView());
    bar->addSubview(bar->textView());
    bar->addSubview(bar->emojiBtn());
    bar->addSubview(bar->sendBtn());
    bar->textView()->setDelegate(bar);
    std::weak_ptr<TCInputView> weak = bar;
    oskit::NotificationCenter& center = oskit::NotificationCenter::defaultCenter();
    // The observers capture a bare pointer, which the weak guard covers; the tokens are kept for
    // the destructor.
    bar->m_nShowToken = center.addObserver(
        oskit::Keyboard::kWillShowNotification,
        omsa::whileAlive(weak, [self = bar.get()](const oskit::Notification& n) { self->keyboardWillShow(n); }));
    bar->m_nHideToken = center.addObserver(
        oskit::Keyboard::kWillHideNotification,
        omsa::whileAlive(weak, [self = bar.get()](const oskit::Notification& n) { self->keyboardWillHide(n); }));
    return bar;
}

// The notification centre is shared and outlives the bar, so without this the entries of dead bars
// would pile up in it.
TCInputView::~TCInputView() {
    oskit::NotificationCenter& center = oskit::NotificationCenter::defaultCenter();
    center.removeObserver(m_nShowToken);
    center.removeObserver(m_nHideToken);
}

// Made on first use, with whatever bounds the bar has then; layoutSubviews() gives it its real
// frame.
const std::shared_ptr<TCStickerTextView>& TCInputView::textView() {
    if (!m_pTextView) {
        m_pTextView = std::make_shared<TCStickerTextView>(bounds());
        m_pTextView->setAccessibilityIdentifier("textView");
        m_pTextView->setBackgroundColor({0, 0, 0, 0});
        m_pTextView->setSystemFont(kFontSize);
        m_pTextView->setTextColor(UIColorXTExtention::colorWithHexString("#3B3B3B"));
        m_pTextView->setPlaceholder("请输入评论内容");
        m_pTextView->setPlaceholderColor(UIColorXTExtention::colorWithHexString("#B4B4B4"));
        // With no inset of its own the text has just the margins that layoutSubviews() leaves
        // around it, 12.5 above and below, which is the 25 that heightThatFits() adds.
        m_pTextView->setTextContainerInset({});
        m_pTextView->setLineSpacing(kLineSpacing);
    }
    return m_pTextView;
}

const std::shared_ptr<TCEnlargedButton>& TCInputView::emojiBtn() {
    if (!m_pEmojiBtn) {
        m_pEmojiBtn = std::make_shared<TCEnlargedButton>();
        m_pEmojiBtn->setAccessibilityIdentifier("emojiBtn");
        m_pEmojiBtn->setImage(UIImageTCColor::sdkImageNamed("tc_tab_emoji0.png"), oskit::ControlState::Normal);
        m_pEmojiBtn->setEnlargedEdges({12, 20, 12, 20});
        // The bar holds the button: its action never outlives the bar.
        m_pEmojiBtn->addTouchUpInsideAction([this](oskit::Button&) { toggleKeyboard(); });
    }
    return m_pEmojiBtn;
}

const std::shared_ptr<oskit::Button>& TCInputView::sendBtn() {
    if (!m_pSendBtn) {
        m_pSendBtn = std::make_shared<oskit::Button>();
        m_pSendBtn->setAccessibilityIdentifier("sendBtn");
        m_pSendBtn->setTitle("发送", oskit::ControlState::Normal);
        m_pSendBtn->setTitleColor(UIColorXTExtention::colorWithHexString("#6137E7"), oskit::ControlState::Normal);
        m_pSendBtn->setTitleFont({17, false}, oskit::ControlState::Normal);
        m_pSendBtn->addTouchUpInsideAction([this](oskit::Button&) { sendClicked(); });
    }
    return m_pSendBtn;
}

const std::shared_ptr<oskit::View>& TCInputView::bgView() {
    if (!m_pBgView) {
        m_pBgView = std::make_shared<oskit::View>();
        m_pBgView->setBackgroundColor(UIColorXTExtention::colorWithHexString("#f0f0f0"));
        m_pBgView->setCornerRadius(3);
        m_pBgView->setClipsToBounds(true);
        m_pBgView->setUserInteractionEnabled(false);
    }
    return m_pBgView;
}

// Made here but not put on any view: keyboardWillShow() adds it beside the bar and
// keyboardWillHide() takes it off. Its frame follows the bar's through placeBottomBG().
const std::shared_ptr<oskit::View>& TCInputView::bottomBGView() {
    if (!m_pBottomBGView) {
        m_pBottomBGView = std::make_shared<oskit::View>();
        m_pBottomBGView->setAccessibilityIdentifier("bottomBGView");
        m_pBottomBGView->setBackgroundColor({1, 1, 1, 1});
    }
    return m_pBottomBGView;
}

// Built when the emoji keyboard is first asked for, as wide as the bar is at that time.
// shared_from_this() yields the View base, hence the cast for the delegate.
const std::shared_ptr<TCStickerKeyboard>& TCInputView::stickerKeyboard() {
    if (!m_pStickerKeyboard) {
        m_pStickerKeyboard = TCStickerKeyboard::create();
        m_pStickerKeyboard->setFrame({0, 0, frame().width, TCStickerKeyboard::heightThatFits()});
        m_pStickerKeyboard->layoutSubviews();
        m_pStickerKeyboard->setDelegate(std::static_pointer_cast<TCInputView>(shared_from_this()));
    }
    return m_pStickerKeyboard;
}

// The height of that many lines with the spacing between them only: a line height of 20 and a
// spacing of 4 would give 3 * 20 + 2 * 4 = 68 for three lines. Laying out an empty text is enough
// to learn the line height; if that fails it counts as 0.
double TCInputView::linesHeight(int lines) {
    oskit::LaidOutText laid;
    const double lineHeight = oskit::Label::layOut("", {kFontSize, false}, 1e6, laid) ? laid.lineHeight : 0;
    return lines * lineHeight + (lines - 1) * kLineSpacing;
}

// While the bar is idle its height is fixed, however long the text it still holds. During editing
// it grows with the text from one line up to kMaxLines, and longer text scrolls inside it.
double TCInputView::heightThatFits() {
    if (m_bKeepsPreMode) return kIdleHeight;
    const double used = textView()->usedHeight(textView()->lineSpacing());
    return std::clamp(used, linesHeight(1), linesHeight(kMaxLines)) + kTextMargins;
}

std::string TCInputView::plainText() { return textView()->text(); }

void TCInputView::clearText() {
    textView()->setText("");
    textView()->setSystemFont(kFontSize);
    // Ending the editing lets the bar fall back to its idle height.
    if (isFirstResponder()) resignFirstResponder();
}

// Swaps the emoji button's picture and the text view's input view together, and records the type
// last. A null input view stands for the system keyboard. Asking for the current type does
// nothing, so the keyboard on show is not reloaded.
void TCInputView::changeKeyboardTo(unsigned type) {
    if (type == m_nKeyboardType) return;
    const std::shared_ptr<TCStickerTextView>& text = textView();
    const bool emoji = type == Emoji;
    emojiBtn()->setImage(UIImageTCColor::sdkImageNamed(emoji ? "tc_tab_emoji1.png" : "tc_tab_emoji0.png"),
                         oskit::ControlState::Normal);
    text->setInputView(emoji ? stickerKeyboard() : nullptr);
    // Without a keyboard the input views are left as they are: the resign that follows
    // takes them down.
    if (type != None) text->reloadInputViews();
    m_nKeyboardType = type;
}

void TCInputView::toggleKeyboard() {
    if (!textView()->isFirstResponder()) textView()->becomeFirstResponder();
    // The type is read after editing has begun. By then textViewShouldBeginEditing() has set
    // System, so a tap on an idle bar ends at the emoji keyboard; further taps switch between the
    // two.
    changeKeyboardTo(m_nKeyboardType == System ? Emoji : System);
}

// An unchanged frame returns before any layout, so a caller that needs one must lay out itself, as
// textViewDidChange() does. The filler and the subviews are placed in the same step as the frame
// so that they move along with it in an animation.
void TCInputView::setFrame(const oskit::Rect& rect, bool animated) {
    if (rect == frame()) return;
    textView()->scrollRangeToVisible(textView()->selectedRange());
    const auto apply = [this, rect] {
        oskit::View::setFrame(rect);
        placeBottomBG();
        layoutSubviews();
    };
    if (animated) {
        oskit::View::animate(kAnimationSeconds, apply);
    } else {
        apply();
    }
}

// The bar never takes the focus itself; its text view's state counts as its own.
bool TCInputView::isFirstResponder() { return textView()->isFirstResponder(); }

bool TCInputView::resignFirstResponder() {
    // Set before the text view resigns, because the end-of-editing and keyboard handlers ask
    // heightThatFits() and must get the idle height.
    m_bKeepsPreMode = true;
    // Clears a sticker input view too, so that the next editing starts from the system keyboard.
    changeKeyboardTo(None);
    layoutSubviews();
    return textView()->resignFirstResponder();
}

// Works from the lower right corner to the left, each frame using the one before, so the buttons
// stay at the last line as the bar grows. In a bar of 375 by 50 the send button is at x 320, y
// 13.5, the emoji button at x 291, and the text runs from 10 to 281 with a height of 25.
void TCInputView::layoutSubviews() {
    const oskit::Rect b = bounds();
    const oskit::Rect send{b.width - 5 - kSendWidth, b.height - 12.5 - kButtonSize, kSendWidth, kButtonSize};
    sendBtn()->setFrame(send);
    emojiBtn()->setFrame({send.x - 5 - kButtonSize, send.y, kButtonSize, kButtonSize});
    const double textHeight = b.height - kTextMargins;
    const double textWidth = emojiBtn()->frame().x - 20;
    // A bar lower than its margins, as before it has a frame, would give a negative height; the
    // bar's own height is used then.
    textView()->setFrame({10, 12.5, textWidth, textHeight < 0 ? b.height : textHeight});
    textView()->layoutSubviews();
    bgView()->setFrame({10, 5, textWidth, b.height - 10});
    // One device pixel: a third of a point at a scale of 3.
    m_pTopLine->setFrame({0, 0, b.width, 1 / oskit::Screen::main().scale()});
    refreshTextUI();
}

void TCInputView::refreshTextUI() {
    const std::shared_ptr<TCStickerTextView>& text = textView();
    if (text->text16().empty()) return;
    // The text is drawn in the bar's font, colour and line spacing; its characters stay
    // as they are, so the caret keeps its place.
    text->setTextColor(UIColorXTExtention::colorWithHexString("#3B3B3B"));
    text->setLineSpacing(kLineSpacing);
    // The selection shrinks to its start: three characters selected from 4 become a caret at 4.
    text->setSelectedRange({text->selectedRange().location, 0});
}

// Covers the strip from the bar's lower edge to the bottom of the screen. On a screen 800 high, a
// bar at y 500 with a height of 50 gets a filler at 550, 250 high; a bar that reaches past the
// screen gets one of height 0.
void TCInputView::placeBottomBG() {
    const oskit::Rect f = frame();
    const double bottom = f.y + f.height;
    bottomBGView()->setFrame({f.x, bottom, f.width, std::max(0.0, oskit::Screen::main().height() - bottom)});
}

bool TCInputView::pointInside(oskit::Point p) const {
    // During editing the bar claims every point it is asked about, so that a tap elsewhere reaches
    // touchesBegan() and ends the editing. The member is read directly because the getter may
    // create the view and cannot be called from a const method.
    if (m_pTextView && m_pTextView->isFirstResponder()) return true;
    return oskit::View::pointInside(p);
}

void TCInputView::touchesBegan(const oskit::TouchSet& touches, const oskit::TouchEvent&) {
    // Only touches outside the real bounds dismiss the keyboard; pointInside() lets those through
    // on purpose.
    if (touches.empty() || bounds().contains(locationOfTouch(*touches.front()))) return;
    resignFirstResponder();
}

// Leaves the idle mode before the keyboard comes up, so that keyboardWillShow() measures the text
// and not the idle height. Without a delegate editing is allowed.
bool TCInputView::textViewShouldBeginEditing(oskit::TextView&) {
    m_bKeepsPreMode = false;
    changeKeyboardTo(System);
    std::shared_ptr<TCInputViewDelegate> delegate = m_pDelegate.lock();
    return delegate ? delegate->inputViewShouldBeginEditing(*this) : true;
}

bool TCInputView::shouldChangeTextInRange(oskit::TextView& view, oskit::TextRange, const std::u16string& text) {
    // Only a lone newline counts as the return key; longer text that contains newlines is inserted
    // as it is.
    if (text != u"\n") return true;
    // The return key sends; it is enabled only while there is text.
    if (!view.text16().empty()) sendClicked();
    return false;
}

void TCInputView::textViewDidChange(oskit::TextView&) {
    refreshTextUI();
    const double h = heightThatFits();
    const oskit::Rect f = frameInOwner();
    // The lower edge stays put and the bar grows upwards: at y 600 with a height of 50, a needed
    // height of 70 gives y 580, and the bottom is 650 both times.
    place({f.x, f.y + f.height - h, f.width, h}, true);
    if (isFirstResponder()) {
        // setFrame() does no layout when the height has not changed, so it is done here for each
        // edit.
        layoutSubviews();
        // As a text view being edited does when its selection moves: the caret shows.
        textView()->scrollRangeToVisible(textView()->selectedRange());
    }
    if (auto delegate = m_pDelegate.lock()) delegate->inputViewDidChange(*this);
}

// Puts the bar back at the foot of its owner, above the safe inset: an owner 800 high, a bar of 50
// and an inset of 34 give y 716. The idle flag is set here as well, since the text view can lose
// the focus without going through the bar's resignFirstResponder().
void TCInputView::textViewDidEndEditing(oskit::TextView&) {
    m_bKeepsPreMode = true;
    const double h = heightThatFits();
    const oskit::Rect f = frameInOwner();
    const std::shared_ptr<oskit::View> owner = ownerView();
    const double ownerHeight = owner ? owner->frame().height : f.y + f.height;
    place({f.x, ownerHeight - h - TCSuLayout::bottomSafeInset(), f.width, h}, false);
    if (auto delegate = m_pDelegate.lock()) delegate->inputViewDidEndEditing(*this);
}

void TCInputView::stickerKeyboardDidClickEmoji(TCStickerKeyboard&, const std::shared_ptr<const TCEmoji>& emoji) {
    if (!emoji) return;
    const std::shared_ptr<TCStickerTextView>& text = textView();
    const oskit::TextRange range = text->selectedRange();
    const std::u16string inserted = oskit::TextView::utf8ToUtf16(emoji->image());
    text->replaceRange(range, inserted);
    // Positions count UTF-16 units, not characters: an emoji such as U+1F600 takes two, so a caret
    // at 5 moves to 7.
    text->setSelectedRange({range.location + inserted.size(), 0});
    // Called directly so that the bar's height, the caret and the delegate follow this edit as
    // they do typing.
    textViewDidChange(*text);
}

void TCInputView::stickerKeyboardDidClickDeleteButton(TCStickerKeyboard&) {
    const std::shared_ptr<TCStickerTextView>& text = textView();
    const oskit::TextRange range = text->selectedRange();
    if (range.location == 0 && range.length == 0) return;
    if (range.length > 0) {
        text->replaceRange(range, u"");
        text->setSelectedRange({range.location, 0});
    } else {
        // With one letter and a flag before the caret at 5, the flag's four units go and the caret
        // lands at 1. The length is never more than the caret's position, so the subtractions
        // below cannot wrap.
        const size_t n = TCEmojiScanner::deleteLengthBefore(text->text16(), range.location);
        text->replaceRange({range.location - n, n}, u"");
        text->setSelectedRange({range.location - n, 0});
    }
    textViewDidChange(*text);
}

// Shared by the send button and the return key. The text is left in place; clearText() empties the
// bar.
void TCInputView::sendClicked() {
    if (auto delegate = m_pDelegate.lock()) delegate->inputViewDidClickSendButton(*this);
}

void TCInputView::keyboardWillShow(const oskit::Notification& note) {
    std::shared_ptr<oskit::View> owner = ownerView();
    if (!owner) return;
    if (bottomBGView()->superview() == nullptr) {
        // Just below the bar: the bar comes back on top of it.
        std::shared_ptr<oskit::View> self = shared_from_this();
        superview()->addSubview(bottomBGView());
        superview()->addSubview(self);
    }
    const double keyboard = oskit::Keyboard::frameEnd(note).height;
    const double h = heightThatFits();
    const double ownerHeight = owner->frame().height;
    // A screen shorter than the device's sits above a tab bar, which the keyboard covers.
    const double allowance =
        ownerHeight == oskit::Screen::main().height() ? 0 : (TCSuLayout::hasHomeIndicator() ? 83 : 49);
    const oskit::Rect f = frameInOwner();
    // An owner of the full screen height 800, a keyboard of 300 and a bar of 50 give y 450. An
    // owner 83 shorter, above a tab bar, gives 717 - 300 - 50 + 83 = 450 as well, so the bar sits
    // right on the keyboard in both cases.
    place({f.x, ownerHeight - keyboard - h + allowance, f.width, h}, true);
}

void TCInputView::keyboardWillHide(const oskit::Notification&) {
    std::shared_ptr<oskit::View> owner = ownerView();
    if (!owner) return;
    // Taken off before place(), which would otherwise carry the filler along into the new host.
    bottomBGView()->removeFromSuperview();
    const double h = heightThatFits();
    const oskit::Rect f = frameInOwner();
    place({f.x, owner->frame().height - h - TCSuLayout::bottomSafeInset(), f.width, h}, true);
}

// The view whose coordinates the bar's position is worked out in. It is the superview, except
// while place() has the bar in another view: then m_pOwner remembers the real one. Null when the
// bar is on no view.
std::shared_ptr<oskit::View> TCInputView::ownerView() {
    if (superview() == nullptr) return nullptr;
    if (std::shared_ptr<oskit::View> owner = m_pOwner.lock()) return owner;
    return superview()->shared_from_this();
}

// Goes through the root's coordinates and carries the size over unchanged. With one view at y 100
// of the root and the other at 40, a rect at y 10 in the first is at 70 in the second.
oskit::Rect TCInputView::moved(const oskit::Rect& rect, const oskit::View& from, const oskit::View& to) {
    const oskit::Point at = to.convertFromRoot(from.convertToRoot({rect.x, rect.y}));
    return {at.x, at.y, rect.width, rect.height};
}

oskit::Rect TCInputView::frameInOwner() {
    const std::shared_ptr<oskit::View> owner = ownerView();
    return owner ? moved(frame(), *superview(), *owner) : frame();
}

// Finds a view to hold the bar at this rect, since a subview outside its parent's bounds gets no
// touches there. Out of editing that is the owner. Otherwise each view up to the root that does
// not contain the rect passes the role to its superview: an owner 300 high in a page of 800 cannot
// hold a bar at 450, so the page does. If even the root does not contain it, the owner is kept.
oskit::View& TCInputView::hostFor(oskit::View& owner, const oskit::Rect& rect) {
    if (!isFirstResponder()) return owner;
    // The rect and each view's bounds in the root's coordinates.
    constexpr double kSlack = 0.01;
    const oskit::Point at = owner.convertToRoot({rect.x, rect.y});
    oskit::View* host = &owner;
    for (oskit::View* v = &owner; v != nullptr && host != nullptr; v = v->superview()) {
        const oskit::Point o = v->convertToRoot({0, 0});
        const oskit::Rect b = v->bounds();
        const bool holds = at.x >= o.x - kSlack && at.y >= o.y - kSlack &&
                           at.x + rect.width <= o.x + b.width + kSlack && at.y + rect.height <= o.y + b.height + kSlack;
        if (!holds) host = v->superview();
    }
    if (host == nullptr) return owner;
    // Not in a scroll view or its content, which would take the bar away as they scroll.
    while (host != &owner && (dynamic_cast<oskit::ScrollView*>(host) != nullptr ||
                              dynamic_cast<oskit::ScrollView*>(host->superview()) != nullptr)) {
        host = host->superview();
    }
    return *host;
}

// The way the keyboard and text handlers move the bar. The rect is in the owner's coordinates,
// whichever view holds the bar at the moment.
void TCInputView::place(const oskit::Rect& rect, bool animated) {
    const std::shared_ptr<oskit::View> owner = ownerView();
    if (!owner) return setFrame(rect, animated);
    oskit::View& host = hostFor(*owner, rect);
    if (&host != superview()) {
        // Into the host where it shows now, the white filler (while the keyboard is up)
        // just below it.
        std::shared_ptr<oskit::View> self = shared_from_this();
        // Worked out before the bar changes parents, as frame() and superview() still belong
        // together here.
        const oskit::Rect now = moved(frame(), *superview(), host);
        if (bottomBGView()->superview() != nullptr) host.addSubview(bottomBGView());
        host.addSubview(self);
        // The base class's setFrame() only keeps the bar where it is on the screen under its new
        // parent, without layout or animation; the move to the new place then starts from there.
        oskit::View::setFrame(now);
        placeBottomBG();
        // Back in the owner there is nothing to remember; in any other host the owner must be
        // kept, or ownerView() would take the host for it.
        m_pOwner = &host == owner.get() ? std::weak_ptr<oskit::View>() : owner;
    }
    setFrame(moved(rect, *owner, host), animated);
}
