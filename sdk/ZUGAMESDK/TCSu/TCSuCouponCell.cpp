// A row of the vouchers to claim; see TCSuCouponCell.h.
#include "sdk/ZUGAMESDK/TCSu/TCSuCouponCell.h"

#include "sdk/ZUGAMESDK/TCSu/TCSuCellLabel.h"
#include "sdk/ZUGAMESDK/Tool/UIImageTCColor.h"

TCSuCouponCell::TCSuCouponCell() : oskit::TableViewCell(kIdentifier) {
    // The background stretches between its rounded left end and its claim stub on the right.
    m_pBgPic = std::make_shared<oskit::ImageView>(
        UIImageTCColor::sdkImageNamed("tc_su_couponCellBg.png")->resizableImage({0, 36, 0, 179}));
    m_pBgPic->setFrame({15, 10, 345, 95});
    m_pBgPic->setAccessibilityIdentifier("bgPic");
    m_pMoneyL = TCSuCellLabel::make({25, 25, 80, 30}, 26, "#FF5A3C", "moneyL");
    m_pMoneyL->setTextAlignment(oskit::TextAlignment::Center);
    m_pManL = TCSuCellLabel::make({25, 60, 80, 16}, 11, "#FF5A3C", "manL");
    m_pManL->setTextAlignment(oskit::TextAlignment::Center);
    m_pShowL = TCSuCellLabel::make({115, 20, 230, 18}, 14, "#333333", "showL");
    m_pTimeL = TCSuCellLabel::make({115, 42, 230, 16}, 11, "#999999", "timeL");
    m_pLeftL = TCSuCellLabel::make({115, 62, 150, 16}, 11, "#999999", "leftL");
    m_pNumberL = TCSuCellLabel::make({265, 62, 90, 16}, 11, "#999999", "numberL");
    for (const std::shared_ptr<oskit::View>& v : std::initializer_list<std::shared_ptr<oskit::View>>{
             m_pBgPic, m_pMoneyL, m_pManL, m_pShowL, m_pTimeL, m_pLeftL, m_pNumberL}) {
        contentView()->addSubview(v);
    }
}

void TCSuCouponCell::setModel(std::shared_ptr<TCSuCouponModel> model) {
    m_pModel = std::move(model);
    if (!m_pModel) return;
    m_pMoneyL->setText(m_pModel->coupon_money);
    m_pManL->setText("满" + m_pModel->pay_money + "元可用");
    m_pShowL->setText("适用于《" + m_pModel->gamename + "》");
    m_pTimeL->setText(m_pModel->time);
    m_pLeftL->setText(m_pModel->condition);
    m_pNumberL->setText("剩余数量:" + m_pModel->remain_counts);
}

void TCSuCouponCell::frameChanged() {
    const double card = frame().width - 30;
    if (card <= 0) return;
    m_pBgPic->setFrame({15, 10, card, 95});
    m_pShowL->setFrame({115, 20, card - 115, 18});
    m_pTimeL->setFrame({115, 42, card - 115, 16});
    m_pNumberL->setFrame({card - 80, 62, 90, 16});
}
