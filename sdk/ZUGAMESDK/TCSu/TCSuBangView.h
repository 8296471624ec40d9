#pragma once
// The user centre's phone binding form: a phone number ("numF") and its SMS code.
// "doSendCode" asks for a binding code (type "4") for whatever number is typed and
// counts down. "doCommit" checks a number exactly 11 long ("请输入正确的手机号") and a
// code ("请输入验证码"), then sends coded "Sdkhome/bdtel" {username, tel, newcode,
// cpsId, appid}; once the server accepts, backBlock gets the number masked ("138****5678":
// the first 3, "****", the rest from index 7) and the form leaves with its cover. The
// mask is made from the number that was checked and sent, whatever the field holds by
// the time the reply comes. Closing clears both fields. Main thread.
#include <functional>
#include <memory>
#include <string>

#include "sdk/ZUGAMESDK/TCSu/TCSuCodeForm.h"

class TCSuBangView : public TCSuCodeForm {
public:
    using BackBlock = std::function<void(const std::string& maskedNumber)>;

    static std::shared_ptr<TCSuBangView> ViewFromXib();
    const char* className() const override { return "TCSuBangView"; }

    void setBackBlock(BackBlock block) { m_fnBack = std::move(block); }
    bool isOK();
    void doSendCode() override;
    void doCommit() override;
    void doClose() override;
    bool textFieldShouldReturn(oskit::TextField& field) override;

    const std::shared_ptr<oskit::TextField>& numF() const { return m_pNum; }
    // The first 3 UTF-16 units, "****", and the units from index 7 on.
    static std::string maskedNumber(const std::u16string& number);

private:
    TCSuBangView();

    std::shared_ptr<oskit::TextField> m_pNum;
    BackBlock m_fnBack;
};
