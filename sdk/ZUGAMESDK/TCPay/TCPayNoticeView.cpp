// The payment outcome notice; see TCPayNoticeView.h.
#include "sdk/ZUGAMESDK/TCPay/TCPayNoticeView.h"

#include "sdk/ZUGAMESDK/Tool/UIViewExtension.h"

namespace {

// Shows a payment's outcome with two buttons that each report the stored error and status to a
// callback. The constructor builds the views, and ViewFromXib then connects the buttons to
// doCancel and doGo. Returning to the game removes the notice before reporting, whereas applying
// for a rebate leaves it on screen.
std::shared_ptr<oskit::Button> button(const std::string& id, const std::string& title, const oskit::Rect& frame,
                                      const oskit::Color& background) {
    auto b = std::make_shared<oskit::Button>(frame);
    b->setAccessibilityIdentifier(id);
    b->setTitle(title, oskit::ControlState::Normal);
    b->setTitleColor({1, 1, 1, 1}, oskit::ControlState::Normal);
    b->setBackgroundColor(background);
    UIViewExtension::setLayerCornerRadius(*b, 5);
    return b;
}

}  // namespace

TCPayNoticeView::TCPayNoticeView() : oskit::View({0, 0, kWidth, kHeight}) {
    setBackgroundColor({1, 1, 1, 1});
    UIViewExtension::setLayerCornerRadius(*this, 5);
    m_pStatusL = std::make_shared<oskit::Label>(oskit::Rect{20, 30, kWidth - 40, 40});
    m_pStatusL->setFont({18, true});
    m_pStatusL->setTextAlignment(oskit::TextAlignment::Center);
    addSubview(m_pStatusL);
    // Both buttons are 110 wide and keep 20 points from their side and from the bottom edge.
    m_pCancel = button("doCancel", "返回游戏", {20, kHeight - 60, 110, 40}, {0.6, 0.6, 0.6, 1});
    m_pGo = button("doGo", "申请返利", {kWidth - 130, kHeight - 60, 110, 40}, {0.38, 0.22, 0.91, 1});
    addSubview(m_pCancel);
    addSubview(m_pGo);
}

std::shared_ptr<TCPayNoticeView> TCPayNoticeView::ViewFromXib() {
    std::shared_ptr<TCPayNoticeView> view(new TCPayNoticeView());
    view->setScreenName(view->className());
    // The actions are connected here and not in the constructor, because a weak pointer needs the
    // shared owner that exists only now. A strong capture would let the notice's own buttons keep
    // it alive.
    std::weak_ptr<TCPayNoticeView> weak = view;
    view->m_pCancel->addTouchUpInsideAction([weak](oskit::Button&) {
        if (auto self = weak.lock()) self->doCancel();
    });
    view->m_pGo->addTouchUpInsideAction([weak](oskit::Button&) {
        if (auto self = weak.lock()) self->doGo();
    });
    return view;
}

void TCPayNoticeView::doCancel() {
    // Without a callback the tap does nothing, and the notice also stays where it is.
    if (!m_fnGame) return;
    // Kept alive and copied: the callback may drop the notice and replace its callbacks.
    std::shared_ptr<oskit::View> keep = shared_from_this();
    const Block block = m_fnGame;
    // The superview may hold the last other reference, so without keep this call could destroy the
    // notice before its error and status are read for the callback.
    removeFromSuperview();
    block(m_kError, m_sStatus);
}

void TCPayNoticeView::doGo() {
    if (!m_fnApply) return;
    // Here too the callback may release the notice or set a new block, so both are held until it
    // returns.
    std::shared_ptr<oskit::View> keep = shared_from_this();
    const Block block = m_fnApply;
    block(m_kError, m_sStatus);
}
