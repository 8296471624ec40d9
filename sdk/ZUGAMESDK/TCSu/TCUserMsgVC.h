#pragma once
// The message centre, "消息中心": the platform's messages to the player, page by page
// (Mynews/listnews with the player, the channel and "pagecode"). A first page whose "a"
// is not 1 shows its "b" and installs no footer. A tap opens the message's page; an
// unread message is then marked read (Mynews/news), and once the server accepts that
// its dot goes and refreshBlock runs. Main thread.
#include <functional>
#include <memory>

#include "sdk/ZUGAMESDK/TCSu/TCRefreshViewController.h"
#include "sdk/ZUGAMESDK/TCSu/TCUserMsgModel.h"

class TCUserMsgVC : public TCRefreshViewController {
public:
    static constexpr double kRowHeight = 82;

    const char* className() const override { return "TCUserMsgVC"; }
    void viewDidLoad() override;

    // Runs each time a message becomes read.
    void setRefreshBlock(std::function<void()> block) { m_fnRefresh = std::move(block); }

    void tableViewDidTriggerHeaderRefresh() override;
    void tableViewDidTriggerFooterRefresh() override;
    void readNewsWithModel(const std::shared_ptr<TCUserMsgModel>& model, oskit::IndexPath indexPath);

    size_t numberOfRowsInSection(oskit::TableView&, size_t) override { return dataSource().size(); }
    std::shared_ptr<oskit::TableViewCell> cellForRowAtIndexPath(oskit::TableView& table,
                                                                oskit::IndexPath path) override;
    void didSelectRowAtIndexPath(oskit::TableView& table, oskit::IndexPath path) override;

private:
    void load(bool first);

    std::function<void()> m_fnRefresh;
};
