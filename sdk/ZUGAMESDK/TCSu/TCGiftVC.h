#pragma once
// The game's gift packs, the third page of the welfare tab ("礼包"): a card with a button
// per gift type over the list of that type (Sdkdetail1/card, "lx" = the button's tag less
// 10), answered by a bare array of gifts. The table is as high as its rows, so the whole
// list lies in the page, which scrolls. A tap on the selected type sends nothing; a reply
// that is no array keeps the list. Each row can reload the list (after a claim).
// Main thread.
#include <memory>

#include <nlohmann/json.hpp>

#include "oskit/Button.h"
#include "oskit/ScrollView.h"
#include "oskit/TableView.h"
#include "oskit/ViewController.h"

class TCGiftVC : public oskit::ViewController,
                 public oskit::TableViewDataSource,
                 public oskit::TableViewDelegate {
public:
    static constexpr double kRowHeight = 120;
    static constexpr double kBtnsHeight = 50;

    const char* className() const override { return "TCGiftVC"; }
    void viewDidLoad() override;

    const std::shared_ptr<oskit::View>& giftView() const { return m_pGiftView; }
    const std::shared_ptr<oskit::View>& btnsView() const { return m_pBtnsView; }
    const std::shared_ptr<oskit::TableView>& tableView() const { return m_pTableView; }
    oskit::Button* nowBtn() const { return m_pNowBtn.lock().get(); }
    oskit::Button* oneBtn() const { return m_pOneBtn.lock().get(); }
    // The table's height.
    double tableViewH() const { return m_dTableViewH; }
    const nlohmann::json& dataSource() const { return m_kDataSource; }

    void doBtnClick(oskit::Button& sender);
    void loadData();

    size_t numberOfRowsInSection(oskit::TableView&, size_t) override { return m_kDataSource.size(); }
    std::shared_ptr<oskit::TableViewCell> cellForRowAtIndexPath(oskit::TableView& table,
                                                                oskit::IndexPath path) override;

private:
    void setTableViewH(double height);

    std::shared_ptr<oskit::ScrollView> m_pScrollView;
    std::shared_ptr<oskit::View> m_pGiftView;
    std::shared_ptr<oskit::View> m_pBtnsView;
    std::shared_ptr<oskit::TableView> m_pTableView;
    std::weak_ptr<oskit::Button> m_pNowBtn;
    std::weak_ptr<oskit::Button> m_pOneBtn;
    double m_dTableViewH = 0;
    nlohmann::json m_kDataSource = nlohmann::json::array();
};
