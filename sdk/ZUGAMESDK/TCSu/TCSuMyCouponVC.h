#pragma once
// "我的抵扣券": the vouchers the player holds, page by page (Sdkhomexiao/mycoupon), under
// three tabs: "可用" (status "1", shown first), "已使用" ("2") and "不可用" ("0"). The
// selected tab is disabled, so tapping it again sends nothing; another tab moves the
// indicator under it and loads its first page. Selecting a row does nothing. Main thread.
#include <memory>
#include <string>

#include "oskit/Button.h"
#include "sdk/ZUGAMESDK/TCSu/TCRefreshViewController.h"

class TCSuMyCouponVC : public TCRefreshViewController {
public:
    static constexpr double kRowHeight = 100;
    static constexpr double kTabBarHeight = 45;

    const char* className() const override { return "TCSuMyCouponVC"; }
    void viewDidLoad() override;

    const std::string& status() const { return m_sStatus; }
    // The tab bar, made on first use, and its indicator.
    const std::shared_ptr<oskit::View>& topView();
    const std::shared_ptr<oskit::View>& indicator() const { return m_pIndicator; }
    oskit::Button* nowBtn() const { return m_pNowBtn.lock().get(); }

    void tableViewDidTriggerHeaderRefresh() override { load(true); }
    void tableViewDidTriggerFooterRefresh() override { load(false); }
    void btnClick(oskit::Button& sender);

    size_t numberOfRowsInSection(oskit::TableView&, size_t) override { return dataSource().size(); }
    std::shared_ptr<oskit::TableViewCell> cellForRowAtIndexPath(oskit::TableView& table,
                                                                oskit::IndexPath path) override;

private:
    void load(bool first);

    std::string m_sStatus = "1";
    std::shared_ptr<oskit::View> m_pTopView;
    std::shared_ptr<oskit::View> m_pIndicator;
    std::weak_ptr<oskit::Button> m_pNowBtn;
};
