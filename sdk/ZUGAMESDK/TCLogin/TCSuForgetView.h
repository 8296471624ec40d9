#pragma once
// The password-recovery form: phone, SMS code and a new password. Its code button
// ("doSendCode") asks for a recovery code (type "5") for whatever phone is typed and
// counts down. "doCommit" checks, in order: a phone of exactly 11 ("请输入正确的手机号"),
// a password of at least 6 ("密码不少于6位"), a code ("请输入验证码"), then sends coded
// "Sdkhome/forgetpassword" {phone, yzm, password}: the reply's "b" is toasted, and "a"
// 1 closes the form half a second later; no server toasts "服务器错误". Closing clears
// the fields and removes the form, with its cover when it sits in one. Main thread.
#include <memory>

#include "oskit/Button.h"
#include "oskit/TextField.h"
#include "oskit/View.h"
#include "sdk/ZUGAMESDK/TCLogin/TCCountDownBtn.h"

class TCSuForgetView : public oskit::View, public oskit::TextFieldDelegate {
public:
    static std::shared_ptr<TCSuForgetView> ViewFromXib();
    const char* className() const override { return "TCSuForgetView"; }

    bool isOK();
    void doSendCode(oskit::Button& sender);
    void doCommit();
    void doClose();
    void showPwdOrHide(oskit::Button& sender);
    bool textFieldShouldReturn(oskit::TextField& field) override;
    void touchesBegan(const oskit::TouchSet& touches, const oskit::TouchEvent& event) override;

    bool isShowCover() const { return m_bShowCover; }
    void setIsShowCover(bool on) { m_bShowCover = on; }
    const std::shared_ptr<oskit::TextField>& numF() const { return m_pNum; }
    const std::shared_ptr<oskit::TextField>& codeF() const { return m_pCode; }
    const std::shared_ptr<oskit::TextField>& pwdF() const { return m_pPwd; }

private:
    TCSuForgetView();
    bool refuse(const char* message);
    void endEditing();

    std::shared_ptr<oskit::TextField> m_pNum, m_pCode, m_pPwd;
    std::shared_ptr<TCCountDownBtn> m_pCodeBtn;
    bool m_bShowCover = false;
};
