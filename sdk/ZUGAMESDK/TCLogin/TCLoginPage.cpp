// What the login pages share; see TCLoginPage.h.
#include "sdk/ZUGAMESDK/TCLogin/TCLoginPage.h"

#include "sdk/ZUGAMESDK/API/TCHttpURL.h"
#include "sdk/ZUGAMESDK/TCLogin/TCFormKit.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLMessage.h"

namespace {

std::shared_ptr<oskit::Button> makeLink(const char* name, const char* title, int tag, const oskit::Rect& frame) {
    auto link = std::make_shared<oskit::Button>(frame);
    link->setAccessibilityIdentifier(name);
    link->setTag(tag);
    link->setTitle(title, oskit::ControlState::Normal);
    link->setTitleColor(TCFormKit::kAccent, oskit::ControlState::Normal);
    link->setTitleFont({12, false}, oskit::ControlState::Normal);
    return link;
}

}  // namespace

TCLoginPage::TCLoginPage() : oskit::View({0, 0, kWidth, kHeight}) { setBackgroundColor({1, 1, 1, 1}); }

void TCLoginPage::build(const char* firstName, const char* firstPlaceholder, const char* secondName,
                        const char* secondPlaceholder, double secondWidth, const char* loginTitle) {
    m_pFirst = TCFormKit::field(firstName, firstPlaceholder, {20, 15, 260, 40});
    m_pSecond = TCFormKit::field(secondName, secondPlaceholder, {20, 65, secondWidth, 40});
    m_pSecond->setSecureTextEntry(true);
    addSubview(m_pFirst);
    addSubview(m_pSecond);

    m_pLogin = TCFormKit::button("loginBtnClick", loginTitle, {20, 125, 260, 44}, true);
    addSubview(m_pLogin);

    m_pProtocol = std::make_shared<oskit::Button>(oskit::Rect{20, 185, 20, 20});
    m_pProtocol->setAccessibilityIdentifier("protocolBtn");
    m_pProtocol->setBorderWidth(1);
    m_pProtocol->setBorderColor({0.6, 0.6, 0.6, 1});
    m_pProtocol->setTitle("", oskit::ControlState::Normal);
    m_pProtocol->setTitle("✓", oskit::ControlState::Selected);
    m_pProtocol->setTitleColor(TCFormKit::kAccent, oskit::ControlState::Selected);
    m_pProtocol->setSelected(true);
    addSubview(m_pProtocol);
    auto agree = std::make_shared<oskit::Label>(oskit::Rect{44, 185, 80, 20});
    agree->setText("我已阅读并同意");
    agree->setFont({12, false});
    agree->setTextColor({0.4, 0.4, 0.4, 1});
    addSubview(agree);
    m_pUserLink = makeLink("userAgreement", "《用户协议》", kUserAgreementTag, {126, 185, 76, 20});
    m_pPrivacyLink = makeLink("privacyAgreement", "《隐私协议》", kUserAgreementTag + 1, {204, 185, 76, 20});
    addSubview(m_pUserLink);
    addSubview(m_pPrivacyLink);
}

void TCLoginPage::connect() {
    std::shared_ptr<oskit::TextFieldDelegate> delegate =
        std::dynamic_pointer_cast<oskit::TextFieldDelegate>(shared_from_this());
    m_pFirst->setFieldDelegate(delegate);
    m_pSecond->setFieldDelegate(delegate);
    m_pLogin->addTouchUpInsideAction(action(&TCLoginPage::loginAction));
    m_pProtocol->addTouchUpInsideAction(action(&TCLoginPage::doProtocalBtnClick));
    m_pUserLink->addTouchUpInsideAction(action(&TCLoginPage::goToWebVc));
    m_pPrivacyLink->addTouchUpInsideAction(action(&TCLoginPage::goToWebVc));
}

bool TCLoginPage::refuse(const char* message) {
    QDLMessage::showMessage(std::string(message), this);
    return false;
}

void TCLoginPage::endEditing() { TCFormKit::endEditing(*this); }

void TCLoginPage::loginBtnClick() {
    endEditing();
    if (isOK() && m_fnLogin) m_fnLogin(m_pFirst->text(), m_pSecond->text());
}

void TCLoginPage::doProtocalBtnClick(oskit::Button& sender) { sender.setSelected(!sender.isSelected()); }

void TCLoginPage::goToWebVc(oskit::Button& sender) {
    const bool user = sender.tag() == kUserAgreementTag;
    const std::string url = SerVerURL() + (user ? "Agreement/xieyi" : "User/yinsi");
    if (m_fnProtocol) m_fnProtocol(url, user ? "用户协议" : "隐私协议");
}

bool TCLoginPage::textFieldShouldReturn(oskit::TextField& field) {
    field.resignFirstResponder();
    if (&field == m_pFirst.get()) m_pSecond->becomeFirstResponder();
    return true;
}

void TCLoginPage::touchesBegan(const oskit::TouchSet&, const oskit::TouchEvent&) { endEditing(); }
