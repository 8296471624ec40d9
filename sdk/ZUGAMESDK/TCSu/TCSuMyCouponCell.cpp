// A row of the vouchers held; see TCSuMyCouponCell.h.
#include "sdk/ZUGAMESDK/TCSu/TCSuMyCouponCell.h"

#include <algorithm>

#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuCellLabel.h"
#include "sdk/ZUGAMESDK/Tool/UIImageTCColor.h"
#include "sdk/ZUGAMESDK/Tool/URLEncode.h"

namespace {

// The card lies 15 points in from the row's sides and 8 below its top, 86 high; its stub,
// which holds the amount, is its left 120 points (within the pictures' left cap), and
// the texts lie right of it, 12 clear of it and 10 in from the card's right edge.
constexpr double kCardX = 15;
constexpr double kStubWidth = 120;
constexpr double kStubGap = 12;
constexpr double kBodyInset = 10;

}  // namespace

TCSuMyCouponCell::TCSuMyCouponCell() : oskit::TableViewCell(kIdentifier) {
    // Both backgrounds stretch in their body alone: the stub and the right end keep their size.
    m_pImage0 = UIImageTCColor::sdkImageNamed("tc_tab_myCouponBg0.png")->resizableImage({0, 226, 0, 18});
    m_pImage1 = UIImageTCColor::sdkImageNamed("tc_tab_myCouponBg1.png")->resizableImage({0, 226, 0, 18});
    m_pBgPic = std::make_shared<oskit::ImageView>(m_pImage0);
    m_pBgPic->setAccessibilityIdentifier("bgPic");
    m_pMoneyL = TCSuCellLabel::make({kCardX + 10, 18, kStubWidth - 20, 30}, 26, "#FFFFFF", "moneyL");
    m_pMoneyL->setTextAlignment(oskit::TextAlignment::Center);
    m_pManL = TCSuCellLabel::make({kCardX + 10, 52, kStubWidth - 20, 16}, 11, "#FFFFFF", "manL");
    m_pManL->setTextAlignment(oskit::TextAlignment::Center);
    const double x = kCardX + kStubWidth + kStubGap;
    m_pShowL = TCSuCellLabel::make({x, 16, 0, 18}, 14, "#333333", "showL");
    m_pNameL = TCSuCellLabel::make({x, 38, 0, 16}, 12, "#666666", "nameL");
    m_pTimeL = TCSuCellLabel::make({x, 60, 0, 16}, 11, "#999999", "timeL");
    for (const std::shared_ptr<oskit::View>& v : std::initializer_list<std::shared_ptr<oskit::View>>{
             m_pBgPic, m_pMoneyL, m_pManL, m_pShowL, m_pNameL, m_pTimeL}) {
        contentView()->addSubview(v);
    }
    layOut(kCardX * 2 + 345);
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
    if (frame().width > 2 * kCardX) layOut(frame().width);
}

void TCSuMyCouponCell::layOut(double rowWidth) {
    const double card = rowWidth - 2 * kCardX;
    m_pBgPic->setFrame({kCardX, 8, card, 86});
    const double x = kCardX + kStubWidth + kStubGap;
    const double width = std::max(0.0, kCardX + card - kBodyInset - x);
    for (oskit::Label* l : {m_pShowL.get(), m_pNameL.get(), m_pTimeL.get()}) {
        const oskit::Rect f = l->frame();
        l->setFrame({x, f.y, width, f.height});
    }
}
