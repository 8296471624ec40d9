// The password login page; see TCPwdLoginView.h.
#include "common/util/WhileAlive.h"
#include "sdk/ZUGAMESDK/TCLogin/TCPwdLoginView.h"

#include "sdk/ZUGAMESDK/TCLogin/TCSuForgetView.h"
#include "sdk/ZUGAMESDK/Tool/ShareVale.h"

// Fills the shared login page with name and password fields and adds a link to the recovery form.
// The form is made on the first press and reused after that. The link works only once setLoginView
// has been given a panel that still exists, since the form is added to that panel and not to this
// page.
std::shared_ptr<TCPwdLoginView> TCPwdLoginView::ViewFromXib() {
    std::shared_ptr<TCPwdLoginView> page(new TCPwdLoginView());
    page->build("nameF", "请输入账号", "pwdF", "请输入密码", 260, "登录");
    auto forget = std::make_shared<oskit::Button>(oskit::Rect{200, 225, 80, 30});
    forget->setAccessibilityIdentifier("forgetPwd");
    forget->setTitle("忘记密码", oskit::ControlState::Normal);
    forget->setTitleFont({12, false}, oskit::ControlState::Normal);
    forget->setTitleColor({0.4, 0.4, 0.4, 1}, oskit::ControlState::Normal);
    page->addSubview(forget);
    page->connect();
    std::weak_ptr<TCPwdLoginView> weak = page;
    forget->addTouchUpInsideAction(omsa::whileAlive(weak, [self = page.get()](oskit::Button&) { self->forgetPwd(); }));
    const ShareVale::Text name = ShareVale::sharedInstance().userName();
    // An unset or empty stored name leaves the field untouched.
    if (name && !name->empty()) page->m_pFirst->setText(*name);
    return page;
}

// The agreement box comes last, so a 5-long name is reported even while the box is unticked.
bool TCPwdLoginView::isOK() {
    if (length(*m_pFirst) < 6) return refuse("用户名不少于6位");
    if (length(*m_pSecond) == 0) return refuse("请输入密码");
    if (!m_pProtocol->isSelected()) return refuse("请确认用户协议");
    return true;
}

const std::shared_ptr<TCSuForgetView>& TCPwdLoginView::forgetView() {
    if (!m_pForgetView) {
        m_pForgetView = TCSuForgetView::ViewFromXib();
        m_pForgetView->setFrame({0, 0, 300, 310});
        // Without a cover, closing takes away the form alone.
        m_pForgetView->setIsShowCover(false);
    }
    return m_pForgetView;
}

void TCPwdLoginView::forgetPwd() {
    std::shared_ptr<oskit::View> panel = m_pLoginView.lock();
    if (panel) panel->addSubview(forgetView());
}
