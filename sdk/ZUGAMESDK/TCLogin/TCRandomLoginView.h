#pragma once
// The one-click registration page: the server proposes a free name when the page is
// made (coded "login/oneRegister" {"z": app id}; a reply "z" 1 puts its "b" in the name
// field, anything else leaves the field). Checks, in order: the agreement box
// ("请确认用户协议"), a name of at least 6 ("用户名不少于6位"), a password of at least 6
// ("密码不能少于6位"). "showOrHidePwd" shows the password while selected. Main thread.
#include <memory>

#include "sdk/ZUGAMESDK/TCLogin/TCLoginPage.h"

class TCRandomLoginView : public TCLoginPage {
public:
    static std::shared_ptr<TCRandomLoginView> ViewFromXib();
    const char* className() const override { return "TCRandomLoginView"; }

    bool isOK() override;
    void showOrHidePwd(oskit::Button& sender);

    const std::shared_ptr<oskit::TextField>& nameF() const { return m_pFirst; }
    const std::shared_ptr<oskit::TextField>& pwdF() const { return m_pSecond; }

private:
    TCRandomLoginView() = default;
    void requestName();
};
