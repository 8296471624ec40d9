// A page of the emoji keyboard; see TCStickerPageView.h.
#include "sdk/ZUGAMESDK/TCSu/TCStickerPageView.h"

#include <chrono>

#include "sdk/ZUGAMESDK/Tool/UIColorXTExtention.h"
#include "sdk/ZUGAMESDK/Tool/UIImageTCColor.h"

namespace {

// Builds one reusable page of emoji keys plus a delete key, and turns touches on them into
// delegate calls. The whole list and the page index are kept together: titling the keys and
// answering a tap both cut the page's part out of them with the same helper, so a key sends the
// emoji it shows. Layout derives from the page's width alone. The delete key's repeat runs on a
// timer that captures the page by raw pointer, so releasing, cancelling, reusing and destroying
// the page all go through one stop routine.
constexpr size_t kColumns = 7;
constexpr double kKeySize = 32;
constexpr double kRowStep = 48;

}  // namespace

TCStickerPageView::TCStickerPageView(const std::string& reuseIdentifier, const oskit::Rect& frame)
    : oskit::View(frame), m_sReuseIdentifier(reuseIdentifier) {
    // The keys belong to the page: their actions never outlive it.
    for (size_t tag = 0; tag < TCStickerPageViewMaxEmojiCount; ++tag) {
        auto key = std::make_shared<TCEnlargedButton>();
        key->setTag(static_cast<int>(tag));
        key->setTitleFont({16, false}, oskit::ControlState::Normal);
        // The system's emoji font draws outlines in the title's colour: the bar's text colour
        // keeps them legible on the keyboard's light grey.
        key->setTitleColor(UIColorXTExtention::colorWithHexString("#3B3B3B"), oskit::ControlState::Normal);
        // The button passes itself in, so one handler serves all 20 keys and tells them apart by
        // tag.
        key->addTouchUpInsideAction([this](oskit::Button& sender) { emojiButtonClicked(sender); });
        m_vEmojiButtons.push_back(key);
        addSubview(key);
    }
    m_pDeleteButton = std::make_shared<oskit::Button>();
    m_pDeleteButton->setAccessibilityIdentifier("deleteButton");
    m_pDeleteButton->setImage(UIImageTCColor::sdkImageNamed("tc_su_emojiDel.png"), oskit::ControlState::Normal);
    // Touch down only starts the repeat. A tap shorter than the interval still deletes once,
    // because lifting on the key sends a delete of its own.
    m_pDeleteButton->addTouchDownAction([this](oskit::Button&) { deleteButtonDown(); });
    m_pDeleteButton->addTouchUpInsideAction([this](oskit::Button&) { deleteButtonUp(true); });
    m_pDeleteButton->addTouchUpOutsideAction([this](oskit::Button&) { deleteButtonUp(false); });
    // A drag that starts on the key turns the page and takes the touch: the repeat stops
    // too, or it would go on deleting with no finger on the key.
    m_pDeleteButton->addTouchCancelAction([this](oskit::Button&) { stopDeleteTimer(); });
    addSubview(m_pDeleteButton);
}

TCStickerPageView::~TCStickerPageView() { stopDeleteTimer(); }

// With 37 entries the last page is 37 / 20 = 1: page 0 gives entries 0 to 19, page 1 starts at 20
// and gives 17, and page 2 gives none. With exactly 40, last is 2 and that page comes out empty,
// as begin equals the size.
TCEmojiList TCStickerPageView::emojisForEmoji(const TCEmojiList& emojis, size_t page) {
    if (emojis.empty()) return {};
    const size_t last = emojis.size() / TCStickerPageViewMaxEmojiCount;
    if (page > last) return {};
    const size_t begin = page * TCStickerPageViewMaxEmojiCount;
    const size_t count = page == last ? emojis.size() - begin : TCStickerPageViewMaxEmojiCount;
    return TCEmojiList(emojis.begin() + static_cast<std::ptrdiff_t>(begin),
                       emojis.begin() + static_cast<std::ptrdiff_t>(begin + count));
}

// The page index has to be set first, since it decides which part of the list titles the keys. The
// entries are dereferenced here, so none in the part may be null.
void TCStickerPageView::configureWithEmojis(const TCEmojiList& emojis) {
    m_vEmojis = emojis;
    const TCEmojiList part = emojisForEmoji(m_vEmojis, m_nPageIndex);
    for (size_t i = 0; i < part.size() && i < m_vEmojiButtons.size(); ++i) {
        m_vEmojiButtons[i]->setTitle(part[i]->image(), oskit::ControlState::Normal);
    }
    // Gives the keys their frames again after prepareForReuse took them away.
    layoutSubviews();
}

void TCStickerPageView::prepareForReuse() {
    // A page may go off the scroll view while its delete key is held; without this the repeat
    // would go on from a page out of use.
    stopDeleteTimer();
    m_vEmojis.clear();
    for (const auto& key : m_vEmojiButtons) {
        key->setTitle("", oskit::ControlState::Normal);
        key->setFrame({});
    }
}

void TCStickerPageView::layoutSubviews() {
    const double width = frame().width;
    // Seven keys leave eight equal gaps, the outer edges included. At a width of 375 that is (375
    // - 224) / 8 = 18.875, so column 1 starts at 2 * 18.875 + 32 = 69.75.
    const double gap = (width - kKeySize * kColumns) / (kColumns + 1);
    for (const auto& key : m_vEmojiButtons) {
        const size_t tag = static_cast<size_t>(key->tag());
        if (tag > m_vEmojis.size()) break;
        const size_t column = tag % kColumns, row = tag / kColumns;
        key->setFrame({gap * double(column + 1) + kKeySize * double(column), kRowStep * double(row), kKeySize, kKeySize});
        // Half of the space to the neighbour on each side: rows are 48 apart and keys 32 high,
        // which leaves 16, or 8 each. Touch areas of adjacent keys so meet without overlapping.
        key->setEnlargedEdges({8, gap / 2, 8, gap / 2});
    }
    // The cell tag 20 would have, row 2 and column 6, just after the last emoji key.
    m_pDeleteButton->setFrame({width - gap - kKeySize, 2 * kRowStep, kKeySize, kKeySize});
}

void TCStickerPageView::emojiButtonClicked(const oskit::Button& sender) {
    const TCEmojiList part = emojisForEmoji(m_vEmojis, m_nPageIndex);
    const size_t tag = static_cast<size_t>(sender.tag());
    // On the second page of 37 entries the part has 17, so tags 17 to 19 end here.
    if (tag >= part.size()) return;
    if (auto delegate = m_pDelegate.lock()) delegate->stickerPageViewDidClickEmoji(*this, part[tag]);
}

void TCStickerPageView::deleteButtonDown() {
    // Drops a timer still running from an earlier press; overwriting the pointer alone would lose
    // the handle needed to invalidate it.
    stopDeleteTimer();
    std::shared_ptr<oskit::RunLoop> loop = oskit::RunLoop::main();
    if (!loop) loop = oskit::RunLoop::current();
    const auto interval = std::chrono::duration_cast<oskit::Clock::duration>(std::chrono::duration<double>(kRepeatSeconds));
    // The page stops the timer before it goes: the timer never outlives it.
    m_pDeleteEmojiTimer = loop->addTimer(interval, true, [this](oskit::Timer&) { sendDelete(); });
}

void TCStickerPageView::deleteButtonUp(bool inside) {
    if (inside) sendDelete();
    stopDeleteTimer();
}

// May be called at any time and repeatedly: once the pointer is reset, a further call does
// nothing.
void TCStickerPageView::stopDeleteTimer() {
    if (m_pDeleteEmojiTimer) m_pDeleteEmojiTimer->invalidate();
    m_pDeleteEmojiTimer.reset();
}

void TCStickerPageView::sendDelete() {
    if (auto delegate = m_pDelegate.lock()) delegate->stickerPageViewDidClickDeleteButton(*this);
}
