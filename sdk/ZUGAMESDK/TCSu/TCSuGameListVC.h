#pragma once
// What the two reservation lists share: a titled list of games, page by page from a path
// of the platform server (the player, type "ios", the channel and "pagecode"), whose
// reply is always a page ("lists", "now_page", "total_page"); rows 90 high; a tap on any
// row opens the game box's address with the system. Main thread.
#include <string>

#include "sdk/ZUGAMESDK/TCSu/TCRefreshViewController.h"

class TCSuGameListVC : public TCRefreshViewController {
public:
    static constexpr double kRowHeight = 90;

    void viewDidLoad() override;

    void tableViewDidTriggerHeaderRefresh() override { load(true); }
    void tableViewDidTriggerFooterRefresh() override { load(false); }

    size_t numberOfRowsInSection(oskit::TableView&, size_t) override { return dataSource().size(); }
    std::shared_ptr<oskit::TableViewCell> cellForRowAtIndexPath(oskit::TableView& table,
                                                                oskit::IndexPath path) override;
    void didSelectRowAtIndexPath(oskit::TableView& table, oskit::IndexPath path) override;

protected:
    virtual std::string listTitle() const = 0;
    virtual const char* listPath() const = 0;

private:
    void load(bool first);
};
