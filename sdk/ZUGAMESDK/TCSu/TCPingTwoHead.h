#pragma once
// The head of a comment's thread: the comment itself with its author (picture, name,
// time, VIP and paid-title badges), the gold reward ribbon, its whole text and its likes.
// It is as high as the comment's `headH`; its width is the thread screen's. The like
// button likes the comment once, in the very model the comment list shows; a tap on the
// paid-title badge opens the page on user titles on the navigation of `myVC`. Main thread.
#include <memory>

#include "oskit/View.h"
#include "oskit/ViewController.h"
#include "sdk/ZUGAMESDK/TCSu/TCPingFill.h"
#include "sdk/ZUGAMESDK/TCSu/TCPingModel.h"

class TCPingTwoHead : public oskit::View {
public:
    // The text's top; the like bar lies under the text.
    static constexpr double kTextTop = 76;
    static constexpr double kTextInset = 16;

    static std::shared_ptr<TCPingTwoHead> ViewFromXib();
    const char* className() const override { return "TCPingTwoHead"; }

    const std::shared_ptr<TCPingModel>& model() const { return m_pModel; }
    void setModel(std::shared_ptr<TCPingModel> model);
    void setMyVC(const std::shared_ptr<oskit::ViewController>& vc) { m_pMyVC = vc; }

    void doGoodBtnClick();
    void goToWebVc();

    const std::shared_ptr<oskit::ImageView>& iconView() const { return m_kOutlets.iconView; }
    const std::shared_ptr<oskit::Label>& nameL() const { return m_kOutlets.nameL; }
    const std::shared_ptr<oskit::Label>& timeL() const { return m_kOutlets.timeL; }
    const std::shared_ptr<oskit::Label>& showL() const { return m_kOutlets.showL; }
    const std::shared_ptr<oskit::Label>& goodL() const { return m_kOutlets.goodL; }
    const std::shared_ptr<oskit::ImageView>& goodPic() const { return m_kOutlets.goodPic; }
    const std::shared_ptr<oskit::Button>& goodBtn() const { return m_kOutlets.goodBtn; }
    const std::shared_ptr<oskit::View>& goldView() const { return m_kOutlets.goldView; }
    const std::shared_ptr<oskit::Label>& goldL() const { return m_kOutlets.goldL; }
    const std::shared_ptr<oskit::ImageView>& goldPic() const { return m_kOutlets.goldPic; }
    const std::shared_ptr<oskit::ImageView>& vipPic() const { return m_kOutlets.vipPic; }
    const std::shared_ptr<oskit::ImageView>& payPic() const { return m_kOutlets.payPic; }
    double payPicLeft() const { return m_dPayPicLeft; }

private:
    TCPingTwoHead();

    std::shared_ptr<TCPingModel> m_pModel;
    std::weak_ptr<oskit::ViewController> m_pMyVC;
    TCPingFill::Outlets m_kOutlets;
    double m_dPayPicLeft = TCPingFill::kPayPicLeftAlone;
};
