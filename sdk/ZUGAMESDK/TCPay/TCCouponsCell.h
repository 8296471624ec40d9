#pragma once
// A row of the voucher picker: the voucher's name, its amount off ("5元"), the least
// order ("满100元可用"), its validity ("有效期:…"), "通用券" for a voucher of every game
// or "专用券", and the choose button "btn", enabled only for a voucher usable on this
// order (blue, grey when disabled). The button calls couponsBlock with the model. Main
// thread.
#include <functional>
#include <memory>

#include "oskit/Button.h"
#include "oskit/Label.h"
#include "oskit/TableView.h"
#include "sdk/ZUGAMESDK/TCPay/TCCouponsModel.h"

class TCCouponsCell : public oskit::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "TCCouponsCell";
    using Block = std::function<void(const std::shared_ptr<TCCouponsModel>& model)>;

    TCCouponsCell();
    const char* className() const override { return "TCCouponsCell"; }

    const std::shared_ptr<TCCouponsModel>& model() const { return m_pModel; }
    void setModel(std::shared_ptr<TCCouponsModel> model);
    void setCouponsBlock(Block block) { m_fnBlock = std::move(block); }
    void btnClick();

    oskit::Label& nameL() { return *m_pName; }
    oskit::Label& couponsL() { return *m_pCoupons; }
    oskit::Label& moneyL() { return *m_pMoney; }
    oskit::Label& timeL() { return *m_pTime; }
    oskit::Label& showL() { return *m_pShow; }
    oskit::Button& btn() { return *m_pBtn; }

private:
    std::shared_ptr<TCCouponsModel> m_pModel;
    Block m_fnBlock;
    std::shared_ptr<oskit::View> m_pBg;
    std::shared_ptr<oskit::Label> m_pName, m_pCoupons, m_pMoney, m_pTime, m_pShow;
    std::shared_ptr<oskit::Button> m_pBtn;
};
