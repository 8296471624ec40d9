#pragma once
// The login page by phone number and SMS code. Checks, in order: the agreement box
// ("请确认用户协议"), a phone of exactly 11 ("请检查手机号"), a code ("输入验证码").
// Its code button ("getCode") asks for a login code (type "8") for an 11-long phone
// and counts down. Main thread.
#include <memory>

#include "sdk/ZUGAMESDK/TCLogin/TCCountDownBtn.h"
#include "sdk/ZUGAMESDK/TCLogin/TCLoginPage.h"

class TCPhoneLoginView : public TCLoginPage {
public:
    static std::shared_ptr<TCPhoneLoginView> ViewFromXib();
    const char* className() const override { return "TCPhoneLoginView"; }

    bool isOK() override;
    void getCode(oskit::Button& sender);

    const std::shared_ptr<oskit::TextField>& phoneF() const { return m_pFirst; }
    const std::shared_ptr<oskit::TextField>& codeF() const { return m_pSecond; }
    const std::shared_ptr<TCCountDownBtn>& codeBtn() const { return m_pCodeBtn; }

private:
    TCPhoneLoginView() = default;
    std::shared_ptr<TCCountDownBtn> m_pCodeBtn;
};
