#pragma once
// "抵扣券领取": the vouchers the player can claim for the sub-account in use, all on one
// page (Sdkdetailxiaov2/couponlists); vouchers the player already has take no space. A
// tap on a row claims that voucher, "getAllCoupons" claims them all; a claim the server
// grants shows "领取成功" and loads the list again. "goToBox" opens the game box; the
// button "我的抵扣券" on the right of the navigation bar opens the vouchers held.
// Main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "oskit/Button.h"
#include "sdk/ZUGAMESDK/TCSu/TCRefreshViewController.h"

class TCSuCouponVC : public TCRefreshViewController {
public:
    static constexpr double kRowHeight = 110;

    const char* className() const override { return "TCSuCouponVC"; }
    void viewDidLoad() override;

    // Made on first use.
    const std::shared_ptr<oskit::Button>& navBtn();
    const std::shared_ptr<oskit::Button>& getAllBtn() const { return m_pGetAllBtn; }
    const std::shared_ptr<oskit::Button>& boxBtn() const { return m_pBoxBtn; }

    void tableViewDidTriggerHeaderRefresh() override;
    void getAllCoupons();
    void goToBox();
    void goToMyCouponVC();

    size_t numberOfRowsInSection(oskit::TableView&, size_t) override { return dataSource().size(); }
    std::shared_ptr<oskit::TableViewCell> cellForRowAtIndexPath(oskit::TableView& table,
                                                                oskit::IndexPath path) override;
    double heightForRowAtIndexPath(oskit::TableView& table, oskit::IndexPath path) override;
    void didSelectRowAtIndexPath(oskit::TableView& table, oskit::IndexPath path) override;

    // Claims one voucher (Sdkdetailxiaov2/getcoupon), or all of the game's when all
    // (Sdkdetailxiaov2/getcouponall, with "gid"), for the sub-account xiaohaoId through the
    // coded transport; "cid" is sent when given.
    static void claim(bool all, const std::optional<std::string>& cid, const nlohmann::json& xiaohaoId,
                      std::function<void(const nlohmann::json& reply)> success,
                      std::function<void(const std::string& error)> failure);

private:
    // A claim for the sub-account in use: "领取成功" and a new load when granted, else the
    // server's message; "服务器错误" when nothing came back.
    void claimHere(bool all, const std::optional<std::string>& cid);

    std::shared_ptr<oskit::Button> m_pNavBtn;
    std::shared_ptr<oskit::Button> m_pGetAllBtn;
    std::shared_ptr<oskit::Button> m_pBoxBtn;
};
