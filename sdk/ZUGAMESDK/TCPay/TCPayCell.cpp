// A pay way's row; see TCPayCell.h.
#include "sdk/ZUGAMESDK/TCPay/TCPayCell.h"

#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/Tool/UIImageTCColor.h"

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
    m_pStatus = std::make_shared<oskit::Button>(oskit::Rect{330, 15, 20, 20});
    m_pStatus->setAccessibilityIdentifier("statusBtn");
    m_pStatus->setUserInteractionEnabled(false);
    m_pStatus->setImage(UIImageTCColor::sdkImageNamed("tev_pay_unselected.png"), oskit::ControlState::Normal);
    m_pStatus->setImage(UIImageTCColor::sdkImageNamed("tev_pay_selected.png"), oskit::ControlState::Selected);
    contentView()->addSubview(m_pStatus);
    m_pLine = std::make_shared<oskit::View>(oskit::Rect{15, 49, 345, 1});
    m_pLine->setBackgroundColor({0.9, 0.9, 0.9, 1});
    contentView()->addSubview(m_pLine);
}

std::string TCPayCell::iconName(int64_t type) {
    switch (type) {
        case 1: return "tev_pay_ptbIcon.png";
        case 4: return "tev_pay_djqIcon.png";
        case 5:
        case 31: return "tev_pay_alipayIcon.png";
        case 6:
        case 32: return "tev_pay_wxIcon.png";
        case 8: return "tev_pay_walletIcon.png";
        case 10: return "tc_tabbar_xin.png";
        default: return "";
    }
}

void TCPayCell::setDic(const nlohmann::json& dic) {
    m_kDic = dic;
    const nlohmann::json name = JSONValue::at(dic, "b");
    m_pName->setText(JSONValue::textOrEmpty(name));
    const int64_t type = JSONValue::intValue(JSONValue::at(dic, "z"));
    m_pMoney->setHidden(!(type == 1 || type == 4 || type == 8 || type == 10));
    const std::string icon = iconName(type);
    m_pIcon->setImage(icon.empty() ? nullptr : UIImageTCColor::sdkImageNamed(icon));
}

void TCPayCell::setSelected(bool selected) {
    oskit::TableViewCell::setSelected(selected);
    m_pStatus->setSelected(selected);
}
