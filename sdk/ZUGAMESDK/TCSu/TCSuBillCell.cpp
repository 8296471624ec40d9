// A row of the records; see TCSuBillCell.h.
#include "sdk/ZUGAMESDK/TCSu/TCSuBillCell.h"

#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/Tool/UIColorXTExtention.h"

// Shows one record as three labels whose text comes from the entry's JSON. setDic() has to run
// before setIsGet(), because the amount is built from the dictionary stored by the former. A later
// setDic() leaves the old amount standing until setIsGet() is called again.
TCSuBillCell::TCSuBillCell() : oskit::TableViewCell(kIdentifier) {
    m_pTimeL = std::make_shared<oskit::Label>(oskit::Rect{0, 4, 200, 18});
    m_pTimeL->setFont({12, false});
    m_pTimeL->setTextColor(UIColorXTExtention::colorWithHexString("#999999"));
    m_pTimeL->setAccessibilityIdentifier("timeL");
    m_pExtL = std::make_shared<oskit::Label>(oskit::Rect{0, 23, 220, 18});
    m_pExtL->setFont({13, false});
    m_pExtL->setTextColor(UIColorXTExtention::colorWithHexString("#333333"));
    m_pExtL->setAccessibilityIdentifier("extL");
    m_pNumL = std::make_shared<oskit::Label>(oskit::Rect{220, 12, 100, 20});
    m_pNumL->setFont({15, true});
    m_pNumL->setTextAlignment(oskit::TextAlignment::Right);
    m_pNumL->setAccessibilityIdentifier("numL");
    for (const auto& label : {m_pTimeL, m_pExtL, m_pNumL}) contentView()->addSubview(label);
}

void TCSuBillCell::setDic(const nlohmann::json& dic) {
    m_kDic = dic;
    m_pTimeL->setText(JSONValue::textAt(dic, "time"));
    m_pExtL->setText(JSONValue::textAt(dic, "remark"));
}

void TCSuBillCell::setIsGet(bool get) {
    m_bGet = get;
    // The sign comes from the tab alone; the money text is appended as it stands, so "5" reads
    // "+5" or "-5".
    std::string amount = get ? "+" : "-";
    amount += JSONValue::textAt(m_kDic, "money");
    m_pNumL->setText(amount);
}

void TCSuBillCell::frameChanged() {
    const double width = frame().width;
    if (width <= 0) return;
    // Keeps the amount's right edge 23 points inside the row: a 343-wide row gives x = 220, the
    // constructor's position.
    m_pNumL->setFrame({width - 123, 12, 100, 20});
}
