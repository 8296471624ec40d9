#pragma once
// What the user centre's phone forms (binding and unbinding) share: a white panel with a
// title, the SMS-code field "codeF" beside its code button, a submit button ("doCommit")
// and a close button ("doClose"). A form is shown centred in a dimming cover; leaving
// takes the cover with it. Submitting posts the form's keys through the coded transport:
// a reply whose "a" reads 1 is accepted, any other has its "b" toasted and the form
// stays with its input; a request that does not reach the server toasts "服务器错误".
// Toasts go on the form itself. A touch on the form ends editing. Main thread.
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "oskit/Button.h"
#include "oskit/TextField.h"
#include "oskit/View.h"
#include "sdk/ZUGAMESDK/TCLogin/TCCountDownBtn.h"

class TCSuCodeForm : public oskit::View, public oskit::TextFieldDelegate {
public:
    const std::shared_ptr<oskit::TextField>& codeF() const { return m_pCode; }
    const std::shared_ptr<TCCountDownBtn>& codeBtn() const { return m_pCodeBtn; }

    virtual void doCommit() = 0;
    virtual void doClose() = 0;
    void touchesBegan(const oskit::TouchSet& touches, const oskit::TouchEvent& event) override;

protected:
    // A panel 300 wide with the title; the code row at codeTop, the buttons below it.
    TCSuCodeForm(const std::string& title, double codeTop, const char* codeAction, const char* commitTitle);
    // Wires the buttons to the form's actions (held weakly) and the fields' delegate.
    static void connect(const std::shared_ptr<TCSuCodeForm>& form);

    // The code button was pressed.
    virtual void doSendCode() = 0;
    // Toasts the message on the form; false, for the checks.
    bool refuse(const char* message);
    // Posts the keys to the path; accepted runs with the form when the server accepts.
    void post(const char* path, const nlohmann::json& keys, std::function<void(TCSuCodeForm&)> accepted);
    // The code field is emptied, editing ends, and the form leaves with its cover.
    void leave();

    std::shared_ptr<oskit::TextField> m_pCode;
    std::shared_ptr<TCCountDownBtn> m_pCodeBtn;
    std::shared_ptr<oskit::Button> m_pCommit, m_pClose;
};
