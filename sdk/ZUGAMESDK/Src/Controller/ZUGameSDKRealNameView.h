#pragma once
// The publisher's identity form: a name and an identity card number, checked in a
// fixed order ("请输入姓名", "证件号含有非法字符", "请输入证件号", "证件号格式错误", each a
// toast on the form's window) and sent, signed, to "/api/member/realName" with the
// token the login sync keeps ("ZUTOKEN" in the keychain). Accepted: the toast
// "实名认证成功", the form goes and success gets the reply. Refused or failed: failure
// gets the reply (or the error's description) and the form stays as it was, so that
// the player can correct it. Without a stored token nothing is sent and failure gets
// a local reply. The close button removes the form and calls neither. Main thread.
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>

#include "oskit/Button.h"
#include "oskit/ImageView.h"
#include "oskit/Label.h"
#include "sdk/ZUGAMESDK/Src/Controller/ZUTextField.h"

class ZUGameSDKRealNameView : public oskit::View, public oskit::TextFieldDelegate {
public:
    using Success = std::function<void(const nlohmann::json& reply)>;
    using Failure = std::function<void(const nlohmann::json& failure)>;

    static constexpr const char* kTokenKey = "ZUTOKEN";
    static constexpr const char* kPath = "/api/member/realName";

    // A screen-sized form, built and fully transparent.
    static std::shared_ptr<ZUGameSDKRealNameView> create();
    const char* className() const override { return "ZUGameSDKRealNameView"; }

    // Adds the form to view and makes it opaque.
    void initWithView(oskit::View& view);
    void setSuccess(Success success) { m_fnSuccess = std::move(success); }
    void setFailure(Failure failure) { m_fnFailure = std::move(failure); }

    // The confirm button's action.
    void GetRealName();
    // The close button's action.
    void NavigationButton();
    // Ends the editing of both fields.
    void resignResponder();

    // Text-field delegate: return ends the field's editing; an end of editing on a wide
    // screen lays the panel out again.
    bool textFieldShouldReturn(oskit::TextField& field) override;
    void textFieldDidEndEditing(oskit::TextField& field) override;
    // A touch on the form ends the editing of both fields.
    void touchesBegan(const oskit::TouchSet& touches, const oskit::TouchEvent& event) override;

    int64_t view_height() const { return m_nViewHeight; }
    int64_t NameView_height() const { return m_nNameViewHeight; }
    ZUTextField& NameField() { return *m_pNameField; }
    ZUTextField& payPwdField() { return *m_pPayPwdField; }
    oskit::Button& LoginButton() { return *m_pConfirm; }
    oskit::Button& closeBtn() { return *m_pCloseBtn; }
    oskit::View& RealNameView() { return *m_pRealNameView; }

private:
    explicit ZUGameSDKRealNameView(const oskit::Rect& frame);
    void RealNameAuthentication();
    void layoutPanel(double height);
    void toast(const std::string& text);

    Success m_fnSuccess;
    Failure m_fnFailure;
    double m_dMainWidth = 0;
    double m_dMainHeight = 0;
    int64_t m_nViewHeight = 50;
    int64_t m_nNameViewHeight = 340;
    std::shared_ptr<oskit::ImageView> m_pBackView;
    std::shared_ptr<oskit::View> m_pRealNameView;
    std::shared_ptr<oskit::Button> m_pCloseBtn;
    std::shared_ptr<ZUTextField> m_pNameField;
    std::shared_ptr<ZUTextField> m_pPayPwdField;
    std::shared_ptr<oskit::Button> m_pConfirm;
};
