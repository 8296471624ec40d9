// A row of the message centre; see TCUserMsgCell.h.
#include "sdk/ZUGAMESDK/TCSu/TCUserMsgCell.h"

#include "sdk/ZUGAMESDK/Tool/UIColorXTExtention.h"
#include "sdk/ZUGAMESDK/Tool/UIImageTCColor.h"

// Builds the row's views once, then fills them from a message in setModel and stretches them in
// frameChanged. The frames given here fit a row 375 wide and hold until a width arrives.
TCUserMsgCell::TCUserMsgCell() : oskit::TableViewCell(kIdentifier) {
    m_pIconView = std::make_shared<oskit::ImageView>(UIImageTCColor::sdkImageNamed("tc_su_msgIcon.png"));
    m_pIconView->setFrame({15, 16, 50, 50});
    m_pNameL = std::make_shared<oskit::Label>(oskit::Rect{75, 14, 180, 20});
    m_pNameL->setFont({15, true});
    m_pNameL->setAccessibilityIdentifier("nameL");
    m_pTimeL = std::make_shared<oskit::Label>(oskit::Rect{255, 14, 110, 20});
    m_pTimeL->setFont({12, false});
    m_pTimeL->setTextColor(UIColorXTExtention::colorWithHexString("#999999"));
    m_pTimeL->setTextAlignment(oskit::TextAlignment::Right);
    m_pTimeL->setAccessibilityIdentifier("timeL");
    m_pShowL = std::make_shared<oskit::Label>(oskit::Rect{75, 40, 290, 30});
    m_pShowL->setFont({13, false});
    m_pShowL->setTextColor(UIColorXTExtention::colorWithHexString("#666666"));
    m_pShowL->setAccessibilityIdentifier("showL");
    m_pPointView = std::make_shared<oskit::View>(oskit::Rect{60, 14, 8, 8});
    m_pPointView->setBackgroundColor(UIColorXTExtention::colorWithHexString("#FF4D4F"));
    m_pPointView->setCornerRadius(4);
    m_pPointView->setAccessibilityIdentifier("pointView");
    // The list type is spelled out because the views are pointers to different classes, which a
    // bare brace list could not deduce. The dot (x 60 to 68) overlaps the icon (x 15 to 65) and is
    // added after it.
    for (const std::shared_ptr<oskit::View>& v : std::initializer_list<std::shared_ptr<oskit::View>>{
             m_pIconView, m_pNameL, m_pTimeL, m_pShowL, m_pPointView}) {
        contentView()->addSubview(v);
    }
}

void TCUserMsgCell::setModel(std::shared_ptr<TCUserMsgModel> model) {
    m_pModel = std::move(model);
    // A null model is stored, but the labels and the dot keep what they last showed.
    if (!m_pModel) return;
    m_pNameL->setText(m_pModel->title);
    m_pTimeL->setText(m_pModel->addtime);
    m_pShowL->setText(m_pModel->content);
    m_pPointView->setHidden(m_pModel->isRead());
}

void TCUserMsgCell::frameChanged() {
    const double width = frame().width;
    if (width <= 0) return;
    // At width 375 the title runs from 75 to 255, where the time begins; the time and the text
    // both end at 365, 10 short of the edge.
    m_pNameL->setFrame({75, 14, width - 195, 20});
    m_pTimeL->setFrame({width - 120, 14, 110, 20});
    m_pShowL->setFrame({75, 40, width - 85, 30});
}
