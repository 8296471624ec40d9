#pragma once
// A server of the server openings page: its name, "%@ %@" (day and hour) and whether it
// is open ("已开服" on light grey, else "未开服" on purple), behind a purple dot.
// Main thread.
#include <memory>

#include <nlohmann/json.hpp>

#include "oskit/Label.h"
#include "oskit/TableView.h"

class TCServerCell : public oskit::TableViewCell {
public:
    static constexpr const char* kIdentifier = "TCServerCell";

    TCServerCell();
    const char* className() const override { return "TCServerCell"; }

    const std::shared_ptr<nlohmann::json>& dic() const { return m_pDic; }
    void setDic(std::shared_ptr<nlohmann::json> dic);
    // The list base fills rows through setModel.
    void setModel(std::shared_ptr<nlohmann::json> dic) { setDic(std::move(dic)); }

    const std::shared_ptr<oskit::Label>& statusL() const { return m_pStatusL; }
    const std::shared_ptr<oskit::Label>& timeL() const { return m_pTimeL; }
    const std::shared_ptr<oskit::Label>& serverL() const { return m_pServerL; }
    const std::shared_ptr<oskit::View>& pointIcon() const { return m_pPointIcon; }

protected:
    // What lies along the row follows its width (the table's).
    void frameChanged() override;

private:
    std::shared_ptr<nlohmann::json> m_pDic;
    std::shared_ptr<oskit::Label> m_pStatusL;
    std::shared_ptr<oskit::Label> m_pTimeL;
    std::shared_ptr<oskit::Label> m_pServerL;
    std::shared_ptr<oskit::View> m_pPointIcon;
};
