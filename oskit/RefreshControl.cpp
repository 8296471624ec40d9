// Pull-to-refresh controls; see RefreshControl.h.
#include "oskit/RefreshControl.h"

#include "oskit/ScrollView.h"

namespace oskit {

namespace {
// Runs a small state machine behind a label and a spinner. State changes go through setState,
// which updates the title, starts or stops the spinner and places it again. A start, by call or by
// a tap on a footer, passes through beginRefreshing, which runs the callback; the owner must later
// call one of the end methods. The scroll view calls placeIn to give the control its frame.
constexpr double kIndicatorSize = 20;
// From the title's left edge to the spinner's centre.
constexpr double kIndicatorGap = 20;
}  // namespace

RefreshControl::RefreshControl(Kind kind, std::function<void()> refreshingBlock)
    : View(Rect{0, 0, 0, kHeight}), m_eKind(kind), m_fnRefreshing(std::move(refreshingBlock)) {
    m_pStateLabel = std::make_shared<Label>();
    m_pStateLabel->setFont({14, false});
    m_pStateLabel->setTextAlignment(TextAlignment::Center);
    m_pStateLabel->setTextColor({0.35, 0.35, 0.35, 1});
    addSubview(m_pStateLabel);
    m_pIndicator = std::make_shared<ActivityIndicator>(Rect{0, (kHeight - kIndicatorSize) / 2, kIndicatorSize,
                                                             kIndicatorSize});
    m_pIndicator->setColor({0.35, 0.35, 0.35, 1});
    addSubview(m_pIndicator);
    if (kind == Kind::Header) {
        setTitle("下拉刷新", State::Idle);
        setTitle("正在刷新", State::Refreshing);
    } else {
        setTitle("上拉加载更多", State::Idle);
        setTitle("正在加载", State::Refreshing);
        // Only a footer gets this title, as endRefreshingWithNoMoreData() ignores a header.
        setTitle("没有更多了", State::NoMoreData);
    }
}

const char* RefreshControl::stateName(State state) {
    switch (state) {
        case State::Idle: return "idle";
        case State::Refreshing: return "refreshing";
        case State::NoMoreData: return "noMoreData";
    }
    return "idle";
}

void RefreshControl::setState(State state) {
    m_eState = state;
    m_pStateLabel->setText(currentTitle());
    if (state == State::Refreshing) {
        m_pIndicator->startAnimating();
    } else {
        m_pIndicator->stopAnimating();
    }
    // Titles differ in width and the spinner stands left of the text, so a new title moves it.
    placeIndicator();
}

ScrollView* RefreshControl::scrollView() const {
    View* content = superview();
    // The control sits in the content view, whose superview is the scroll view: two steps up. Any
    // other parent gives null.
    return content != nullptr ? dynamic_cast<ScrollView*>(content->superview()) : nullptr;
}

void RefreshControl::setTitle(std::string title, State state) {
    m_sTitles[static_cast<int>(state)] = std::move(title);
    m_pStateLabel->setText(currentTitle());
}

void RefreshControl::beginRefreshing() {
    if (m_eState != State::Idle) return;
    // The state changes before the callback runs, so the callback may call endRefreshing()
    // straight away, and a nested beginRefreshing() does nothing.
    setState(State::Refreshing);
    // The callback may drop the last hold on this control.
    std::function<void()> fn = m_fnRefreshing;
    if (fn) fn();
}

void RefreshControl::endRefreshing() {
    if (m_eState != State::Refreshing) return;
    setState(State::Idle);
    // The content no longer rests below the header.
    if (ScrollView* scroll = scrollView(); scroll != nullptr && m_eKind == Kind::Header) {
        // The offset is set to its own value just to have the scroll view handle it anew, after
        // setState so that the header is already idle. A footer needs no such step.
        scroll->setContentOffset(scroll->contentOffset());
    }
}

void RefreshControl::endRefreshingWithNoMoreData() {
    // Works from idle too, not just while refreshing. Afterwards beginRefreshing() returns early,
    // since the state is not Idle, until resetNoMoreData().
    if (m_eKind == Kind::Footer) setState(State::NoMoreData);
}

void RefreshControl::resetNoMoreData() {
    if (m_eState == State::NoMoreData) setState(State::Idle);
}

void RefreshControl::touchesEnded(const TouchSet&, const TouchEvent&) {
    if (m_eKind == Kind::Footer) beginRefreshing();
}

void RefreshControl::placeIn(const ScrollView& scroll) {
    const double width = scroll.frame().width;
    // A header ends where the content begins, from -44 to 0; under content 900 high, a footer
    // spans 900 to 944.
    const double y = m_eKind == Kind::Header ? -kHeight : scroll.contentSize().height;
    setFrame({0, y, width, kHeight});
    m_pStateLabel->setFrame({0, 0, width, kHeight});
    placeIndicator();
}

void RefreshControl::placeIndicator() {
    const double width = frame().width;
    const double text = Label::boundingSize(m_pStateLabel->text(), m_pStateLabel->font(), width).width;
    // With width 320 and a title 60 wide, the centre is 160 - 30 - 20 = 110, so a spinner 20 wide
    // starts at x = 100. With the label hidden it starts at 150.
    const double centre = m_pStateLabel->isHidden() ? width / 2 : width / 2 - text / 2 - kIndicatorGap;
    Rect f = m_pIndicator->frame();
    f.x = centre - f.width / 2;
    m_pIndicator->setFrame(f);
}

}  // namespace oskit
