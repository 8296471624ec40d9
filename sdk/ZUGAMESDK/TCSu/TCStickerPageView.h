#pragma once
// One page of the emoji keyboard: 20 emoji keys (tags 0 to 19) in 7 columns and 3 rows
// and the delete key ("deleteButton") in the last cell. configureWithEmojis: hands in the
// whole list; the page shows its part (page p holds entries 20p to 20p + 19), and keys
// past the part's end stay untitled and do nothing. A tap on a key sends its emoji to
// the delegate; the delete key, once down, deletes every 0.1 s on the main run loop
// while held, and once more when lifted on the key (lifted off it, or taken by a drag
// of the pages, only the repeat stops). Pages are reused: prepareForReuse empties one. Main thread.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "oskit/RunLoop.h"
#include "oskit/View.h"
#include "sdk/ZUGAMESDK/TCSu/TCEmoji.h"
#include "sdk/ZUGAMESDK/TCSu/TCEnlargedButton.h"

class TCStickerPageView;

class TCStickerPageViewDelegate {
public:
    virtual ~TCStickerPageViewDelegate() = default;
    virtual void stickerPageViewDidClickEmoji(TCStickerPageView& page, const std::shared_ptr<const TCEmoji>& emoji) = 0;
    virtual void stickerPageViewDidClickDeleteButton(TCStickerPageView& page) = 0;
};

using TCEmojiList = std::vector<std::shared_ptr<const TCEmoji>>;

class TCStickerPageView : public oskit::View {
public:
    // The number of emoji on a page.
    static constexpr size_t TCStickerPageViewMaxEmojiCount = 20;
    static constexpr double kRepeatSeconds = 0.1;

    explicit TCStickerPageView(const std::string& reuseIdentifier, const oskit::Rect& frame = {});
    ~TCStickerPageView() override;
    const char* className() const override { return "TCStickerPageView"; }

    const std::string& reuseIdentifier() const { return m_sReuseIdentifier; }
    size_t pageIndex() const { return m_nPageIndex; }
    void setPageIndex(size_t index) { m_nPageIndex = index; }
    // Held weakly.
    void setDelegate(const std::shared_ptr<TCStickerPageViewDelegate>& delegate) { m_pDelegate = delegate; }

    // Keeps the whole list and titles the keys with this page's part of it.
    void configureWithEmojis(const TCEmojiList& emojis);
    // The part of the list that page index shows: none for an empty list or a page past
    // the last, else 20 entries or what the last page has.
    static TCEmojiList emojisForEmoji(const TCEmojiList& emojis, size_t page);
    // The list is dropped; every key loses its title and its frame.
    void prepareForReuse();
    // Places the keys for the page's width.
    void layoutSubviews();

    const std::vector<std::shared_ptr<TCEnlargedButton>>& emojiButtons() const { return m_vEmojiButtons; }
    const std::shared_ptr<oskit::Button>& deleteButton() const { return m_pDeleteButton; }

private:
    void emojiButtonClicked(const oskit::Button& sender);
    void deleteButtonDown();
    void deleteButtonUp(bool inside);
    void stopDeleteTimer();
    void sendDelete();

    std::string m_sReuseIdentifier;
    size_t m_nPageIndex = 0;
    std::weak_ptr<TCStickerPageViewDelegate> m_pDelegate;
    std::vector<std::shared_ptr<TCEnlargedButton>> m_vEmojiButtons;
    std::shared_ptr<oskit::Button> m_pDeleteButton;
    TCEmojiList m_vEmojis;
    std::shared_ptr<oskit::Timer> m_pDeleteEmojiTimer;
};
