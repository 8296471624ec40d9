#pragma once
// A pay way's row in the cashier: its icon by way, its name ("b"), the balance label
// moneyL (the cashier writes it; shown only for the ways with a balance), the selection
// mark statusBtn (selected with the row, at its right end) and the separator line
// across it. Main thread.
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "oskit/Button.h"
#include "oskit/ImageView.h"
#include "oskit/Label.h"
#include "oskit/TableView.h"
#include "sdk/ZUGAMESDK/TCPay/TCPayWay.h"

class TCPayCell : public oskit::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "TCPayCell";

    TCPayCell();
    const char* className() const override { return "TCPayCell"; }

    const nlohmann::json& dic() const { return m_kDic; }
    void setDic(const nlohmann::json& dic);
    void setSelected(bool selected) override;
    // The picture of a pay way; empty for a way without one.
    static std::string iconName(TCPayWay way);

    oskit::ImageView& iconView() { return *m_pIcon; }
    oskit::Label& nameL() { return *m_pName; }
    oskit::Label& moneyL() { return *m_pMoney; }
    oskit::Button& statusBtn() { return *m_pStatus; }
    oskit::View& line() { return *m_pLine; }

protected:
    // The mark and the line follow the row's width (the table's).
    void frameChanged() override;

private:
    nlohmann::json m_kDic;
    std::shared_ptr<oskit::ImageView> m_pIcon;
    std::shared_ptr<oskit::Label> m_pName, m_pMoney;
    std::shared_ptr<oskit::Button> m_pStatus;
    std::shared_ptr<oskit::View> m_pLine;
};
