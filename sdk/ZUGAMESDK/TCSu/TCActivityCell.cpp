// A post of the activities page; see TCActivityCell.h.
#include "sdk/ZUGAMESDK/TCSu/TCActivityCell.h"

#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/Tool/UIColorXTExtention.h"
#include "sdk/ZUGAMESDK/Tool/UIImageViewTCExtension.h"
#include "sdk/ZUGAMESDK/Tool/UIViewExtension.h"

// Builds a card row once, then changes only its contents and widths. The constructor lays the card
// out for a row 375 wide, 345 plus a margin of 15 on each side; frameChanged applies the same
// margins to other widths, and setDic fills in a record without touching the layout. The two can
// therefore run in either order.
TCActivityCell::TCActivityCell() : oskit::TableViewCell(kIdentifier) {
    // The card holding the post, on its shadow.
    m_pBgView = std::make_shared<oskit::View>(oskit::Rect{15, 8, 345, 234});
    m_pBgView->setBackgroundColor({1, 1, 1, 1});
    UIViewExtension::setShadowWithRadius(*m_pBgView, 10);
    m_pBgView->setAccessibilityIdentifier("bgView");
    // A tap on the card is the row's.
    m_pBgView->setUserInteractionEnabled(false);
    contentView()->addSubview(m_pBgView);
    m_pTagL = std::make_shared<oskit::Label>(oskit::Rect{12, 12, 40, 18});
    m_pTagL->setFont({11, false});
    m_pTagL->setTextColor({1, 1, 1, 1});
    m_pTagL->setTextAlignment(oskit::TextAlignment::Center);
    m_pTagL->setCornerRadius(3);
    m_pTagL->setAccessibilityIdentifier("tagL");
    m_pNameL = std::make_shared<oskit::Label>(oskit::Rect{58, 12, 275, 18});
    m_pNameL->setFont({15, true});
    m_pNameL->setAccessibilityIdentifier("nameL");
    m_pTimeL = std::make_shared<oskit::Label>(oskit::Rect{12, 36, 321, 16});
    m_pTimeL->setFont({12, false});
    m_pTimeL->setTextColor(UIColorXTExtention::colorWithHexString("#999999"));
    m_pTimeL->setAccessibilityIdentifier("timeL");
    m_pPicView = std::make_shared<oskit::ImageView>(nullptr);
    // The picture ends at 60 + 162 = 222, which leaves 12 of the card's 234 below it, the same as
    // its side margins.
    m_pPicView->setFrame({12, 60, 321, 162});
    m_pPicView->setCornerRadius(6);
    m_pPicView->setAccessibilityIdentifier("picView");
    for (const std::shared_ptr<oskit::View>& v :
         std::initializer_list<std::shared_ptr<oskit::View>>{m_pTagL, m_pNameL, m_pTimeL, m_pPicView}) {
        m_pBgView->addSubview(v);
    }
}

void TCActivityCell::setDic(std::shared_ptr<nlohmann::json> dic) {
    m_pDic = std::move(dic);
    // A null record is kept as the current one, but the labels and the picture stay as they were.
    if (!m_pDic) return;
    // The record is shared, not copied: a later change to it shows only after another setDic.
    const nlohmann::json& d = *m_pDic;
    m_pTagL->setText(JSONValue::textAt(d, "flag"));
    m_pTagL->setBackgroundColor(UIColorXTExtention::colorWithHexString(JSONValue::textAt(d, "flag_color")));
    m_pNameL->setText(JSONValue::textAt(d, "post_title"));
    m_pTimeL->setText("发布时间：" + JSONValue::textAt(d, "post_date"));
    UIImageViewTCExtension::setGameIconWithUrlStr(m_pPicView, JSONValue::textAt(d, "pic1"), "");
}

void TCActivityCell::frameChanged() {
    const double card = frame().width - 30;
    // A row 30 wide or less has no room for a card, so the frames keep their last values.
    if (card <= 0) return;
    m_pBgView->setFrame({15, 8, card, 234});
    // A row 414 wide gives a card of 384 and a title of 314, ending at 372, 12 short of the card's
    // edge. The tag before it has a fixed width and needs no update.
    m_pNameL->setFrame({58, 12, card - 70, 18});
    m_pTimeL->setFrame({12, 36, card - 24, 16});
    m_pPicView->setFrame({12, 60, card - 24, 162});
}
