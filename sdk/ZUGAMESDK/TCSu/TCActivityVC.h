#pragma once
// The activities of the game, the second page of the welfare tab ("活动"): posts page by
// page (Sdkdetail/gameActivity) with a pull-down header; any reply is a page. While the
// list is empty a note "此游戏暂无活动，敬请期待哦~" shows in the middle of the table. A
// tap on a post opens its page. Main thread.
#include <memory>

#include "sdk/ZUGAMESDK/TCSu/TCRefreshViewController.h"

class TCActivityVC : public TCRefreshViewController {
public:
    static constexpr double kRowHeight = 250;
    static constexpr const char* kEmptyText = "此游戏暂无活动，敬请期待哦~";

    const char* className() const override { return "TCActivityVC"; }
    void viewDidLoad() override;

    // The empty-list note, made on first use.
    const std::shared_ptr<oskit::View>& tempView();

    void tableViewDidTriggerHeaderRefresh() override { load(true); }
    void tableViewDidTriggerFooterRefresh() override { load(false); }

    size_t numberOfRowsInSection(oskit::TableView&, size_t) override { return dataSource().size(); }
    std::shared_ptr<oskit::TableViewCell> cellForRowAtIndexPath(oskit::TableView& table,
                                                                oskit::IndexPath path) override;
    void didSelectRowAtIndexPath(oskit::TableView& table, oskit::IndexPath path) override;

private:
    void load(bool first);

    std::shared_ptr<oskit::View> m_pTempView;
};
