// The phone binding form; see TCSuBangView.h.
#include "sdk/ZUGAMESDK/TCSu/TCSuBangView.h"

#include "sdk/ZUGAMESDK/API/TCHttpURL.h"
#include "sdk/ZUGAMESDK/TCLogin/TCFormKit.h"
#include "sdk/ZUGAMESDK/Tool/HTTPDictionary.h"
#include "sdk/ZUGAMESDK/Tool/ShareVale.h"

// Collects a phone number and an SMS code, checks them and posts them to bind the number to the
// account. The base form supplies the code field, the buttons and the posting; this class adds the
// number field above them. On acceptance the masked number goes to the owner's callback, and then
// the form clears and leaves.
TCSuBangView::TCSuBangView() : TCSuCodeForm("绑定手机", 100, "doSendCode", "确认绑定") {
    m_pNum = TCFormKit::field("numF", "请输入手机号", {20, 50, 260, 40});
    addSubview(m_pNum);
}

std::shared_ptr<TCSuBangView> TCSuBangView::ViewFromXib() {
    // The constructor is private, out of make_shared's reach. connect takes the shared pointer, so
    // it has to wait until the form is owned by one.
    std::shared_ptr<TCSuBangView> form(new TCSuBangView());
    form->setScreenName(form->className());
    connect(form);
    return form;
}

// "13812345678" gives "138****5678". A number of 7 units or fewer has no tail: "12345" gives
// "123****". The size check keeps substr from throwing on a start past the end.
std::string TCSuBangView::maskedNumber(const std::u16string& number) {
    const std::u16string head = number.substr(0, 3);
    const std::u16string tail = number.size() > 7 ? number.substr(7) : std::u16string();
    return oskit::TextView::utf16ToUtf8(head) + "****" + oskit::TextView::utf16ToUtf8(tail);
}

// The number is checked before the code, so with both wrong the number's message is the one given.
bool TCSuBangView::isOK() {
    if (m_pNum->text16().size() != 11) return refuse("请输入正确的手机号");
    if (m_pCode->text16().empty()) return refuse("请输入验证码");
    return true;
}

void TCSuBangView::doSendCode() {
    TCCountDownBtn::requestSmsCode(m_pCodeBtn, shared_from_this(), m_pNum->text(), "4");
}

void TCSuBangView::doCommit() {
    // Nothing is sent and the keyboard stays as it is when a field is refused.
    if (!isOK()) return;
    TCFormKit::endEditing(*this);
    ShareVale& store = ShareVale::sharedInstance();
    nlohmann::json keys = nlohmann::json::object();
    HTTPDictionary::put(keys, "username", store.userName());
    keys["tel"] = m_pNum->text();
    keys["newcode"] = m_pCode->text();
    HTTPDictionary::put(keys, "cpsId", store.chanelid());
    HTTPDictionary::put(keys, "appid", store.appID());
    const std::string masked = maskedNumber(m_pNum->text16());
    // Captures the masked text alone and gets the form as an argument, so the closure itself does
    // not keep the form alive.
    post(SuUserBangURL, keys, [masked](TCSuCodeForm& form) {
        auto& self = static_cast<TCSuBangView&>(form);
        // A copy: the owner may drop this form from inside the callback.
        if (BackBlock back = self.m_fnBack) back(masked);
        // Closing comes after the owner's callback, and happens even when no callback was set.
        self.doClose();
    });
}

void TCSuBangView::doClose() {
    m_pNum->setText("");
    leave();
}

bool TCSuBangView::textFieldShouldReturn(oskit::TextField& field) {
    field.resignFirstResponder();
    // Return in the number field moves on to the code; in another field it just ends editing.
    if (&field == m_pNum.get()) m_pCode->becomeFirstResponder();
    return true;
}
