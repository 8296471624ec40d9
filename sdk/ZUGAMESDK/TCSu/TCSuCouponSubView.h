#pragma once
// The sub-account claim picker: the player's sub-accounts with their claim status for
// one voucher (`cid`) or, when `cid` is "0" or empty, for all of the game's vouchers
// (Sdkdetailxiao/record or Sdkdetailxiao/allRecord). The player chooses one and claims
// for it ("doGet"); without a choice nothing is sent. A granted claim closes the picker,
// as "doClose" does: the picker and the cover it lies on go. Whoever opens it puts it
// on a cover, sets `cid` and calls loadData. Main thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "oskit/Button.h"
#include "oskit/ScrollView.h"
#include "oskit/View.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuCouponSubViewCol.h"

class TCSuCouponSubView : public oskit::View {
public:
    static constexpr double kWidth = 310;
    static constexpr double kHeight = 330;

    // The picker with its items' area, its claim and close buttons and no items.
    static std::shared_ptr<TCSuCouponSubView> create();
    const char* className() const override { return "TCSuCouponSubView"; }

    const std::string& cid() const { return m_sCid; }
    void setCid(std::string cid) { m_sCid = std::move(cid); }
    const nlohmann::json& dataSource() const { return m_kDataSource; }
    const std::optional<nlohmann::json>& selectDic() const { return m_kSelectDic; }
    const std::shared_ptr<oskit::ScrollView>& collectionView() const { return m_pCollectionView; }
    // The items shown, in order.
    const std::vector<std::shared_ptr<TCSuCouponSubViewCol>>& items() const { return m_vItems; }

    void loadData();
    void doGet();
    void doClose();
    // Chooses the item at index.
    void didSelectItemAtIndex(size_t index);

private:
    TCSuCouponSubView();
    void build();
    // Lays the items out anew from dataSource: 125 by 50, 20 apart in a line, lines 10 apart.
    void reloadData();
    bool forAll() const;

    std::string m_sCid;
    nlohmann::json m_kDataSource = nlohmann::json::array();
    std::optional<nlohmann::json> m_kSelectDic;
    std::shared_ptr<oskit::ScrollView> m_pCollectionView;
    std::vector<std::shared_ptr<TCSuCouponSubViewCol>> m_vItems;
};
