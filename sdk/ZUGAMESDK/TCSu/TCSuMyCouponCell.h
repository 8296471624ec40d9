#pragma once
// A row of the vouchers held: on the card's stub, at its left end, "¥%@" (the amount
// off) and "满%@可用"; beside it "满%@减%@", "%@可用" (the game) and "%@到期"; the
// background tells a usable voucher (status 1) from a used or void one. A wider row
// widens the card's body, never its stub. Main thread.
#include <memory>
#include <string>

#include "oskit/ImageView.h"
#include "oskit/Label.h"
#include "oskit/TableView.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuCouponModel.h"

class TCSuMyCouponCell : public oskit::TableViewCell {
public:
    static constexpr const char* kIdentifier = "TCSuMyCouponCell";

    TCSuMyCouponCell();
    const char* className() const override { return "TCSuMyCouponCell"; }

    const std::shared_ptr<TCSuCouponModel>& model() const { return m_pModel; }
    void setModel(std::shared_ptr<TCSuCouponModel> model);
    const std::string& status() const { return m_sStatus; }
    void setStatus(const std::string& status);

    const std::shared_ptr<oskit::ImageView>& bgPic() const { return m_pBgPic; }
    const std::shared_ptr<oskit::Label>& moneyL() const { return m_pMoneyL; }
    const std::shared_ptr<oskit::Label>& manL() const { return m_pManL; }
    const std::shared_ptr<oskit::Label>& showL() const { return m_pShowL; }
    const std::shared_ptr<oskit::Label>& nameL() const { return m_pNameL; }
    const std::shared_ptr<oskit::Label>& timeL() const { return m_pTimeL; }

protected:
    // What lies along the row follows its width (the table's).
    void frameChanged() override;

private:
    // The card and its texts across a row of the width.
    void layOut(double rowWidth);

    std::shared_ptr<TCSuCouponModel> m_pModel;
    std::string m_sStatus;
    std::shared_ptr<const oskit::Image> m_pImage0;
    std::shared_ptr<const oskit::Image> m_pImage1;
    std::shared_ptr<oskit::ImageView> m_pBgPic;
    std::shared_ptr<oskit::Label> m_pMoneyL;
    std::shared_ptr<oskit::Label> m_pManL;
    std::shared_ptr<oskit::Label> m_pShowL;
    std::shared_ptr<oskit::Label> m_pNameL;
    std::shared_ptr<oskit::Label> m_pTimeL;
};
