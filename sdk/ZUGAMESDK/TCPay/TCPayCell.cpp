// A pay way's row; see TCPayCell.h.
#include "sdk/ZUGAMESDK/TCPay/TCPayCell.h"

#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/Tool/UIImageTCColor.h"

// Draws one pay way and mirrors the row's selection in a mark. The constructor creates the
// subviews, setDic fills them from the server's dictionary, and setSelected passes the table's
// selection on to the mark. Only the mark and the line depend on the row's width, so frameChanged
// places just these two.
TCPayCell::TCPayCell() : oskit::TableViewCell(kReuseIdentifier) {
    m_pIcon = std::make_shared<oskit::ImageView>(nullptr);
    m_pIcon->setFrame({15, 13, 24, 24});
    contentView()->addSubview(m_pIcon);
    m_pName = std::make_shared<oskit::Label>(oskit::Rect{50, 0, 110, 50});
    m_pName->setFont({15, false});
    contentView()->addSubview(m_pName);
    m_pMoney = std::make_shared<oskit::Label>(oskit::Rect{160, 0, 160, 50});
    m_pMoney->setFont({13, false});
    m_pMoney->setTextColor({0.6, 0.6, 0.6, 1});
    contentView()->addSubview(m_pMoney);
    m_pStatus = std::make_shared<oskit::Button>();
    m_pStatus->setAccessibilityIdentifier("statusBtn");
    // The mark takes no touches; its state comes from setSelected alone.
    m_pStatus->setUserInteractionEnabled(false);
    m_pStatus->setImage(UIImageTCColor::sdkImageNamed("tev_pay_unselected.png"), oskit::ControlState::Normal);
    m_pStatus->setImage(UIImageTCColor::sdkImageNamed("tev_pay_selected.png"), oskit::ControlState::Selected);
    contentView()->addSubview(m_pStatus);
    m_pLine = std::make_shared<oskit::View>();
    m_pLine->setBackgroundColor({0.9, 0.9, 0.9, 1});
    contentView()->addSubview(m_pLine);
    // Must stay after the mark and the line are created, since frameChanged dereferences both. It
    // gives them a first position before the table sizes the row.
    frameChanged();
}

void TCPayCell::frameChanged() {
    // A 375-point row until the table gives it its width.
    const double width = frame().width > 0 ? frame().width : 375;
    // The mark ends 25 points before the right edge: at width 375 it spans 330 to 350, and the
    // line below runs from 15 to 360.
    m_pStatus->setFrame({width - 45, 15, 20, 20});
    m_pLine->setFrame({15, 49, width - 30, 1});
}

std::string TCPayCell::iconName(TCPayWay way) {
    switch (way) {
        case TCPayWay::Coins: return "tev_pay_ptbIcon.png";
        case TCPayWay::Vouchers: return "tev_pay_djqIcon.png";
        // Both Alipay ways share one picture, as do both WeChat ways.
        case TCPayWay::Alipay:
        case TCPayWay::Alipay2: return "tev_pay_alipayIcon.png";
        case TCPayWay::WeChat:
        case TCPayWay::WeChat2: return "tev_pay_wxIcon.png";
        case TCPayWay::Wallet: return "tev_pay_walletIcon.png";
        case TCPayWay::Stars: return "tc_tabbar_xin.png";
        default: return "";
    }
}

void TCPayCell::setDic(const nlohmann::json& dic) {
    m_kDic = dic;
    const nlohmann::json name = JSONValue::at(dic, "b");
    m_pName->setText(JSONValue::textOrEmpty(name));
    const TCPayWay way = TCPayWays::of(dic);
    // Set in both directions, because a reused cell may last have shown a way of the other kind.
    // The label's text is not touched here.
    m_pMoney->setHidden(!TCPayWays::hasBalance(way));
    const std::string icon = iconName(way);
    // A way without a picture clears the image, so the icon of the row's previous way does not
    // remain.
    m_pIcon->setImage(icon.empty() ? nullptr : UIImageTCColor::sdkImageNamed(icon));
}

void TCPayCell::setSelected(bool selected) {
    // The base class is called first so that the row's own selection state stays in step with the
    // mark.
    oskit::TableViewCell::setSelected(selected);
    m_pStatus->setSelected(selected);
}
