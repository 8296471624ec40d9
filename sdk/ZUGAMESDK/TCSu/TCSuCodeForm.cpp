// The user centre's phone forms' common part; see TCSuCodeForm.h.
#include "common/util/WhileAlive.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuCodeForm.h"

#include "sdk/ZUGAMESDK/NetWorkManager/NetWorkManager.h"
#include "sdk/ZUGAMESDK/TCLogin/TCFormKit.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLMessage.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"

// Builds the shared panel of the phone forms and carries their submit and close steps, while
// derived forms supply the actions. Construction only lays out the views; connect() must follow
// once a shared_ptr owns the form, as the handlers need a weak pointer to it. A derived form
// checks its input with refuse(), sends it with post() and ends with leave(). The rows hang from
// codeTop: with 100 the code row is at 100, submit at 160 and close at 210 to 246, in a panel 260
// high.
TCSuCodeForm::TCSuCodeForm(const std::string& title, double codeTop, const char* codeAction, const char* commitTitle)
    : oskit::View({0, 0, 300, codeTop + 160}) {
    setBackgroundColor({1, 1, 1, 1});
    setCornerRadius(8);
    addSubview(TCFormKit::title(title));
    m_pCode = TCFormKit::field("codeF", "请输入验证码", {20, codeTop, 160, 40});
    addSubview(m_pCode);
    m_pCodeBtn = TCFormKit::codeButton(codeAction, {190, codeTop, 90, 40});
    addSubview(m_pCodeBtn);
    m_pCommit = TCFormKit::button("doCommit", commitTitle, {20, codeTop + 60, 260, 44}, true);
    addSubview(m_pCommit);
    m_pClose = TCFormKit::button("doClose", "取消", {20, codeTop + 110, 260, 36}, false);
    addSubview(m_pClose);
}

void TCSuCodeForm::connect(const std::shared_ptr<TCSuCodeForm>& form) {
    std::weak_ptr<TCSuCodeForm> weak = form;
    // Makes a tap handler from a member function pointer. The three actions are virtual, so the
    // call reaches the derived form's version.
    auto on = [weak, raw = form.get()](void (TCSuCodeForm::*fn)()) {
        return omsa::whileAlive(weak, [self = raw, fn](oskit::Button&) { ((*self).*fn)(); });
    };
    form->m_pCodeBtn->addTouchUpInsideAction(on(&TCSuCodeForm::doSendCode));
    form->m_pCommit->addTouchUpInsideAction(on(&TCSuCodeForm::doCommit));
    form->m_pClose->addTouchUpInsideAction(on(&TCSuCodeForm::doClose));
    std::shared_ptr<oskit::TextFieldDelegate> delegate = form;
    // Only direct subviews present at this moment get the delegate, so a derived form has to add
    // its own fields before calling connect().
    for (const std::shared_ptr<oskit::View>& sub : form->subviews()) {
        if (auto field = std::dynamic_pointer_cast<oskit::TextField>(sub)) field->setFieldDelegate(delegate);
    }
}

bool TCSuCodeForm::refuse(const char* message) {
    QDLMessage::showMessage(std::string(message), this);
    return false;
}

void TCSuCodeForm::post(const char* path, const nlohmann::json& keys, std::function<void(TCSuCodeForm&)> accepted) {
    // The request holds the form weakly, so a pending reply does not keep a closed form alive.
    std::weak_ptr<TCSuCodeForm> weak = std::static_pointer_cast<TCSuCodeForm>(shared_from_this());
    NetWorkManager::sharedInstance().PostCouponURL(
        path, keys,
        omsa::whileAlive(weak,
                         [self = this, accepted](const nlohmann::json& reply) {
                             if (JSONValue::intValue(JSONValue::at(reply, "a")) == 1) {
                                 // The form is passed in, so the callback need not capture it; a
                                 // strong capture would undo the weak hold above.
                                 accepted(*self);
                             } else {
                                 QDLMessage::showMessage(JSONValue::text(JSONValue::at(reply, "b")), self);
                             }
                         }),
        omsa::whileAlive(weak, [self = this](const std::string&) { self->refuse("服务器错误"); }));
}

void TCSuCodeForm::leave() {
    m_pCode->setText("");
    // Editing ends while the form is still in its cover, before the views are removed.
    TCFormKit::endEditing(*this);
    TCFormKit::removeForm(*this, true);
}

void TCSuCodeForm::touchesBegan(const oskit::TouchSet&, const oskit::TouchEvent&) { TCFormKit::endEditing(*this); }
