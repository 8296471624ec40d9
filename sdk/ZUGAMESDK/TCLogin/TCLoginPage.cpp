// What the login pages share; see TCLoginPage.h.
#include "sdk/ZUGAMESDK/TCLogin/TCLoginPage.h"

#include "sdk/ZUGAMESDK/API/TCHttpURL.h"
#include "sdk/ZUGAMESDK/TCLogin/TCFormKit.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLMessage.h"

namespace {

// Both links share the handler goToWebVc, which tells them apart by this tag alone.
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

// Makes only the blank white page. A concrete page then calls build, and calls connect once a
// shared pointer holds it: connect uses the controls that build creates and needs
// shared_from_this, which does not work inside a constructor.
TCLoginPage::TCLoginPage() : oskit::View({0, 0, kWidth, kHeight}) { setBackgroundColor({1, 1, 1, 1}); }

// A secondWidth of 260 lines the second field up with the first; a smaller one leaves room to its
// right for another control, up to x = 280.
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
    // The tick is just the title of the selected state, so toggling the selection is enough to
    // show or hide it.
    m_pProtocol->setTitle("✓", oskit::ControlState::Selected);
    m_pProtocol->setTitleColor(TCFormKit::kAccent, oskit::ControlState::Selected);
    m_pProtocol->setSelected(true);
    addSubview(m_pProtocol);
    // The agreement line: the text, then the two links, each as wide as its text in the
    // system fonts so that the whole line shows (Chinese takes a font size a character).
    const oskit::SystemFont small{12, false};
    auto agree = std::make_shared<oskit::Label>();
    agree->setText("我已阅读并同意");
    agree->setFont(small);
    agree->setTextColor({0.4, 0.4, 0.4, 1});
    // The limit of 1e6 is far wider than the text, so it is measured on one line at its natural
    // width.
    agree->setFrame({44, 185, oskit::Label::boundingSize(agree->text(), small, 1e6).width, 20});
    addSubview(agree);
    // x is the right end of the line so far. At 12 a character the label takes 7 x 12 = 84 and
    // ends at 128; the user link takes 72, so the privacy link starts at 200 and ends at 272,
    // inside the 300-wide page.
    double x = agree->frame().x + agree->frame().width;
    const auto link = [&](const char* name, const char* title, int tag) {
        const double width = oskit::Label::boundingSize(title, small, 1e6).width;
        std::shared_ptr<oskit::Button> b = makeLink(name, title, tag, {x, 185, width, 20});
        x += width;
        return b;
    };
    // The order of these two calls is the order on screen, since each call moves x on by its own
    // width.
    m_pUserLink = link("userAgreement", "《用户协议》", kUserAgreementTag);
    m_pPrivacyLink = link("privacyAgreement", "《隐私协议》", kUserAgreementTag + 1);
    addSubview(m_pUserLink);
    addSubview(m_pPrivacyLink);
}

void TCLoginPage::connect() {
    // shared_from_this yields a View, and the delegate is a separate base class of the page, so
    // the cast across needs the dynamic form.
    std::shared_ptr<oskit::TextFieldDelegate> delegate =
        std::dynamic_pointer_cast<oskit::TextFieldDelegate>(shared_from_this());
    m_pFirst->setFieldDelegate(delegate);
    m_pSecond->setFieldDelegate(delegate);
    m_pLogin->addTouchUpInsideAction(action(&TCLoginPage::loginAction));
    m_pProtocol->addTouchUpInsideAction(action(&TCLoginPage::doProtocalBtnClick));
    m_pUserLink->addTouchUpInsideAction(action(&TCLoginPage::goToWebVc));
    m_pPrivacyLink->addTouchUpInsideAction(action(&TCLoginPage::goToWebVc));
}

// The constant false lets a check in isOK toast and fail in a single return statement.
bool TCLoginPage::refuse(const char* message) {
    QDLMessage::showMessage(std::string(message), this);
    return false;
}

void TCLoginPage::endEditing() { TCFormKit::endEditing(*this); }

void TCLoginPage::loginBtnClick() {
    endEditing();
    // isOK comes first, so its toast appears even when no login block is set. The texts are passed
    // on as typed.
    if (isOK() && m_fnLogin) m_fnLogin(m_pFirst->text(), m_pSecond->text());
}

void TCLoginPage::doProtocalBtnClick(oskit::Button& sender) { sender.setSelected(!sender.isSelected()); }

void TCLoginPage::goToWebVc(oskit::Button& sender) {
    const bool user = sender.tag() == kUserAgreementTag;
    // The parts are joined with no separator, so SerVerURL must end with a slash.
    const std::string url = SerVerURL() + (user ? "Agreement/xieyi" : "User/yinsi");
    if (m_fnProtocol) m_fnProtocol(url, user ? "用户协议" : "隐私协议");
}

// Return in the second field only gives up the focus; it does not press the login button.
bool TCLoginPage::textFieldShouldReturn(oskit::TextField& field) {
    field.resignFirstResponder();
    if (&field == m_pFirst.get()) m_pSecond->becomeFirstResponder();
    return true;
}

void TCLoginPage::touchesBegan(const oskit::TouchSet&, const oskit::TouchEvent&) { endEditing(); }
