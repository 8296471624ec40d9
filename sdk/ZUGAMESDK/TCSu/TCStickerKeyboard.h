#pragma once
// The emoji keyboard: the 37 emoji of the shared list on pages of 20 in a paging scroll
// view ("scrollView", no gap between pages), a page control under it, and a send button
// ("发送" in "#2196F3", with a thin line on its left edge) at the bottom right on a white
// strip. 211 points high (plus the bottom safe-area inset on iOS 11 and later). Pages
// are made as they come next to the page in view and reused once they are far from it.
// A key's emoji, the delete key and the send button go to the delegate. Main thread.
#include <cstddef>
#include <map>
#include <memory>
#include <vector>

#include "oskit/Button.h"
#include "oskit/ScrollView.h"
#include "sdk/ZUGAMESDK/TCSu/TCPageControl.h"
#include "sdk/ZUGAMESDK/TCSu/TCStickerPageView.h"

class TCStickerKeyboard;

class TCStickerKeyboardDelegate {
public:
    virtual ~TCStickerKeyboardDelegate() = default;
    virtual void stickerKeyboardDidClickEmoji(TCStickerKeyboard& keyboard, const std::shared_ptr<const TCEmoji>& emoji) = 0;
    virtual void stickerKeyboardDidClickDeleteButton(TCStickerKeyboard& keyboard) = 0;
    virtual void stickerKeyboardDidClickSendButton(TCStickerKeyboard& keyboard) = 0;
};

class TCStickerKeyboard : public oskit::View, public oskit::ScrollViewDelegate, public TCStickerPageViewDelegate {
public:
    static constexpr const char* kPageIdentifier = "TCStickerPageView";

    // A keyboard at a zero frame; give it its frame, then lay it out.
    static std::shared_ptr<TCStickerKeyboard> create();
    const char* className() const override { return "TCStickerKeyboard"; }

    static double heightThatFits();
    // Held weakly.
    void setDelegate(const std::shared_ptr<TCStickerKeyboardDelegate>& delegate) { m_pDelegate = delegate; }
    // Places the scroll view, the page control, the send button and the pages in view.
    void layoutSubviews();

    size_t numberOfPages() const;
    // The page view for the index, null past the last page.
    std::shared_ptr<TCStickerPageView> pageViewForIndex(size_t index);
    const TCEmojiList& emojis() const { return m_vEmojis; }
    const std::shared_ptr<oskit::ScrollView>& scrollView() const { return m_pScrollView; }
    const std::shared_ptr<TCPageControl>& pageControl() const { return m_pPageControl; }
    const std::shared_ptr<oskit::Button>& sendButton() const { return m_pSendButton; }

    void scrollViewDidScroll(oskit::ScrollView&) override { showPages(); }
    void stickerPageViewDidClickEmoji(TCStickerPageView& page, const std::shared_ptr<const TCEmoji>& emoji) override;
    void stickerPageViewDidClickDeleteButton(TCStickerPageView& page) override;

private:
    TCStickerKeyboard();
    // The page in view and those beside it are on the scroll view; the others go back to
    // the reuse queue.
    void showPages();
    void sendClicked();

    std::weak_ptr<TCStickerKeyboardDelegate> m_pDelegate;
    TCEmojiList m_vEmojis;
    std::shared_ptr<oskit::ScrollView> m_pScrollView;
    std::shared_ptr<TCPageControl> m_pPageControl;
    std::shared_ptr<oskit::Button> m_pSendButton;
    std::shared_ptr<oskit::View> m_pBottomBGView;
    std::map<size_t, std::shared_ptr<TCStickerPageView>> m_kPages;   // on the scroll view, by index
    std::vector<std::shared_ptr<TCStickerPageView>> m_vReusable;     // off it
};
