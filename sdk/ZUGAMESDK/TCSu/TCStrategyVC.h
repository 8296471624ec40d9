#pragma once
// The guides list, the first page of the strategy tab ("攻略"): the game's guides page
// by page (Sdkdetail/gonglue with the player, the game, the channel, type "ios", the app
// and "pagecode"), whose replies are always pages ("lists", "now_page", "total_page").
// A first page without guides shows the empty-state view in the middle of the page; a
// first page with guides takes it away; next pages leave it alone. A tap on a guide
// opens its "openurl" as a web page without a title. No pull-down header. Main thread.
#include <memory>

#include "sdk/ZUGAMESDK/TCSu/TCRefreshViewController.h"

class TCStrategyVC : public TCRefreshViewController {
public:
    static constexpr double kRowHeight = 240;
    static constexpr const char* kEmptyText = "此游戏暂无攻略，敬请期待哦~";

    const char* className() const override { return "TCStrategyVC"; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The empty-state view, made on first use; on the view only while the list is empty.
    const std::shared_ptr<oskit::View>& tempView();

    void tableViewDidTriggerHeaderRefresh() override { load(true); }
    void tableViewDidTriggerFooterRefresh() override { load(false); }

    size_t numberOfRowsInSection(oskit::TableView&, size_t) override { return dataSource().size(); }
    std::shared_ptr<oskit::TableViewCell> cellForRowAtIndexPath(oskit::TableView& table,
                                                                oskit::IndexPath path) override;
    void didSelectRowAtIndexPath(oskit::TableView& table, oskit::IndexPath path) override;

private:
    void load(bool first);
    // The table over the whole page, the empty-state view in its middle.
    void layOut();

    std::shared_ptr<oskit::View> m_pTempView;
};
