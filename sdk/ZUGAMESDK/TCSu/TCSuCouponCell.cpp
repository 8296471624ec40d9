// A row of the vouchers to claim; see TCSuCouponCell.h.
#include "sdk/ZUGAMESDK/TCSu/TCSuCouponCell.h"

#include <algorithm>

#include "sdk/ZUGAMESDK/TCSu/TCSuCellLabel.h"
#include "sdk/ZUGAMESDK/Tool/UIImageTCColor.h"

namespace {

// The card lies 15 points in from the row's sides and 10 below its top, 95 high; its
// stub, which holds the amount, is its right 110 points (the picture's right cap keeps
// it so at every width), and the texts lie left of it, 16 points in from the card's
// edge and 10 clear of the stub.
constexpr double kCardX = 15;
constexpr double kStubWidth = 110;
constexpr double kBodyInset = 16;
constexpr double kStubGap = 10;
constexpr double kNumberWidth = 90;

}  // namespace

TCSuCouponCell::TCSuCouponCell() : oskit::TableViewCell(kIdentifier) {
    // Only the body stretches: the rounded left end and the stub on the right keep their size.
    m_pBgPic = std::make_shared<oskit::ImageView>(
        UIImageTCColor::sdkImageNamed("tc_su_couponCellBg.png")->resizableImage({0, 36, 0, 179}));
    m_pBgPic->setAccessibilityIdentifier("bgPic");
    m_pMoneyL = TCSuCellLabel::make({}, 26, "#FF5A3C", "moneyL");
    m_pMoneyL->setTextAlignment(oskit::TextAlignment::Center);
    m_pManL = TCSuCellLabel::make({}, 11, "#FF5A3C", "manL");
    m_pManL->setTextAlignment(oskit::TextAlignment::Center);
    m_pShowL = TCSuCellLabel::make({}, 14, "#333333", "showL");
    m_pTimeL = TCSuCellLabel::make({}, 11, "#999999", "timeL");
    m_pLeftL = TCSuCellLabel::make({}, 11, "#999999", "leftL");
    m_pNumberL = TCSuCellLabel::make({}, 11, "#999999", "numberL");
    m_pNumberL->setTextAlignment(oskit::TextAlignment::Right);
    for (const std::shared_ptr<oskit::View>& v : std::initializer_list<std::shared_ptr<oskit::View>>{
             m_pBgPic, m_pMoneyL, m_pManL, m_pShowL, m_pTimeL, m_pLeftL, m_pNumberL}) {
        contentView()->addSubview(v);
    }
    layOut(kCardX * 2 + 345);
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
    if (frame().width > 2 * kCardX) layOut(frame().width);
}

void TCSuCouponCell::layOut(double rowWidth) {
    const double card = rowWidth - 2 * kCardX;
    m_pBgPic->setFrame({kCardX, 10, card, 95});
    const double stub = kCardX + card - kStubWidth;
    m_pMoneyL->setFrame({stub + 10, 25, kStubWidth - 20, 30});
    m_pManL->setFrame({stub + 10, 60, kStubWidth - 20, 16});
    const double x = kCardX + kBodyInset;
    const double width = std::max(0.0, stub - kStubGap - x);
    m_pShowL->setFrame({x, 20, width, 18});
    m_pTimeL->setFrame({x, 42, width, 16});
    // The condition, and the count left at the end of the same line.
    const double number = std::min(kNumberWidth, width / 2);
    m_pLeftL->setFrame({x, 62, width - number, 16});
    m_pNumberL->setFrame({x + width - number, 62, number, 16});
}
