// The phone login page; see TCPhoneLoginView.h.
#include "sdk/ZUGAMESDK/TCLogin/TCPhoneLoginView.h"

#include "sdk/ZUGAMESDK/TCLogin/TCFormKit.h"

// Fills the shared login page with a phone field, a plain-text code field and a countdown button.
// The checks in isOK stop at the first failure, so a ticked box with a 10-long phone gives only
// the phone message.
std::shared_ptr<TCPhoneLoginView> TCPhoneLoginView::ViewFromXib() {
    std::shared_ptr<TCPhoneLoginView> page(new TCPhoneLoginView());
    page->build("phoneF", "请输入手机号", "codeF", "请输入验证码", 160, "登录");
    page->m_pSecond->setSecureTextEntry(false);
    page->m_pCodeBtn = TCFormKit::codeButton("getCode", {190, 65, 90, 40});
    page->addSubview(page->m_pCodeBtn);
    page->connect();
    page->m_pCodeBtn->addTouchUpInsideAction(page->action(&TCPhoneLoginView::getCode));
    return page;
}

bool TCPhoneLoginView::isOK() {
    if (!m_pProtocol->isSelected()) return refuse("请确认用户协议");
    if (length(*m_pFirst) != 11) return refuse("请检查手机号");
    if (length(*m_pSecond) == 0) return refuse("输入验证码");
    return true;
}

// The agreement box is not consulted here: a code can be requested before it is ticked.
void TCPhoneLoginView::getCode(oskit::Button&) {
    if (length(*m_pFirst) != 11) {
        refuse("请检查手机号");
        return;
    }
    TCCountDownBtn::requestSmsCode(m_pCodeBtn, shared_from_this(), m_pFirst->text(), "8");
}
