#pragma once
// The game's server openings, the fourth page of the welfare tab ("开服"): servers page
// by page (Server/lists2, the game and "pagecode") with the loading footer and no
// pull-down header; any reply is a page. When the game opens servers dynamically
// ("auto" true) the list is headed by a note that says so. Main thread.
#include <memory>

#include "sdk/ZUGAMESDK/TCSu/TCRefreshViewController.h"

class TCServerVC : public TCRefreshViewController {
public:
    static constexpr double kRowHeight = 44;
    static constexpr const char* kHeadTitle = "开服说明：动态开服";

    const char* className() const override { return "TCServerVC"; }
    void viewDidLoad() override;

    // The dynamic-opening note, made on first use.
    const std::shared_ptr<oskit::View>& headView();

    void tableViewDidTriggerHeaderRefresh() override { load(true); }
    void tableViewDidTriggerFooterRefresh() override { load(false); }

    size_t numberOfRowsInSection(oskit::TableView&, size_t) override { return dataSource().size(); }
    std::shared_ptr<oskit::TableViewCell> cellForRowAtIndexPath(oskit::TableView& table,
                                                                oskit::IndexPath path) override;

private:
    void load(bool first);

    std::shared_ptr<oskit::View> m_pHeadView;
};
