// The phone unbinding form; see TCSuJieView.h.
#include "sdk/ZUGAMESDK/TCSu/TCSuJieView.h"

#include "oskit/Label.h"
#include "sdk/ZUGAMESDK/API/TCHttpURL.h"
#include "sdk/ZUGAMESDK/TCLogin/TCFormKit.h"
#include "sdk/ZUGAMESDK/Tool/HTTPDictionary.h"
#include "sdk/ZUGAMESDK/Tool/ShareVale.h"

// Asks for an SMS code and sends it to unbind the account's phone, on top of the form that
// TCSuCodeForm provides. ViewFromXib is the only way to make one, as it also connects the form.
// doCommit sends nothing while the code is empty; an accepted request runs the stored block and
// then closes the form.
TCSuJieView::TCSuJieView() : TCSuCodeForm("解绑手机", 80, "doGetCode", "确认解绑") {
    auto note = std::make_shared<oskit::Label>(oskit::Rect{20, 45, 260, 24});
    note->setText("验证码将发送到已绑定的手机");
    note->setFont({13, false});
    note->setTextColor({0.4, 0.4, 0.4, 1});
    addSubview(note);
}

std::shared_ptr<TCSuJieView> TCSuJieView::ViewFromXib() {
    std::shared_ptr<TCSuJieView> form(new TCSuJieView());
    form->setScreenName(form->className());
    // connect needs the shared pointer, which does not exist while the constructor runs, so it is
    // called here.
    connect(form);
    return form;
}

void TCSuJieView::doGetCode() {
    TCCountDownBtn::requestSmsCode(m_pCodeBtn, shared_from_this(), std::string(), "7",
                                   ShareVale::sharedInstance().userName().value_or(""));
}

void TCSuJieView::doCommit() {
    if (m_pCode->text16().empty()) {
        refuse("请输入验证码");
        return;
    }
    TCFormKit::endEditing(*this);
    ShareVale& store = ShareVale::sharedInstance();
    nlohmann::json keys = nlohmann::json::object();
    keys["code"] = m_pCode->text();
    HTTPDictionary::put(keys, "username", store.userName());
    HTTPDictionary::put(keys, "cpsId", store.chanelid());
    HTTPDictionary::put(keys, "appid", store.appID());
    post(SuUserJieURL, keys, [](TCSuCodeForm& form) {
        auto& self = static_cast<TCSuJieView&>(form);
        // The block is copied, so it may set another in its place, and it runs while the form is
        // still up.
        if (std::function<void()> back = self.m_fnBack) back();
        self.doClose();
    });
}

void TCSuJieView::doClose() { leave(); }

// The return key only puts the keyboard away; it does not send the form.
bool TCSuJieView::textFieldShouldReturn(oskit::TextField& field) {
    field.resignFirstResponder();
    return true;
}
