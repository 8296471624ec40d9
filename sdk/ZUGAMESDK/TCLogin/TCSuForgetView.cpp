// The password-recovery form; see TCSuForgetView.h.
#include "sdk/ZUGAMESDK/TCLogin/TCSuForgetView.h"

#include "oskit/Label.h"
#include "sdk/ZUGAMESDK/API/TCHttpURL.h"
#include "sdk/ZUGAMESDK/NetWorkManager/NetWorkManager.h"
#include "sdk/ZUGAMESDK/TCLogin/TCFormKit.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLMessage.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"

// Lays out the recovery form, sends the new password with the SMS code, and closes on success. The
// constructor makes only the fields and the code button; ViewFromXib attaches the handlers and
// delegates, because they need a shared pointer to the finished form. Both the close button and a
// successful commit end in doClose, which leaves the form empty for its next showing.
TCSuForgetView::TCSuForgetView() : oskit::View({0, 0, 300, 310}) {
    setBackgroundColor({1, 1, 1, 1});
    addSubview(TCFormKit::title("找回密码"));
    m_pNum = TCFormKit::field("numF", "请输入手机号", {20, 50, 260, 40});
    m_pCode = TCFormKit::field("codeF", "请输入验证码", {20, 100, 160, 40});
    m_pPwd = TCFormKit::field("pwdF", "请输入新密码", {20, 150, 220, 40});
    m_pPwd->setSecureTextEntry(true);
    for (const auto& f : {m_pNum, m_pCode, m_pPwd}) addSubview(f);
    m_pCodeBtn = TCFormKit::codeButton("doSendCode", {190, 100, 90, 40});
    addSubview(m_pCodeBtn);
}

std::shared_ptr<TCSuForgetView> TCSuForgetView::ViewFromXib() {
    // The constructor is private, so make_shared cannot be used here.
    std::shared_ptr<TCSuForgetView> form(new TCSuForgetView());
    form->setScreenName(form->className());
    std::weak_ptr<TCSuForgetView> weak = form;
    // Turns a member function into a button handler. The handler holds the form weakly, since the
    // form owns the buttons and a strong pointer would form a cycle; the lock keeps the form alive
    // during the call.
    auto on = [weak](void (TCSuForgetView::*fn)(oskit::Button&)) {
        return [weak, fn](oskit::Button& sender) {
            if (std::shared_ptr<TCSuForgetView> self = weak.lock()) ((*self).*fn)(sender);
        };
    };
    auto eye = TCFormKit::button("showPwdOrHide", "显示", {245, 155, 35, 30}, false);
    eye->setTitle("隐藏", oskit::ControlState::Selected);
    eye->addTouchUpInsideAction(on(&TCSuForgetView::showPwdOrHide));
    form->addSubview(eye);
    form->m_pCodeBtn->addTouchUpInsideAction(on(&TCSuForgetView::doSendCode));
    auto commit = TCFormKit::button("doCommit", "确认修改", {20, 205, 260, 44}, true);
    commit->addTouchUpInsideAction([weak](oskit::Button&) {
        if (std::shared_ptr<TCSuForgetView> self = weak.lock()) self->doCommit();
    });
    form->addSubview(commit);
    auto close = TCFormKit::button("doClose", "返回", {20, 260, 260, 36}, false);
    close->addTouchUpInsideAction([weak](oskit::Button&) {
        if (std::shared_ptr<TCSuForgetView> self = weak.lock()) self->doClose();
    });
    form->addSubview(close);
    std::shared_ptr<oskit::TextFieldDelegate> delegate = form;
    for (const auto& f : {form->m_pNum, form->m_pCode, form->m_pPwd}) f->setFieldDelegate(delegate);
    return form;
}

bool TCSuForgetView::refuse(const char* message) {
    QDLMessage::showMessage(std::string(message), this);
    return false;
}

// Lengths are counted in UTF-16 units. The password is checked before the code although its field
// sits below it.
bool TCSuForgetView::isOK() {
    if (m_pNum->text16().size() != 11) return refuse("请输入正确的手机号");
    if (m_pPwd->text16().size() < 6) return refuse("密码不少于6位");
    if (m_pCode->text16().empty()) return refuse("请输入验证码");
    return true;
}

void TCSuForgetView::doSendCode(oskit::Button&) {
    // The phone goes out as typed, without the length check that isOK makes at commit.
    TCCountDownBtn::requestSmsCode(m_pCodeBtn, shared_from_this(), m_pNum->text(), "5");
}

void TCSuForgetView::doCommit() {
    if (!isOK()) return;
    const nlohmann::json parameters = {
        {"phone", m_pNum->text()}, {"yzm", m_pCode->text()}, {"password", m_pPwd->text()}};
    // The reply may come after the form has gone, so the handlers hold it weakly and do nothing
    // then.
    std::weak_ptr<TCSuForgetView> weak = std::static_pointer_cast<TCSuForgetView>(shared_from_this());
    NetWorkManager::sharedInstance().PostCouponURL(
        LoginForgetPwdURL, parameters,
        [weak](const nlohmann::json& reply) {
            std::shared_ptr<TCSuForgetView> self = weak.lock();
            if (!self) return;
            QDLMessage::showMessage(JSONValue::text(JSONValue::at(reply, "b")), self.get());
            // The message is shown for success and refusal alike; any value but 1 leaves the form
            // open with its entries, ready for another try.
            if (JSONValue::intValue(JSONValue::at(reply, "a")) != 1) return;
            // The form stays up for the half second, and the timer does not keep it alive.
            oskit::View::afterDelay(0.5, [weak] {
                if (std::shared_ptr<TCSuForgetView> form = weak.lock()) form->doClose();
            });
        },
        [weak](const std::string&) {
            if (std::shared_ptr<TCSuForgetView> self = weak.lock()) QDLMessage::showMessage(std::string("服务器错误"), self.get());
        });
}

void TCSuForgetView::doClose() {
    // The owner may show the same form again, as TCPwdLoginView does, so the entries must not
    // survive closing.
    for (const auto& f : {m_pNum, m_pCode, m_pPwd}) f->setText("");
    endEditing();
    TCFormKit::removeForm(*this, m_bShowCover);
}

void TCSuForgetView::showPwdOrHide(oskit::Button& sender) {
    sender.setSelected(!sender.isSelected());
    m_pPwd->setSecureTextEntry(!sender.isSelected());
}

bool TCSuForgetView::textFieldShouldReturn(oskit::TextField& field) {
    // Focus is given up before it moves on: phone to password, password to code. Return in the
    // code field only ends its editing.
    field.resignFirstResponder();
    if (&field == m_pNum.get()) m_pPwd->becomeFirstResponder();
    if (&field == m_pPwd.get()) m_pCode->becomeFirstResponder();
    return true;
}

void TCSuForgetView::endEditing() { TCFormKit::endEditing(*this); }

void TCSuForgetView::touchesBegan(const oskit::TouchSet&, const oskit::TouchEvent&) { endEditing(); }
