#pragma once
// A comment's thread, "评论": the comment as the table's head (TCPingTwoHead, as high as
// the comment's headH) and its replies page by page (Sdkcomments/listscomments with the
// comment's id as "comments_id"); a post from here is a reply to the comment ("pid").
// The first page is asked for once, when the screen's view loads; there is no pull-down
// header. Main thread.
#include <memory>

#include "sdk/ZUGAMESDK/TCSu/TCPingListVC.h"
#include "sdk/ZUGAMESDK/TCSu/TCPingTwoHead.h"

class TCPingTwoVC : public TCPingListVC {
public:
    static constexpr const char* kTitle = "评论";

    const char* className() const override { return "TCPingTwoVC"; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // The comment of the thread: the very model of the list's row. Set before the view loads.
    const std::shared_ptr<TCPingModel>& headModel() const { return m_pHeadModel; }
    void setHeadModel(std::shared_ptr<TCPingModel> model) { m_pHeadModel = std::move(model); }
    // Made on first use.
    const std::shared_ptr<TCPingTwoHead>& headView();

    double heightForRowAtIndexPath(oskit::TableView&, oskit::IndexPath path) override;
    std::shared_ptr<oskit::TableViewCell> cellForRowAtIndexPath(oskit::TableView& table,
                                                                oskit::IndexPath path) override;

protected:
    const char* listPath() const override;
    nlohmann::json listKeys() const override { return {{"comments_id", commentId()}}; }
    nlohmann::json commitKeys() const override { return {{"pid", commentId()}}; }

private:
    nlohmann::json commentId() const { return m_pHeadModel ? m_pHeadModel->Id : nlohmann::json(); }
    // The table from under the navigation bar down to the input bar at the bottom.
    void layOut();

    std::shared_ptr<TCPingModel> m_pHeadModel;
    std::shared_ptr<TCPingTwoHead> m_pHeadView;
};
