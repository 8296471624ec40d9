#pragma once
// The welfare page, the first page of the welfare tab ("福利"), asked for once when it
// first shows (Sdkdetail/fuli): three cards. The rebate text with a button that goes to
// the customer-service tab; the VIP levels as a table under a header row ("等级",
// "充值"), shown whole, with a show-all button that folds it to four rows once there are
// four or more; the game's welfare text, shown whole up to three lines, else folded to
// three with a button that unfolds it. Heights that a layout would hold in constraints
// are kept here (tableViewH, tableViewBottom, fuliH, fuliBottom) and the cards are laid
// out from them. Main thread.
#include <memory>

#include <nlohmann/json.hpp>

#include "oskit/Button.h"
#include "oskit/Label.h"
#include "oskit/ScrollView.h"
#include "oskit/TableView.h"
#include "oskit/ViewController.h"
#include "sdk/ZUGAMESDK/TevCmsUI/TCShowLabel.h"

class TCWelfareVC : public oskit::ViewController,
                    public oskit::TableViewDataSource,
                    public oskit::TableViewDelegate {
public:
    static constexpr double kRowHeight = 44;
    // The VIP table folded: four rows.
    static constexpr double kFoldedTableHeight = 176;

    const char* className() const override { return "TCWelfareVC"; }
    void viewDidLoad() override;

    const std::shared_ptr<oskit::View>& fanliView() const { return m_pFanliView; }
    const std::shared_ptr<oskit::Label>& fanliL() const { return m_pFanliL; }
    const std::shared_ptr<oskit::Button>& fanliBtn() const { return m_pFanliBtn; }
    const std::shared_ptr<oskit::View>& vipView() const { return m_pVipView; }
    const std::shared_ptr<oskit::TableView>& tableView() const { return m_pTableView; }
    const std::shared_ptr<oskit::Button>& vipBtn() const { return m_pVipBtn; }
    const std::shared_ptr<oskit::View>& fuliView() const { return m_pFuliView; }
    const std::shared_ptr<TCShowLabel>& fuliL() const { return m_pFuliL; }
    const std::shared_ptr<oskit::Button>& fuliBtn() const { return m_pFuliBtn; }
    double tableViewH() const { return m_dTableViewH; }
    double tableViewBottom() const { return m_dTableViewBottom; }
    double fuliH() const { return m_dFuliH; }
    double fuliBottom() const { return m_dFuliBottom; }
    const nlohmann::json& dataSource() const { return m_kDataSource; }

    void doFanliBtnClick();
    void showFuliOrClose();
    void doVipBtnClick();

    size_t numberOfRowsInSection(oskit::TableView&, size_t) override { return m_kDataSource.size(); }
    std::shared_ptr<oskit::TableViewCell> cellForRowAtIndexPath(oskit::TableView& table,
                                                                oskit::IndexPath path) override;

private:
    void initUI();
    void loadData();
    void showReply(const nlohmann::json& data);
    // Three lines of the welfare text's font, rounded up.
    double foldedFuliHeight() const;
    // Places the cards and what they hold from the heights above.
    void layOut();

    std::shared_ptr<oskit::ScrollView> m_pScrollView;
    std::shared_ptr<oskit::View> m_pFanliView;
    std::shared_ptr<oskit::Label> m_pFanliL;
    std::shared_ptr<oskit::Button> m_pFanliBtn;
    std::shared_ptr<oskit::View> m_pVipView;
    std::shared_ptr<oskit::TableView> m_pTableView;
    std::shared_ptr<oskit::Button> m_pVipBtn;
    std::shared_ptr<oskit::View> m_pFuliView;
    std::shared_ptr<TCShowLabel> m_pFuliL;
    std::shared_ptr<oskit::Button> m_pFuliBtn;
    double m_dTableViewH = 0;
    double m_dTableViewBottom = 40;
    double m_dFuliH = 0;
    double m_dFuliBottom = 40;
    nlohmann::json m_kDataSource = nlohmann::json::array();
};
