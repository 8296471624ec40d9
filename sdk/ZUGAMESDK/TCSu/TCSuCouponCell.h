#pragma once
// A row of the vouchers to claim: on the card's stub, at its right end, the amount off
// and "满%@元可用"; beside it "适用于《%@》", the validity, the condition and
// "剩余数量:%@". A wider row widens the card's body, never its stub. Main thread.
#include <memory>

#include "oskit/ImageView.h"
#include "oskit/Label.h"
#include "oskit/TableView.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuCouponModel.h"

class TCSuCouponCell : public oskit::TableViewCell {
public:
    static constexpr const char* kIdentifier = "TCSuCouponCell";

    TCSuCouponCell();
    const char* className() const override { return "TCSuCouponCell"; }

    const std::shared_ptr<TCSuCouponModel>& model() const { return m_pModel; }
    void setModel(std::shared_ptr<TCSuCouponModel> model);

    const std::shared_ptr<oskit::ImageView>& bgPic() const { return m_pBgPic; }
    const std::shared_ptr<oskit::Label>& moneyL() const { return m_pMoneyL; }
    const std::shared_ptr<oskit::Label>& manL() const { return m_pManL; }
    const std::shared_ptr<oskit::Label>& showL() const { return m_pShowL; }
    const std::shared_ptr<oskit::Label>& timeL() const { return m_pTimeL; }
    const std::shared_ptr<oskit::Label>& leftL() const { return m_pLeftL; }
    const std::shared_ptr<oskit::Label>& numberL() const { return m_pNumberL; }

protected:
    // What lies along the row follows its width (the table's).
    void frameChanged() override;

private:
    // The card and its texts across a row of the width.
    void layOut(double rowWidth);

    std::shared_ptr<TCSuCouponModel> m_pModel;
    std::shared_ptr<oskit::ImageView> m_pBgPic;
    std::shared_ptr<oskit::Label> m_pMoneyL;
    std::shared_ptr<oskit::Label> m_pManL;
    std::shared_ptr<oskit::Label> m_pShowL;
    std::shared_ptr<oskit::Label> m_pTimeL;
    std::shared_ptr<oskit::Label> m_pLeftL;
    std::shared_ptr<oskit::Label> m_pNumberL;
};
