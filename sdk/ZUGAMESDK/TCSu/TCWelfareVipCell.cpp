// A row of the VIP table; see TCWelfareVipCell.h.
#include "sdk/ZUGAMESDK/TCSu/TCWelfareVipCell.h"

#include "oskit/Device.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/Tool/UIColorXTExtention.h"

TCWelfareVipCell::TCWelfareVipCell() : oskit::TableViewCell(kIdentifier) {
    m_pLevelL = std::make_shared<oskit::Label>();
    m_pLevelL->setTag(10);
    m_pMoneyL = std::make_shared<oskit::Label>();
    m_pMoneyL->setTag(11);
    // As wide as the welfare page's card until the table gives the row its width.
    placeHalves(oskit::Screen::main().width() - 64);
    for (const auto& label : {m_pLevelL, m_pMoneyL}) {
        label->setTextAlignment(oskit::TextAlignment::Center);
        contentView()->addSubview(label);
    }
    setIsFirst(false);
}

void TCWelfareVipCell::frameChanged() {
    if (frame().width > 0) placeHalves(frame().width);
}

void TCWelfareVipCell::placeHalves(double width) {
    // Two halves, one point apart.
    const double half = width / 2;
    m_pLevelL->setFrame({0, 0, half - 0.5, 43});
    m_pMoneyL->setFrame({half + 0.5, 0, half - 0.5, 43});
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
