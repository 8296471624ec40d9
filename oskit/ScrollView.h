#pragma once
// Stands in for UIScrollView: a view that shows part of a larger content, moved by the
// content offset. On Linux the content is a content view inside the scroll view (what is
// added to the scroll view goes into it, placed in content coordinates), moved to minus
// the offset. A drag (its pan gesture) scrolls within the content size; with paging on,
// the offset then settles on a whole page. There is no deceleration, bouncing or
// zooming: the offset changes at once and the delegate hears of it; an animated change
// also tells it that the scrolling animation ended. A refresh header and footer
// (RefreshControl) sit above and below the content. A drag may pull the content down
// past its top while there is a header: let go with the header wholly in view, the
// header starts, and the content rests below it while it refreshes; otherwise it goes
// back to the top. The footer can be scrolled to, and starts by itself when it comes
// into view after a scroll. Main thread only.
#include <memory>

#include "oskit/GestureRecognizer.h"
#include "oskit/Image.h"
#include "oskit/View.h"

namespace oskit {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    virtual void scrollViewDidEndDragging(ScrollView&, bool /*willDecelerate*/) {}
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
    // After setContentOffset(..., true) moved the content.
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
};

class RefreshControl;

class ScrollView : public View {
public:
    explicit ScrollView(const Rect& frame = {});
    const char* className() const override { return "ScrollView"; }

    // Into the content view.
    void addSubview(const std::shared_ptr<View>& view) override;
    const std::shared_ptr<View>& contentView() const { return m_pContent; }

    Size contentSize() const { return m_kContentSize; }
    // An offset past the new content's end comes back to it (the delegate hears of it).
    void setContentSize(Size size);
    Point contentOffset() const { return m_kOffset; }
    // Kept within the content (0, or minus the header's height while the header
    // refreshes, up to the content size less the bounds); the delegate hears of a
    // change. Animated or not, the offset is there at once.
    void setContentOffset(Point offset, bool animated = false);
    // How far the content can be scrolled: the content size (and a footer shown below
    // it) less the bounds, 0 where the content fits.
    Point maximumContentOffset() const;
    bool isPagingEnabled() const { return m_bPaging; }
    void setPagingEnabled(bool on) { m_bPaging = on; }
    bool isScrollEnabled() const { return m_bScrollEnabled; }
    void setScrollEnabled(bool on) { m_bScrollEnabled = on; }
    // The rectangle of the content that shows (offset and bounds size).
    Rect visibleContentRect() const;
    // Scrolls the least that makes the content rectangle show.
    void scrollRectToVisible(const Rect& rect, bool animated = false);

    // The controls above and below the content (null removes one).
    void setRefreshHeader(std::shared_ptr<RefreshControl> header);
    void setRefreshFooter(std::shared_ptr<RefreshControl> footer);
    const std::shared_ptr<RefreshControl>& refreshHeader() const { return m_pRefreshHeader; }
    const std::shared_ptr<RefreshControl>& refreshFooter() const { return m_pRefreshFooter; }

    // Held weakly.
    std::shared_ptr<ScrollViewDelegate> delegate() const { return m_pDelegate.lock(); }
    void setDelegate(const std::shared_ptr<ScrollViewDelegate>& delegate) { m_pDelegate = delegate; }

protected:
    // After every change of the offset (layout of what shows).
    virtual void offsetChanged() {}

private:
    void pan(GestureRecognizer& g);
    // The offset within the content, no higher than top above it.
    Point clamped(Point offset, double top) const;
    // How far above the content the offset may rest: the header's height while it
    // refreshes, else 0.
    double restingTop() const;
    // A header in view that a drag may pull down.
    bool canPull() const;
    void moveTo(Point offset, double top, bool animated);
    void placeRefreshControls();
    double footerHeight() const;

    std::shared_ptr<View> m_pContent;
    Size m_kContentSize;
    Point m_kOffset;
    bool m_bPaging = false;
    bool m_bScrollEnabled = true;
    Point m_kPanStartOffset;
    Point m_kPanStart;
    std::weak_ptr<ScrollViewDelegate> m_pDelegate;
    std::shared_ptr<RefreshControl> m_pRefreshHeader;
    std::shared_ptr<RefreshControl> m_pRefreshFooter;
};

}  // namespace oskit
