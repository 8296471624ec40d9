// A row of the voucher picker; see TCCouponsCell.h.
#include "sdk/ZUGAMESDK/TCPay/TCCouponsCell.h"

#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/Tool/UIButtonFillColor.h"
#include "sdk/ZUGAMESDK/Tool/UIViewExtension.h"

namespace {

// Lays out a voucher card once and rewrites its texts for each model. The constructor builds the
// labels and the button on a rounded panel, setModel fills them and keeps the model, and a tap
// runs btnClick, which passes that same model to the block. Model and block are set separately,
// and a tap needs both.
std::shared_ptr<oskit::Label> label(oskit::View& parent, const oskit::Rect& frame, double size, bool bold) {
    auto l = std::make_shared<oskit::Label>(frame);
    l->setFont({size, bold});
    parent.addSubview(l);
    return l;
}

// Takes channels from 0 to 255 and scales them to the 0 to 1 range of oskit::Color, so 255 becomes
// 1; the colour is opaque.
oskit::Color rgb(double r, double g, double b) { return {r / 255, g / 255, b / 255, 1}; }

}  // namespace

TCCouponsCell::TCCouponsCell() : oskit::TableViewCell(kReuseIdentifier) {
    setBackgroundColor({0, 0, 0, 0});
    // The panel is 90 high with 5 above it, which leaves 5 below in the picker's 100-point rows.
    m_pBg = std::make_shared<oskit::View>(oskit::Rect{10, 5, 330, 90});
    m_pBg->setBackgroundColor({1, 1, 1, 1});
    UIViewExtension::setLayerCornerRadius(*m_pBg, 5);
    contentView()->addSubview(m_pBg);
    m_pCoupons = label(*m_pBg, {10, 10, 90, 36}, 22, true);
    m_pMoney = label(*m_pBg, {10, 50, 90, 20}, 12, false);
    m_pName = label(*m_pBg, {110, 10, 140, 22}, 15, true);
    m_pShow = label(*m_pBg, {110, 36, 140, 18}, 12, false);
    m_pTime = label(*m_pBg, {110, 60, 140, 18}, 11, false);
    m_pBtn = std::make_shared<oskit::Button>(oskit::Rect{260, 28, 60, 34});
    m_pBtn->setAccessibilityIdentifier("btn");
    m_pBtn->setTitle("使用", oskit::ControlState::Normal);
    m_pBtn->setTitleColor({1, 1, 1, 1}, oskit::ControlState::Normal);
    UIViewExtension::setLayerCornerRadius(*m_pBtn, 5);
    UIButtonFillColor::setBackgroundColor(*m_pBtn, rgb(48, 146, 246), oskit::ControlState::Normal);
    UIButtonFillColor::setBackgroundColor(*m_pBtn, rgb(170, 170, 170), oskit::ControlState::Disabled);
    m_pBg->addSubview(m_pBtn);
    // The button belongs to this cell: the action must not keep it.
    oskit::TableViewCell* self = this;
    m_pBtn->addTouchUpInsideAction([self](oskit::Button&) { static_cast<TCCouponsCell*>(self)->btnClick(); });
}

void TCCouponsCell::setModel(std::shared_ptr<TCCouponsModel> model) {
    m_pModel = std::move(model);
    if (!m_pModel) return;
    const TCCouponsModel& m = *m_pModel;
    // The comparison is between texts: exactly "1" enables the button, any other text disables it.
    m_pBtn->setEnabled(m.av == "1");
    m_pBtn->setBackgroundColor(rgb(40, 144, 249));
    m_pName->setText(m.coupon_name);
    m_pCoupons->setText(m.coupon_money + "元");
    m_pMoney->setText("满" + m.pay_money + "元可用");
    m_pTime->setText("有效期:" + m.av_time);
    // The gid text is read as an integer: "0" gives "通用券", "12" gives "专用券".
    m_pShow->setText(JSONValue::intValue(m.gid) != 0 ? "专用券" : "通用券");
}

void TCCouponsCell::btnClick() {
    // The model is passed as the shared pointer itself, so the receiver can keep the voucher after
    // the row is reused.
    if (m_fnBlock && m_pModel) m_fnBlock(m_pModel);
}
