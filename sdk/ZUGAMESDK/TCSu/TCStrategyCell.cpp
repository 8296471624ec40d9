// A row of the guides list; see TCStrategyCell.h.
#include "sdk/ZUGAMESDK/TCSu/TCStrategyCell.h"

#include "oskit/Device.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/Tool/UIColorXTExtention.h"
#include "sdk/ZUGAMESDK/Tool/UIImageViewTCExtension.h"
#include "sdk/ZUGAMESDK/Tool/UIViewExtension.h"

// Builds a guide's card once, with fixed frames, and then fills it from a JSON dictionary each
// time the row is given a guide. The card holds the picture, title and date, so their frames are
// relative to it and not to the row. Widths come from the main screen at construction and are not
// worked out again here.
TCStrategyCell::TCStrategyCell() : oskit::TableViewCell(kIdentifier) {
    // A white card with a margin of 15 inside the 240-point row, rows spanning the screen.
    const double width = oskit::Screen::main().width() - 30;
    // On a screen 390 wide the card is 360, with 15 left on each side; 10 above and below its 220
    // fill the 240-point row.
    m_pBgView = std::make_shared<oskit::View>(oskit::Rect{15, 10, width, 220});
    m_pBgView->setBackgroundColor({1, 1, 1, 1});
    UIViewExtension::setShadowWithRadius(*m_pBgView, 10);
    m_pBgView->setAccessibilityIdentifier("bgView");
    // A tap anywhere on the card is the row's.
    m_pBgView->setUserInteractionEnabled(false);
    contentView()->addSubview(m_pBgView);
    m_pPicView = std::make_shared<oskit::ImageView>(nullptr);
    m_pPicView->setFrame({0, 0, width, 150});
    m_pPicView->setAccessibilityIdentifier("picView");
    m_pBgView->addSubview(m_pPicView);
    // Starts 8 below the picture's end at 150. The title ends at 180 and the date runs from 186 to
    // 206, inside the card's 220.
    m_pNameL = std::make_shared<oskit::Label>(oskit::Rect{12, 158, width - 24, 22});
    m_pNameL->setFont({15, true});
    m_pNameL->setTextColor(UIColorXTExtention::colorWithHexString("#333333"));
    m_pNameL->setAccessibilityIdentifier("nameL");
    m_pBgView->addSubview(m_pNameL);
    m_pTimeL = std::make_shared<oskit::Label>(oskit::Rect{12, 186, width - 24, 20});
    m_pTimeL->setFont({12, false});
    m_pTimeL->setTextColor(UIColorXTExtention::colorWithHexString("#999999"));
    m_pTimeL->setAccessibilityIdentifier("timeL");
    m_pBgView->addSubview(m_pTimeL);
    setBackgroundColor({0, 0, 0, 0});
}

// Title, date and picture are all set on each call, so a row used again for another guide takes
// over that guide's values.
void TCStrategyCell::setDic(const nlohmann::json& dic) {
    m_kDic = dic;
    m_pNameL->setText(JSONValue::textAt(dic, "post_title"));
    m_pTimeL->setText("发布时间：" + JSONValue::textAt(dic, "post_date"));
    UIImageViewTCExtension::setGameIconWithUrlStr(m_pPicView, JSONValue::textAt(dic, "pic1"), "");
}
