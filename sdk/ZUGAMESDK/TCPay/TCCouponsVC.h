#pragma once
// The voucher picker: over a dimmed screen, a panel (couponsView) with the list of the
// player's vouchers for the order amount `money` (payxiao/getcoupons, coded: z user name,
// b app id, e game id, f channel, mm the amount, xiaohao_id the sub-account), a close
// button "doCancel" and a button "goToGameBox" that opens the game box's address. A
// voucher's "btn" hands it to couponsBlock and closes the picker. A refused or failed
// list leaves it empty. The list loads once, when the view loads; a reply after the
// picker went does nothing. Main thread.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "oskit/Button.h"
#include "oskit/TableView.h"
#include "oskit/ViewController.h"
#include "sdk/ZUGAMESDK/TCPay/TCCouponsModel.h"

class TCCouponsVC : public oskit::ViewController,
                    public oskit::TableViewDataSource,
                    public oskit::TableViewDelegate {
public:
    using Block = std::function<void(const std::shared_ptr<TCCouponsModel>& model)>;

    const char* className() const override { return "TCCouponsVC"; }
    void loadView() override;
    void viewDidLoad() override;
    bool shouldAutorotate() const override { return false; }

    const std::string& money() const { return m_sMoney; }
    void setMoney(std::string money) { m_sMoney = std::move(money); }
    void setCouponsBlock(Block block) { m_fnBlock = std::move(block); }
    const std::vector<std::shared_ptr<TCCouponsModel>>& dataSource() const { return m_vData; }
    const std::shared_ptr<oskit::TableView>& tableView() const { return m_pTable; }
    // The panel's distance from the screen's left edge: 40 on a landscape screen with a
    // bottom safe area, else 10.
    double left() const { return m_dLeft; }

    void loadData();
    void doCancel();
    void goToGameBox();

    size_t numberOfRowsInSection(oskit::TableView&, size_t) override { return m_vData.size(); }
    std::shared_ptr<oskit::TableViewCell> cellForRowAtIndexPath(oskit::TableView& table, oskit::IndexPath path) override;

private:
    // Dismisses the picker, or the navigation it is the root of.
    void close();

    std::string m_sMoney;
    Block m_fnBlock;
    std::vector<std::shared_ptr<TCCouponsModel>> m_vData;
    std::shared_ptr<oskit::View> m_pCouponsView;
    std::shared_ptr<oskit::TableView> m_pTable;
    double m_dLeft = 10;
};
