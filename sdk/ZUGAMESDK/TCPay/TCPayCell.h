#pragma once
// A pay way's row in the cashier: its icon by type, its name ("b"), the balance label
// moneyL (the cashier writes it; shown only for the ways with a balance: types 1, 4, 8
// and 10), the selection mark statusBtn (selected with the row) and the separator line.
// Main thread.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>

#include "oskit/Button.h"
#include "oskit/ImageView.h"
#include "oskit/Label.h"
#include "oskit/TableView.h"

class TCPayCell : public oskit::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "TCPayCell";

    TCPayCell();
    const char* className() const override { return "TCPayCell"; }

    const nlohmann::json& dic() const { return m_kDic; }
    void setDic(const nlohmann::json& dic);
    void setSelected(bool selected) override;
    // The picture of a pay type; empty for a type without one.
    static std::string iconName(int64_t type);

    oskit::ImageView& iconView() { return *m_pIcon; }
    oskit::Label& nameL() { return *m_pName; }
    oskit::Label& moneyL() { return *m_pMoney; }
    oskit::Button& statusBtn() { return *m_pStatus; }
    oskit::View& line() { return *m_pLine; }

private:
    nlohmann::json m_kDic;
    std::shared_ptr<oskit::ImageView> m_pIcon;
    std::shared_ptr<oskit::Label> m_pName, m_pMoney;
    std::shared_ptr<oskit::Button> m_pStatus;
    std::shared_ptr<oskit::View> m_pLine;
};
