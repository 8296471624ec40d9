#pragma once
// A row of the welfare page's VIP table: the level (label tagged 10) and the top-up
// amount (tagged 11); the header row in purple on light blue, semibold, the others grey.
// Main thread.
#include <nlohmann/json.hpp>

#include "oskit/Label.h"
#include "oskit/TableView.h"

class TCWelfareVipCell : public oskit::TableViewCell {
public:
    static constexpr const char* kIdentifier = "TCWelfareVipCell";

    TCWelfareVipCell();
    const char* className() const override { return "TCWelfareVipCell"; }

    const nlohmann::json& dic() const { return m_kDic; }
    void setDic(const nlohmann::json& dic);
    bool isFirst() const { return m_bFirst; }
    void setIsFirst(bool first);

    oskit::Label& levelL() const { return *m_pLevelL; }
    oskit::Label& moneyL() const { return *m_pMoneyL; }

protected:
    // The halves share the row's width (the table's).
    void frameChanged() override;

private:
    void placeHalves(double width);

    nlohmann::json m_kDic;
    bool m_bFirst = false;
    std::shared_ptr<oskit::Label> m_pLevelL;
    std::shared_ptr<oskit::Label> m_pMoneyL;
};
