#pragma once
// A row of a comment's thread: a reply with its author (picture, name, time, VIP and
// paid-title badges) and its text; no likes, no reward. A tap on the paid-title badge
// opens the page on user titles on the navigation of `myVC`, the thread screen. The row
// is as high as its text needs. Main thread.
#include <memory>

#include "oskit/TableView.h"
#include "oskit/ViewController.h"
#include "sdk/ZUGAMESDK/TCSu/TCPingFill.h"
#include "sdk/ZUGAMESDK/TCSu/TCPingModel.h"

class TCPingTwoCell : public oskit::TableViewCell {
public:
    static constexpr const char* kIdentifier = "TCPingTwoCell";

    TCPingTwoCell();
    const char* className() const override { return "TCPingTwoCell"; }

    // The height of the row that shows the reply.
    static double heightForModel(const TCPingModel& model);

    const std::shared_ptr<TCPingModel>& model() const { return m_pModel; }
    void setModel(std::shared_ptr<TCPingModel> model);
    void setMyVC(const std::shared_ptr<oskit::ViewController>& vc) { m_pMyVC = vc; }

    void goToWebVc();

    const std::shared_ptr<oskit::ImageView>& iconView() const { return m_kOutlets.iconView; }
    const std::shared_ptr<oskit::Label>& nameL() const { return m_kOutlets.nameL; }
    const std::shared_ptr<oskit::Label>& timeL() const { return m_kOutlets.timeL; }
    const std::shared_ptr<oskit::Label>& showL() const { return m_kOutlets.showL; }
    const std::shared_ptr<oskit::ImageView>& vipPic() const { return m_kOutlets.vipPic; }
    const std::shared_ptr<oskit::ImageView>& payPic() const { return m_kOutlets.payPic; }
    double payPicLeft() const { return m_dPayPicLeft; }

private:
    std::shared_ptr<TCPingModel> m_pModel;
    std::weak_ptr<oskit::ViewController> m_pMyVC;
    TCPingFill::Outlets m_kOutlets;
    double m_dPayPicLeft = TCPingFill::kPayPicLeftAlone;
};
