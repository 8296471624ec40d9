#pragma once
// A row of the comment list: a card with the author (picture, name, time, VIP and
// paid-title badges), the gold reward ribbon, the comment's text and its likes. A tap on
// the like button likes the comment once; a tap on the paid-title badge opens the page
// on user titles on the navigation of `myVC`, the list the row belongs to. The row is as
// high as its text needs. Main thread.
#include <memory>

#include "oskit/TableView.h"
#include "oskit/ViewController.h"
#include "sdk/ZUGAMESDK/TCSu/TCPingFill.h"
#include "sdk/ZUGAMESDK/TCSu/TCPingModel.h"

class TCPingCell : public oskit::TableViewCell {
public:
    static constexpr const char* kIdentifier = "TCPingCell";

    TCPingCell();
    const char* className() const override { return "TCPingCell"; }

    // The height of the row that shows the comment.
    static double heightForModel(const TCPingModel& model);

    const std::shared_ptr<TCPingModel>& model() const { return m_pModel; }
    void setModel(std::shared_ptr<TCPingModel> model);
    void setMyVC(const std::shared_ptr<oskit::ViewController>& vc) { m_pMyVC = vc; }

    void doGoodBtnClick();
    void goToWebVc();

    const std::shared_ptr<oskit::View>& bgView() const { return m_pBgView; }
    const std::shared_ptr<oskit::ImageView>& iconView() const { return m_kOutlets.iconView; }
    const std::shared_ptr<oskit::Label>& nameL() const { return m_kOutlets.nameL; }
    const std::shared_ptr<oskit::Label>& timeL() const { return m_kOutlets.timeL; }
    const std::shared_ptr<oskit::Label>& showL() const { return m_kOutlets.showL; }
    const std::shared_ptr<oskit::Button>& goodBtn() const { return m_kOutlets.goodBtn; }
    const std::shared_ptr<oskit::Label>& numberL() const { return m_kOutlets.goodL; }
    const std::shared_ptr<oskit::ImageView>& goodIcon() const { return m_kOutlets.goodPic; }
    const std::shared_ptr<oskit::View>& goldView() const { return m_kOutlets.goldView; }
    const std::shared_ptr<oskit::Label>& goldL() const { return m_kOutlets.goldL; }
    const std::shared_ptr<oskit::ImageView>& goldPicView() const { return m_kOutlets.goldPic; }
    const std::shared_ptr<oskit::ImageView>& vipPic() const { return m_kOutlets.vipPic; }
    const std::shared_ptr<oskit::ImageView>& payPic() const { return m_kOutlets.payPic; }
    double payPicLeft() const { return m_dPayPicLeft; }

private:
    // The card's width on a row that spans the screen.
    static double cardWidth();

    std::shared_ptr<TCPingModel> m_pModel;
    std::weak_ptr<oskit::ViewController> m_pMyVC;
    std::shared_ptr<oskit::View> m_pBgView;
    TCPingFill::Outlets m_kOutlets;
    double m_dPayPicLeft = TCPingFill::kPayPicLeftAlone;
};
