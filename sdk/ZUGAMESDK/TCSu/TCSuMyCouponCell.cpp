// A row of the vouchers held; see TCSuMyCouponCell.h.
#include "sdk/ZUGAMESDK/TCSu/TCSuMyCouponCell.h"

#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuCellLabel.h"
#include "sdk/ZUGAMESDK/Tool/UIImageTCColor.h"
#include "sdk/ZUGAMESDK/Tool/URLEncode.h"

TCSuMyCouponCell::TCSuMyCouponCell() : oskit::TableViewCell(kIdentifier) {
    // Both backgrounds stretch in their middle.
    m_pImage0 = UIImageTCColor::sdkImageNamed("tc_tab_myCouponBg0.png")->resizableImage({0, 226, 0, 18});
    m_pImage1 = UIImageTCColor::sdkImageNamed("tc_tab_myCouponBg1.png")->resizableImage({0, 226, 0, 18});
    m_pBgPic = std::make_shared<oskit::ImageView>(m_pImage0);
    m_pBgPic->setFrame({15, 8, 345, 86});
    m_pBgPic->setAccessibilityIdentifier("bgPic");
    m_pMoneyL = TCSuCellLabel::make({25, 18, 90, 30}, 26, "#FFFFFF", "moneyL");
    m_pMoneyL->setTextAlignment(oskit::TextAlignment::Center);
    m_pManL = TCSuCellLabel::make({25, 52, 90, 16}, 11, "#FFFFFF", "manL");
    m_pManL->setTextAlignment(oskit::TextAlignment::Center);
    m_pShowL = TCSuCellLabel::make({130, 16, 220, 18}, 14, "#333333", "showL");
    m_pNameL = TCSuCellLabel::make({130, 38, 220, 16}, 12, "#666666", "nameL");
    m_pTimeL = TCSuCellLabel::make({130, 60, 220, 16}, 11, "#999999", "timeL");
    for (const std::shared_ptr<oskit::View>& v : std::initializer_list<std::shared_ptr<oskit::View>>{
             m_pBgPic, m_pMoneyL, m_pManL, m_pShowL, m_pNameL, m_pTimeL}) {
        contentView()->addSubview(v);
    }
}

void TCSuMyCouponCell::setModel(std::shared_ptr<TCSuCouponModel> model) {
    m_pModel = std::move(model);
    if (!m_pModel) return;
    m_pMoneyL->setText("¥" + m_pModel->coupon_money);
    m_pMoneyL->setTextRuns(URLEncode::getPriceAttribute(m_pMoneyL->text(), {20, false}));
    m_pManL->setText("满" + m_pModel->pay_money + "可用");
    m_pShowL->setText("满" + m_pModel->pay_money + "减" + m_pModel->coupon_money);
    m_pNameL->setText(m_pModel->gamename + "可用");
    m_pTimeL->setText(m_pModel->end_time + "到期");
}

void TCSuMyCouponCell::setStatus(const std::string& status) {
    m_sStatus = status;
    m_pBgPic->setImage(JSONValue::intValue(status) == 1 ? m_pImage1 : m_pImage0);
}

void TCSuMyCouponCell::frameChanged() {
    const double card = frame().width - 30;
    if (card <= 0) return;
    m_pBgPic->setFrame({15, 8, card, 86});
    for (oskit::Label* l : {m_pShowL.get(), m_pNameL.get(), m_pTimeL.get()}) {
        const oskit::Rect f = l->frame();
        l->setFrame({f.x, f.y, card - 125, f.height});
    }
}
