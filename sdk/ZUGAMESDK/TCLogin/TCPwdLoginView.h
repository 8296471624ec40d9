#pragma once
// The login page by account name and password. Checks, in order: a name of at least 6
// ("用户名不少于6位"), a password ("请输入密码"), the agreement box ("请确认用户协议").
// The name starts as the stored user name. "forgetPwd" puts the password-recovery form
// on the login panel (loginView, held weakly). Main thread.
#include <memory>

#include "sdk/ZUGAMESDK/TCLogin/TCLoginPage.h"

class TCSuForgetView;

class TCPwdLoginView : public TCLoginPage {
public:
    static std::shared_ptr<TCPwdLoginView> ViewFromXib();
    const char* className() const override { return "TCPwdLoginView"; }

    bool isOK() override;
    void forgetPwd();

    void setLoginView(const std::shared_ptr<oskit::View>& view) { m_pLoginView = view; }
    const std::shared_ptr<oskit::TextField>& nameF() const { return m_pFirst; }
    const std::shared_ptr<oskit::TextField>& pwdF() const { return m_pSecond; }
    // Made on first use.
    const std::shared_ptr<TCSuForgetView>& forgetView();

private:
    TCPwdLoginView() = default;
    std::weak_ptr<oskit::View> m_pLoginView;
    std::shared_ptr<TCSuForgetView> m_pForgetView;
};
