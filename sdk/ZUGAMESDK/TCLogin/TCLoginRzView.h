#pragma once
// The real-name form: legal name and ID card number, sent for real-name verification.
// setLoginData adapts it: a mandatory check hides the close button and moves the submit
// button to the left (rzBtnLeft 15, else 157.5). "doCommit" checks a name ("请输入姓名")
// and an ID number ("请输入身份证号"), then sends them: accepted, the result is stored
// (isRz, and the login data's values), rzBlock runs, the fields are cleared and the
// form leaves (with its cover); refused, the message is toasted. "doClose" clears the
// fields and leaves: in a cover it takes the cover and runs no rzBlock; without one
// rzBlock runs (the login goes on unverified). Main thread.
#include <functional>
#include <memory>

#include "oskit/Button.h"
#include "oskit/TextField.h"
#include "oskit/View.h"
#include "sdk/ZUGAMESDK/Model/LoginResult.h"

class TCLoginRzView : public oskit::View, public oskit::TextFieldDelegate {
public:
    static std::shared_ptr<TCLoginRzView> ViewFromXib();
    const char* className() const override { return "TCLoginRzView"; }

    virtual void setLoginData(const std::shared_ptr<LoginResult>& data);
    const std::shared_ptr<LoginResult>& loginData() const { return m_pLoginData; }
    void setRzBlock(std::function<void()> block) { m_fnRz = std::move(block); }
    void setGoToDetail(std::function<void()> block) { m_fnDetail = std::move(block); }
    bool isShowCover() const { return m_bShowCover; }
    void setIsShowCover(bool on) { m_bShowCover = on; }

    bool isOK();
    void doCommit();
    void doClose();
    void showDetail();
    void doReceive();
    bool textFieldShouldReturn(oskit::TextField& field) override;
    void touchesBegan(const oskit::TouchSet& touches, const oskit::TouchEvent& event) override;

    const std::shared_ptr<oskit::TextField>& nameF() const { return m_pName; }
    const std::shared_ptr<oskit::TextField>& codeF() const { return m_pCode; }
    const std::shared_ptr<oskit::Button>& closeBtn() const { return m_pClose; }
    // The submit button's distance from the left edge.
    double rzBtnLeft() const { return m_pCommit->frame().x; }

protected:
    // closeBorder: the close button is drawn with a grey border.
    explicit TCLoginRzView(bool closeBorder);
    // Wires the close and submit buttons to the form (held weakly) and the fields' delegate.
    static void connect(const std::shared_ptr<TCLoginRzView>& form);

    std::shared_ptr<oskit::Button> m_pClose;
    std::shared_ptr<LoginResult> m_pLoginData;

private:
    void setRzBtnLeft(double left);
    void clearFields();

    std::shared_ptr<oskit::TextField> m_pName, m_pCode;
    std::shared_ptr<oskit::Button> m_pCommit;
    std::function<void()> m_fnRz, m_fnDetail;
    bool m_bShowCover = false;
};
