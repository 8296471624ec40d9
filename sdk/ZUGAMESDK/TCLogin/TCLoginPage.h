#pragma once
// What the login pages share: two fields (the second one secure unless a page says
// otherwise), the login button, the agreement box (selected: the user agrees; selected
// from the start) and the two agreement links (tag 10 the user agreement, 11 the
// privacy agreement). A page checks its input in isOK, each failing check a toast on
// the page itself, and hands accepted input to loginBlock; it sends no login itself.
// Lengths count UTF-16 units. Return in the first field moves the focus to the second;
// a touch on the page ends editing. Main thread.
#include <functional>
#include <memory>
#include <string>

#include "common/util/WhileAlive.h"
#include "oskit/Button.h"
#include "oskit/Label.h"
#include "oskit/TextField.h"
#include "oskit/View.h"

class TCLoginPage : public oskit::View, public oskit::TextFieldDelegate {
public:
    static constexpr double kWidth = 300;
    static constexpr double kHeight = 270;
    // The user agreement's link tag; any other link is the privacy agreement.
    static constexpr int kUserAgreementTag = 10;

    using LoginBlock = std::function<void(const std::string& first, const std::string& second)>;
    using ProtocolBlock = std::function<void(const std::string& url, const std::string& title)>;

    void setLoginBlock(LoginBlock block) { m_fnLogin = std::move(block); }
    void setProtocolBlock(ProtocolBlock block) { m_fnProtocol = std::move(block); }

    // Whether the input may be sent; the first failing check is toasted.
    virtual bool isOK() = 0;
    // The login button: ends editing, then loginBlock(first, second) when isOK.
    void loginBtnClick();
    // The agreement box toggles.
    void doProtocalBtnClick(oskit::Button& sender);
    // An agreement link: protocolBlock(URL, title).
    void goToWebVc(oskit::Button& sender);

    bool textFieldShouldReturn(oskit::TextField& field) override;
    void touchesBegan(const oskit::TouchSet& touches, const oskit::TouchEvent& event) override;
    void endEditing();

    const std::shared_ptr<oskit::Button>& protocolBtn() const { return m_pProtocol; }
    const std::shared_ptr<oskit::Button>& loginBtn() const { return m_pLogin; }

protected:
    TCLoginPage();
    // Lays the page out: the fields named by their outlets, the second one width wide.
    void build(const char* firstName, const char* firstPlaceholder, const char* secondName,
               const char* secondPlaceholder, double secondWidth, const char* loginTitle);
    // Wires the fields and buttons to this page (once it is held by a shared pointer).
    void connect();
    // A toast of the message on the page; false.
    bool refuse(const char* message);
    static size_t length(const oskit::TextField& field) { return field.text16().size(); }
    // An action that runs fn on this page while it lives.
    template <class Page>
    oskit::Button::Action action(void (Page::*fn)(oskit::Button&)) {
        std::weak_ptr<oskit::View> weak = weak_from_this();
        return omsa::whileAlive(weak,
                                [self = this, fn](oskit::Button& sender) { (static_cast<Page*>(self)->*fn)(sender); });
    }

    std::shared_ptr<oskit::TextField> m_pFirst;
    std::shared_ptr<oskit::TextField> m_pSecond;
    std::shared_ptr<oskit::Button> m_pLogin;
    std::shared_ptr<oskit::Button> m_pProtocol;
    std::shared_ptr<oskit::Button> m_pUserLink;
    std::shared_ptr<oskit::Button> m_pPrivacyLink;

private:
    void loginAction(oskit::Button&) { loginBtnClick(); }
    LoginBlock m_fnLogin;
    ProtocolBlock m_fnProtocol;
};
