// The real-name form; see TCLoginRzView.h.
#include "sdk/ZUGAMESDK/TCLogin/TCLoginRzView.h"

#include "oskit/Application.h"
#include "oskit/Label.h"
#include "sdk/ZUGAMESDK/API/TCLoginAPI.h"
#include "sdk/ZUGAMESDK/TCLogin/TCFormKit.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLMessage.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/Tool/ShareVale.h"
#include "sdk/ZUGAMESDK/Tool/UIColorXTExtention.h"

namespace {
constexpr double kButtonsRight = 285;  // the submit button ends 15 from the right edge
}

// Creates the controls without wiring them: the handlers need a weak pointer to the form, and none
// can be had until a shared pointer owns it. connect does that afterwards.
TCLoginRzView::TCLoginRzView(bool closeBorder) : oskit::View({0, 0, 300, 310}) {
    setBackgroundColor({1, 1, 1, 1});
    addSubview(TCFormKit::title("实名认证"));
    auto note = std::make_shared<oskit::Label>(oskit::Rect{20, 42, 260, 36});
    note->setText("根据国家规定，游戏用户需使用有效身份证件进行实名认证");
    note->setFont({12, false});
    // Zero means no limit on lines, so the note can wrap within its frame.
    note->setNumberOfLines(0);
    note->setTextColor({0.4, 0.4, 0.4, 1});
    addSubview(note);
    m_pName = TCFormKit::field("nameF", "请输入真实姓名", {20, 85, 260, 40});
    m_pCode = TCFormKit::field("codeF", "请输入身份证号", {20, 135, 260, 40});
    addSubview(m_pName);
    addSubview(m_pCode);
    // The close button ends at 15 + 127.5 = 142.5, which leaves a gap of 15 before the submit
    // button at 157.5.
    m_pClose = TCFormKit::button("doClose", "稍后认证", {15, 250, 127.5, 40}, false);
    if (closeBorder) {
        m_pClose->setBorderWidth(1);
        m_pClose->setBorderColor(UIColorXTExtention::colorWithHexString("#999999"));
        m_pClose->setCornerRadius(6);
    }
    addSubview(m_pClose);
    m_pCommit = TCFormKit::button("doCommit", "立即认证", {157.5, 250, kButtonsRight - 157.5, 40}, true);
    addSubview(m_pCommit);
}

// The form owns its buttons and they own these handlers, so a strong capture would be a cycle that
// keeps the form alive for good. Locking gives the handler its own reference while it runs, which
// matters because doClose takes the form off the screen.
void TCLoginRzView::connect(const std::shared_ptr<TCLoginRzView>& form) {
    std::weak_ptr<TCLoginRzView> weak = form;
    auto on = [weak](void (TCLoginRzView::*fn)()) {
        return [weak, fn](oskit::Button&) {
            if (std::shared_ptr<TCLoginRzView> self = weak.lock()) ((*self).*fn)();
        };
    };
    form->m_pClose->addTouchUpInsideAction(on(&TCLoginRzView::doClose));
    form->m_pCommit->addTouchUpInsideAction(on(&TCLoginRzView::doCommit));
    std::shared_ptr<oskit::TextFieldDelegate> delegate = form;
    form->m_pName->setFieldDelegate(delegate);
    form->m_pCode->setFieldDelegate(delegate);
}

// Builds the form in code; no xib is loaded. The two small text buttons are added here and not in
// the constructor, so a form created another way has only the close and submit buttons.
std::shared_ptr<TCLoginRzView> TCLoginRzView::ViewFromXib() {
    // Plain new, because std::make_shared cannot reach the protected constructor.
    std::shared_ptr<TCLoginRzView> form(new TCLoginRzView(true));
    form->setScreenName(form->className());
    connect(form);
    std::weak_ptr<TCLoginRzView> weak = form;
    auto on = [weak](void (TCLoginRzView::*fn)()) {
        return [weak, fn](oskit::Button&) {
            if (std::shared_ptr<TCLoginRzView> self = weak.lock()) ((*self).*fn)();
        };
    };
    auto detail = TCFormKit::button("showDetail", "防沉迷系统详情", {20, 185, 130, 24}, false);
    detail->addTouchUpInsideAction(on(&TCLoginRzView::showDetail));
    form->addSubview(detail);
    auto receive = TCFormKit::button("doReceive", "领取实名礼包", {150, 185, 130, 24}, false);
    receive->addTouchUpInsideAction(on(&TCLoginRzView::doReceive));
    form->addSubview(receive);
    return form;
}

// Moves the left edge and keeps the right one at 285: left 157.5 gives a width of 127.5 beside the
// close button, and left 15 gives 270 across the row once that button is hidden.
void TCLoginRzView::setRzBtnLeft(double left) {
    oskit::Rect frame = m_pCommit->frame();
    frame.x = left;
    frame.width = kButtonsRight - left;
    m_pCommit->setFrame(frame);
}

// Null data counts as not mandatory. Both layouts are set explicitly, so a later call can bring
// the close button back. The object is shared, not copied, so what doCommit writes into it is seen
// by its other holders.
void TCLoginRzView::setLoginData(const std::shared_ptr<LoginResult>& data) {
    m_pLoginData = data;
    const bool must = data && data->isMustRZ;
    m_pClose->setHidden(must);
    setRzBtnLeft(must ? 15 : 157.5);
}

bool TCLoginRzView::isOK() {
    // The name is tested first, so with both fields empty only the name is asked for. Only
    // emptiness is checked here, not the form of the ID number.
    const char* problem = m_pName->text16().empty() ? "请输入姓名" : m_pCode->text16().empty() ? "请输入身份证号" : nullptr;
    if (problem == nullptr) return true;
    QDLMessage::showMessage(std::string(problem), this);
    return false;
}

void TCLoginRzView::clearFields() {
    m_pName->setText("");
    m_pCode->setText("");
    // Ends editing as well, so that the keyboard does not outlast a form about to leave.
    TCFormKit::endEditing(*this);
}

void TCLoginRzView::doCommit() {
    if (!isOK()) return;
    // Weak, because the answer may come after the form has been closed; the callbacks then do
    // nothing.
    std::weak_ptr<TCLoginRzView> weak = std::static_pointer_cast<TCLoginRzView>(shared_from_this());
    TCLoginAPI::postRealNameToServerWithRealName(
        m_pName->text(), m_pCode->text(),
        [weak](const std::shared_ptr<rzResult>& result) {
            std::shared_ptr<TCLoginRzView> self = weak.lock();
            if (!self || !result) return;
            // The shared store takes the status as text, while the login data below takes the
            // value as it came.
            ShareVale::sharedInstance().setIsRz(JSONValue::text(result->rzStatus));
            if (self->m_pLoginData) {
                // Updated before the block runs, so that a block reading the login data finds the
                // new values.
                self->m_pLoginData->isMustRZ = result->isMustRZ;
                self->m_pLoginData->lmitTime = result->lmitTime;
                self->m_pLoginData->rzStatus = result->rzStatus;
            }
            // Here the block runs while the form is still on screen; in doClose it runs after the
            // form has left. The locked self keeps the form alive through the removal.
            if (self->m_fnRz) self->m_fnRz();
            self->clearFields();
            TCFormKit::removeForm(*self, self->m_bShowCover);
        },
        [weak](const nlohmann::json& message) {
            // The fields keep their text after a refusal, so the player can correct it and submit
            // again.
            if (std::shared_ptr<TCLoginRzView> self = weak.lock()) QDLMessage::showMessage(JSONValue::text(message), self.get());
        });
}

void TCLoginRzView::doClose() {
    clearFields();
    // Cover flag and block are copied first, because removing the form can release its last owner;
    // after that call only the local copies may be used.
    const bool cover = m_bShowCover;
    std::function<void()> rz = m_fnRz;
    TCFormKit::removeForm(*this, cover);
    if (!cover && rz) rz();
}

void TCLoginRzView::showDetail() {
    if (m_fnDetail) m_fnDetail();
}

void TCLoginRzView::doReceive() {
    // Opens nothing when the store holds no address.
    if (const ShareVale::Text box = ShareVale::sharedInstance().iosWapBoxUrl()) oskit::Application::shared().openURL(*box);
}

// Return in the name field moves on to the ID number; in the ID field it only ends the editing and
// sends nothing.
bool TCLoginRzView::textFieldShouldReturn(oskit::TextField& field) {
    field.resignFirstResponder();
    if (&field == m_pName.get()) m_pCode->becomeFirstResponder();
    return true;
}

void TCLoginRzView::touchesBegan(const oskit::TouchSet&, const oskit::TouchEvent&) { TCFormKit::endEditing(*this); }
