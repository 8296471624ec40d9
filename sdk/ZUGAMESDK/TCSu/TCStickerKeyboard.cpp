// The emoji keyboard; see TCStickerKeyboard.h.
#include "sdk/ZUGAMESDK/TCSu/TCStickerKeyboard.h"

#include <algorithm>
#include <cmath>

#include "oskit/Device.h"
#include "sdk/ZUGAMESDK/TCSu/TCStickerDataManager.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuLayout.h"
#include "sdk/ZUGAMESDK/Tool/SDKLog.h"
#include "sdk/ZUGAMESDK/Tool/UIColorXTExtention.h"

namespace {

// Shows emojis on side-by-side pages in a scroll view, with page dots and a send button below.
// Only the focused page and its neighbours are kept in m_kPages; showPages moves the others to
// m_vReusable, and pageViewForIndex draws on that store before making a new page. Taps on a page
// or on the button are passed to a weakly held delegate. Objects must come from create, because
// the pages need a shared owner to point back to.
constexpr double kScrollTop = 12;
constexpr double kScrollHeight = 132;
constexpr double kSendWidth = 50;
constexpr double kSendHeight = 44;

}  // namespace

std::shared_ptr<TCStickerKeyboard> TCStickerKeyboard::create() {
    std::shared_ptr<TCStickerKeyboard> keyboard(new TCStickerKeyboard());
    // These two steps cannot move into the constructor: no shared_ptr owns the object there yet,
    // and shared_from_this, used for each new page, would throw.
    keyboard->m_pScrollView->setDelegate(keyboard);
    keyboard->showPages();
    return keyboard;
}

TCStickerKeyboard::TCStickerKeyboard() : m_vEmojis(TCStickerDataManager::sharedInstance().allEmojis()) {
    setBackgroundColor(UIColorXTExtention::colorWithHexString("#F4F4F4"));
    m_pScrollView = std::make_shared<oskit::ScrollView>();
    m_pScrollView->setAccessibilityIdentifier("scrollView");
    m_pScrollView->setPagingEnabled(true);
    m_pScrollView->setClipsToBounds(true);
    addSubview(m_pScrollView);
    m_pPageControl = std::make_shared<TCPageControl>();
    m_pPageControl->setAccessibilityIdentifier("pageControl");
    m_pPageControl->setHidesForSinglePage(true);
    m_pPageControl->setCurrentPageIndicatorTintColor(UIColorXTExtention::colorWithHexString("#F5A623"));
    m_pPageControl->setPageIndicatorTintColor(UIColorXTExtention::colorWithHexString("#BCBCBC"));
    // The dots only display the position; touches on them do not change the page.
    m_pPageControl->setUserInteractionEnabled(false);
    addSubview(m_pPageControl);
    m_pBottomBGView = std::make_shared<oskit::View>();
    m_pBottomBGView->setBackgroundColor({1, 1, 1, 1});
    addSubview(m_pBottomBGView);
    m_pSendButton = std::make_shared<oskit::Button>();
    m_pSendButton->setAccessibilityIdentifier("sendButton");
    m_pSendButton->setTitle("发送", oskit::ControlState::Normal);
    m_pSendButton->setTitleColor(UIColorXTExtention::colorWithHexString("#2196F3"), oskit::ControlState::Normal);
    // One device pixel wide, so 0.5 at a scale of 2, and centred in the button's height: (44 - 22)
    // / 2 = 11.
    auto line = std::make_shared<oskit::View>(
        oskit::Rect{0, (kSendHeight - 22) / 2, 1 / oskit::Screen::main().scale(), 22});
    line->setBackgroundColor(UIColorXTExtention::colorWithHexString("#D1D1D1"));
    line->setUserInteractionEnabled(false);
    m_pSendButton->addSubview(line);
    // The keyboard holds the button: its action never outlives the keyboard.
    m_pSendButton->addTouchUpInsideAction([this](oskit::Button&) { sendClicked(); });
    // Added after the white bar, so that the button lies on top of it.
    addSubview(m_pSendButton);
}

// Without an inset the 211 divides as follows: the pages end at 12 + 132 = 144, the dots run from
// 154 to 161, and the bar starts at 211 - 44 = 167.
double TCStickerKeyboard::heightThatFits() { return 211 + TCSuLayout::bottomSafeInset(); }

size_t TCStickerKeyboard::numberOfPages() const {
    const size_t n = TCStickerPageView::TCStickerPageViewMaxEmojiCount;
    // Rounds up, so a partly filled last page counts: 37 emojis at 20 to a page would give 1 + 1 =
    // 2. An empty list gives 0.
    return m_vEmojis.size() / n + (m_vEmojis.size() % n != 0 ? 1 : 0);
}

void TCStickerKeyboard::layoutSubviews() {
    const double width = frame().width;
    const double height = frame().height;
    const double inset = TCSuLayout::bottomSafeInset();
    m_pScrollView->setFrame({0, kScrollTop, width, kScrollHeight});
    m_pScrollView->setContentSize({width * double(numberOfPages()), kScrollHeight});
    m_pPageControl->setFrame({0, kScrollTop + kScrollHeight + 10, width, 7});
    m_pSendButton->setFrame({width - kSendWidth, height - inset - kSendHeight, kSendWidth, kSendHeight});
    // The bar reaches down through the safe inset, while the button stays above it.
    m_pBottomBGView->setFrame({0, height - inset - kSendHeight, width, kSendHeight + inset});
    // Pages already on show were placed with the old width and must be moved to the new one.
    for (const auto& [index, page] : m_kPages) {
        page->setFrame({width * double(index), 0, width, kScrollHeight});
        page->layoutSubviews();
    }
    // Runs last because the focused page is worked out from the scroll view's new width.
    showPages();
}

std::shared_ptr<TCStickerPageView> TCStickerKeyboard::pageViewForIndex(size_t index) {
    m_pPageControl->setNumberOfPages(numberOfPages());
    // Null tells showPages that the index lies past the last page.
    if (index >= numberOfPages()) return nullptr;
    std::shared_ptr<TCStickerPageView> page;
    if (!m_vReusable.empty()) {
        page = m_vReusable.back();
        m_vReusable.pop_back();
    } else {
        page = std::make_shared<TCStickerPageView>(kPageIdentifier);
        // Set only when a page is made, so prepareForReuse must leave the delegate in place.
        page->setDelegate(std::static_pointer_cast<TCStickerKeyboard>(shared_from_this()));
    }
    // The index is set before the page is given the emojis, because it receives the whole list and
    // not its own share.
    page->setPageIndex(index);
    page->setFrame({m_pScrollView->frame().width * double(index), 0, m_pScrollView->frame().width, kScrollHeight});
    page->configureWithEmojis(m_vEmojis);
    return page;
}

void TCStickerKeyboard::showPages() {
    const double width = m_pScrollView->frame().width;
    const double offset = m_pScrollView->contentOffset().x;
    // Rounds to the nearest page: at a width of 375, offset 180 gives 0 and 200 gives 1. The clamp
    // covers a pull past the left edge, as a negative value must not be converted to an unsigned
    // type. Before layout the width may be 0, which selects page 0 without dividing.
    const size_t focused = width > 0 ? static_cast<size_t>(std::max(0.0, std::round(offset / width))) : 0;
    m_pPageControl->setCurrentPage(focused);
    for (auto it = m_kPages.begin(); it != m_kPages.end();) {
        // Written with additions because focused - 1 would wrap round at 0. With focused at 3,
        // pages 2 to 4 stay.
        if (it->first + 1 < focused || it->first > focused + 1) {
            it->second->removeFromSuperview();
            it->second->prepareForReuse();
            // Stored before the erase, which drops the map's own reference to the page.
            m_vReusable.push_back(it->second);
            it = m_kPages.erase(it);
        } else {
            ++it;
        }
    }
    // Runs after the clearing above so that a freed page can serve at once: going from page 1 to 2
    // releases page 0, which is then refilled as page 3 if there is one.
    for (size_t index = focused == 0 ? 0 : focused - 1; index <= focused + 1; ++index) {
        if (m_kPages.count(index) != 0) continue;
        std::shared_ptr<TCStickerPageView> page = pageViewForIndex(index);
        // Indexes only grow, so once one is past the end the rest are too.
        if (!page) break;
        m_pScrollView->addSubview(page);
        m_kPages.emplace(index, std::move(page));
    }
}

void TCStickerKeyboard::stickerPageViewDidClickEmoji(TCStickerPageView&, const std::shared_ptr<const TCEmoji>& emoji) {
    // A system keyboard clicks here (playInputClick); this platform has no key sounds.
    if (auto delegate = m_pDelegate.lock()) delegate->stickerKeyboardDidClickEmoji(*this, emoji);
}

void TCStickerKeyboard::stickerPageViewDidClickDeleteButton(TCStickerPageView&) {
    // Locking keeps the delegate alive during the call; if it is already gone, the tap is dropped.
    if (auto delegate = m_pDelegate.lock()) delegate->stickerKeyboardDidClickDeleteButton(*this);
}

void TCStickerKeyboard::sendClicked() {
    // Logged before the delegate is looked up, so a press with nobody listening is noted as well.
    SDKLOG("发送点击");
    if (auto delegate = m_pDelegate.lock()) delegate->stickerKeyboardDidClickSendButton(*this);
}
