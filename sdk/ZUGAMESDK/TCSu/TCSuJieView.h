#pragma once
// The user centre's phone unbinding form: an SMS code sent to the number bound to the
// account. "doGetCode" asks for an unbinding code (type "7") with no number and the
// account's name, and counts down. "doCommit" checks a code ("请输入验证码"), then
// sends coded "Sdkhome/jiebang" {code, username, cpsId, appid}; once the server accepts,
// backBlock runs and the form leaves with its cover. Main thread.
#include <functional>
#include <memory>

#include "sdk/ZUGAMESDK/TCSu/TCSuCodeForm.h"

class TCSuJieView : public TCSuCodeForm {
public:
    static std::shared_ptr<TCSuJieView> ViewFromXib();
    const char* className() const override { return "TCSuJieView"; }

    void setBackBlock(std::function<void()> block) { m_fnBack = std::move(block); }
    void doGetCode();
    void doCommit() override;
    void doClose() override;
    bool textFieldShouldReturn(oskit::TextField& field) override;

private:
    TCSuJieView();
    void doSendCode() override { doGetCode(); }

    std::function<void()> m_fnBack;
};
