#pragma once
// A row of the records: the entry's time ("timeL"), its remark ("extL") and its amount
// ("numL"), "+" before it on the income tab and "-" on the expense tab, as sent.
// Main thread.
#include <nlohmann/json.hpp>

#include <memory>

#include "oskit/Label.h"
#include "oskit/TableView.h"

class TCSuBillCell : public oskit::TableViewCell {
public:
    static constexpr const char* kIdentifier = "TCSuBillCell";

    TCSuBillCell();
    const char* className() const override { return "TCSuBillCell"; }

    const nlohmann::json& dic() const { return m_kDic; }
    void setDic(const nlohmann::json& dic);
    bool isGet() const { return m_bGet; }
    void setIsGet(bool get);

    const std::shared_ptr<oskit::Label>& timeL() const { return m_pTimeL; }
    const std::shared_ptr<oskit::Label>& numL() const { return m_pNumL; }
    const std::shared_ptr<oskit::Label>& extL() const { return m_pExtL; }

protected:
    // What lies along the row follows its width (the table's).
    void frameChanged() override;

private:
    nlohmann::json m_kDic;
    bool m_bGet = false;
    std::shared_ptr<oskit::Label> m_pTimeL, m_pNumL, m_pExtL;
};
