#pragma once
// The records of one balance: platform coins (isPtb, "平台币明细"), star coins (isStars,
// "星币明细") or cash coupons (neither, "代金券明细"), income ("oneBtn") or expense
// ("twoBtn"), page by page from the plain transport: {username, appid, type "ios",
// screen, pagecode}. Some lists have a drop-down filter ("menu") of the entry's source:
// cash coupons both ways, star-coin income; option i is sent as "screen" i + 1, and
// "screen" is 0 until the first tab or filter change (a tab change sends 1). Any change
// loads page 1 anew. A first page whose "a" is not 1 toasts its "b" and keeps the rows.
// Set isPtb and isStars before the view loads. Main thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "oskit/Button.h"
#include "oskit/Label.h"
#include "sdk/ZUGAMESDK/TCSu/TCRefreshViewController.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuDropMenu.h"

class TCSuBillVC : public TCRefreshViewController, public TCSuDropMenuDataSource {
public:
    static constexpr double kRowHeight = 45;
    static constexpr double kOptionHeight = 30;

    const char* className() const override { return "TCSuBillVC"; }
    void viewDidLoad() override;

    bool isPtb() const { return m_bPtb; }
    void setIsPtb(bool on) { m_bPtb = on; }
    bool isStars() const { return m_bStars; }
    void setIsStars(bool on) { m_bStars = on; }
    const std::string& url() const { return m_sUrl; }
    int64_t flag() const { return m_nFlag; }
    const std::vector<std::string>& menuArr() const { return m_vMenu; }
    // Made on first use.
    const std::shared_ptr<TCSuDropMenu>& menu();
    const std::shared_ptr<oskit::Button>& oneBtn() const { return m_pOneBtn; }
    oskit::Button* nowBtn() const { return m_pNowBtn; }
    const std::shared_ptr<oskit::Label>& showL() const { return m_pShowL; }

    void doTypeBtnClick(oskit::Button& sender);
    void tableViewDidTriggerHeaderRefresh() override;
    void tableViewDidTriggerFooterRefresh() override;

    size_t numberOfRowsInSection(oskit::TableView&, size_t) override { return dataSource().size(); }
    std::shared_ptr<oskit::TableViewCell> cellForRowAtIndexPath(oskit::TableView& table,
                                                                oskit::IndexPath path) override;

    size_t numberOfRowsInMenu(TCSuDropMenu&) override { return m_vMenu.size(); }
    std::string titleForRowInMenu(TCSuDropMenu&, size_t row) override;
    double heightForRowInMenu(TCSuDropMenu&, size_t) override { return kOptionHeight; }
    void didSelectRowInMenu(TCSuDropMenu&, size_t row) override;

private:
    // The list of the balance and tab: its path and filter options.
    struct List {
        const char* path;
        std::vector<std::string> options;
    };
    const List& list(bool income) const;
    void load(bool first);
    void layout();

    bool m_bPtb = false;
    bool m_bStars = false;
    std::string m_sUrl;
    int64_t m_nFlag = 0;
    std::vector<std::string> m_vMenu;
    std::shared_ptr<TCSuDropMenu> m_pMenu;
    std::shared_ptr<oskit::View> m_pBgView, m_pIndicator;
    std::shared_ptr<oskit::Button> m_pOneBtn, m_pTwoBtn;
    oskit::Button* m_pNowBtn = nullptr;  // m_pOneBtn or m_pTwoBtn
    std::shared_ptr<oskit::Label> m_pShowL;
};
