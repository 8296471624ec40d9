// Scroll views (stands in for UIScrollView); see ScrollView.h.
#include "oskit/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "oskit/RefreshControl.h"

namespace oskit {

namespace {

// The content view is as large as the content size, which may be smaller than what is
// laid out in it (a paged row of pages with a height of 0): as in UIKit, its subviews
// take touches wherever they lie; the scroll view's own bounds still limit them. A touch
// on the content itself is the scroll view's, whose subviews the content's are in UIKit.
class ContentView : public View {
public:
    void touchesBegan(const TouchSet& touches, const TouchEvent& event) override {
        if (superview() != nullptr) superview()->touchesBegan(touches, event);
    }
    void touchesMoved(const TouchSet& touches, const TouchEvent& event) override {
        if (superview() != nullptr) superview()->touchesMoved(touches, event);
    }
    void touchesEnded(const TouchSet& touches, const TouchEvent& event) override {
        if (superview() != nullptr) superview()->touchesEnded(touches, event);
    }
    void touchesCancelled(const TouchSet& touches, const TouchEvent& event) override {
        if (superview() != nullptr) superview()->touchesCancelled(touches, event);
    }
    View* hitTest(Point p) override {
        if (View* hit = View::hitTest(p)) return hit;
        if (isHidden() || !isUserInteractionEnabled() || alpha() < 0.01) return nullptr;
        for (auto it = subviews().rbegin(); it != subviews().rend(); ++it) {
            View& sub = **it;
            if (View* hit = sub.hitTest({p.x - sub.frame().x, p.y - sub.frame().y})) return hit;
        }
        return nullptr;
    }
};

}  // namespace

ScrollView::ScrollView(const Rect& frame) : View(frame), m_pContent(std::make_shared<ContentView>()) {
    setClipsToBounds(true);
    View::addSubview(m_pContent);
    addGestureRecognizer(std::make_shared<PanGestureRecognizer>([this](GestureRecognizer& g) { pan(g); }));
}

void ScrollView::addSubview(const std::shared_ptr<View>& view) {
    if (view == m_pContent) return;
    m_pContent->addSubview(view);
}

void ScrollView::setContentSize(Size size) {
    m_kContentSize = size;
    // Content that shrank below the offset: the offset comes back to the content's end,
    // so that what shows is content (a list pulled down past its top stays so).
    const Point most = maximumContentOffset();
    const Point within{std::min(m_kOffset.x, most.x), std::min(m_kOffset.y, most.y)};
    const bool moved = within != m_kOffset;
    m_kOffset = within;
    placeRefreshControls();
    if (!moved) return;
    offsetChanged();
    if (auto d = delegate()) d->scrollViewDidScroll(*this);
}

double ScrollView::footerHeight() const {
    return m_pRefreshFooter && !m_pRefreshFooter->isHidden() ? m_pRefreshFooter->frame().height : 0;
}

void ScrollView::placeRefreshControls() {
    for (const auto& control : {m_pRefreshHeader, m_pRefreshFooter}) {
        if (control) control->placeIn(*this);
    }
    // The content view holds the footer too, so that touches reach it.
    m_pContent->setFrame({-m_kOffset.x, -m_kOffset.y, m_kContentSize.width, m_kContentSize.height + footerHeight()});
}

void ScrollView::setRefreshHeader(std::shared_ptr<RefreshControl> header) {
    if (m_pRefreshHeader) m_pRefreshHeader->removeFromSuperview();
    m_pRefreshHeader = std::move(header);
    if (m_pRefreshHeader) addSubview(m_pRefreshHeader);
    placeRefreshControls();
}

void ScrollView::setRefreshFooter(std::shared_ptr<RefreshControl> footer) {
    if (m_pRefreshFooter) m_pRefreshFooter->removeFromSuperview();
    m_pRefreshFooter = std::move(footer);
    if (m_pRefreshFooter) addSubview(m_pRefreshFooter);
    placeRefreshControls();
}

Point ScrollView::maximumContentOffset() const {
    // A footer below the content can be scrolled into view.
    return {std::max(0.0, m_kContentSize.width - frame().width),
            std::max(0.0, m_kContentSize.height + footerHeight() - frame().height)};
}

Point ScrollView::clamped(Point offset, double top) const {
    const Point most = maximumContentOffset();
    return {std::clamp(offset.x, 0.0, most.x), std::clamp(offset.y, -top, most.y)};
}

double ScrollView::restingTop() const {
    return m_pRefreshHeader && !m_pRefreshHeader->isHidden() && m_pRefreshHeader->isRefreshing()
               ? m_pRefreshHeader->frame().height
               : 0;
}

bool ScrollView::canPull() const { return m_pRefreshHeader && !m_pRefreshHeader->isHidden(); }

void ScrollView::setContentOffset(Point offset, bool animated) { moveTo(offset, restingTop(), animated); }

void ScrollView::moveTo(Point offset, double top, bool animated) {
    offset = clamped(offset, top);
    if (offset == m_kOffset) return;
    m_kOffset = offset;
    placeRefreshControls();
    offsetChanged();
    // Held: the delegate may drop the footer or this view.
    std::shared_ptr<RefreshControl> footer = m_pRefreshFooter;
    if (footer && m_kOffset.y > 0 && m_kOffset.y + frame().height > m_kContentSize.height) footer->beginRefreshing();
    if (auto d = delegate()) d->scrollViewDidScroll(*this);
    if (animated) {
        if (auto d = delegate()) d->scrollViewDidEndScrollingAnimation(*this);
    }
}

Rect ScrollView::visibleContentRect() const { return {m_kOffset.x, m_kOffset.y, frame().width, frame().height}; }

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
    Point offset = m_kOffset;
    const Rect shown = visibleContentRect();
    if (rect.x < shown.x) offset.x = rect.x;
    else if (rect.x + rect.width > shown.x + shown.width) offset.x = rect.x + rect.width - shown.width;
    if (rect.y < shown.y) offset.y = rect.y;
    else if (rect.y + rect.height > shown.y + shown.height) offset.y = rect.y + rect.height - shown.height;
    setContentOffset(offset, animated);
}

void ScrollView::pan(GestureRecognizer& g) {
    if (!m_bScrollEnabled) return;
    const Point at = g.locationInView(nullptr);
    switch (g.state()) {
        case GestureRecognizer::State::Began:
            m_kPanStart = at;
            m_kPanStartOffset = m_kOffset;
            if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
            break;
        case GestureRecognizer::State::Changed:
            // With a header, the content follows the finger down past its top, as far as
            // the view is high.
            moveTo({m_kPanStartOffset.x - (at.x - m_kPanStart.x), m_kPanStartOffset.y - (at.y - m_kPanStart.y)},
                   canPull() ? frame().height : restingTop(), false);
            break;
        case GestureRecognizer::State::Ended:
        case GestureRecognizer::State::Cancelled: {
            if (m_kOffset.y < -restingTop()) {
                // Let go above the top: a header wholly in view starts; the content goes
                // back to where it rests.
                std::shared_ptr<RefreshControl> header = m_pRefreshHeader;  // the callback may drop it
                if (g.state() == GestureRecognizer::State::Ended && canPull() &&
                    m_kOffset.y <= -header->frame().height) {
                    header->beginRefreshing();
                }
                setContentOffset(m_kOffset);
            }
            const bool settle = m_bPaging && frame().width > 0 && frame().height > 0;
            if (auto d = delegate()) d->scrollViewDidEndDragging(*this, settle);
            if (settle) {
                setContentOffset({std::round(m_kOffset.x / frame().width) * frame().width,
                                  std::round(m_kOffset.y / frame().height) * frame().height});
                if (auto d = delegate()) d->scrollViewDidEndDecelerating(*this);
            }
            break;
        }
        case GestureRecognizer::State::Possible: break;
    }
}

}  // namespace oskit
