// A row of the VIP table; see TCWelfareVipCell.h.
#include "sdk/ZUGAMESDK/TCSu/TCWelfareVipCell.h"

#include "oskit/Device.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/Tool/UIColorXTExtention.h"

TCWelfareVipCell::TCWelfareVipCell() : oskit::TableViewCell(kIdentifier) {
    // Two halves of a row of the welfare page's card, one point apart.
    const double half = (oskit::Screen::main().width() - 64) / 2;
    m_pLevelL = std::make_shared<oskit::Label>(oskit::Rect{0, 0, half - 0.5, 43});
    m_pLevelL->setTag(10);
    m_pMoneyL = std::make_shared<oskit::Label>(oskit::Rect{half + 0.5, 0, half - 0.5, 43});
    m_pMoneyL->setTag(11);
    for (const auto& label : {m_pLevelL, m_pMoneyL}) {
        label->setTextAlignment(oskit::TextAlignment::Center);
        contentView()->addSubview(label);
    }
    setIsFirst(false);
}

void TCWelfareVipCell::setDic(const nlohmann::json& dic) {
    m_kDic = dic;
    m_pLevelL->setText(JSONValue::textAt(dic, "item1"));
    m_pMoneyL->setText(JSONValue::textAt(dic, "item2"));
}

void TCWelfareVipCell::setIsFirst(bool first) {
    m_bFirst = first;
    // Semibold draws as the bold face here.
    for (const auto& label : {m_pLevelL, m_pMoneyL}) {
        label->setBackgroundColor(UIColorXTExtention::colorWithHexString(first ? "#E2EAFD" : "#F2F3F1"));
        label->setTextColor(UIColorXTExtention::colorWithHexString(first ? "#4816CA" : "#666666"));
        label->setFont({16, first});
    }
}
