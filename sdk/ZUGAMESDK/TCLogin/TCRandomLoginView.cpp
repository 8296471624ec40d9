// The one-click registration page; see TCRandomLoginView.h.
#include "common/util/WhileAlive.h"
#include "sdk/ZUGAMESDK/TCLogin/TCRandomLoginView.h"

#include "sdk/ZUGAMESDK/API/TCHttpURL.h"
#include "sdk/ZUGAMESDK/NetWorkManager/NetWorkManager.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/Tool/ShareVale.h"

// Fills the shared login page for registration, with a button that reveals the password, and asks
// the server for a name at once. The page is returned before it depends on any answer: the name
// field is filled later, if a usable reply comes while the page still exists.
std::shared_ptr<TCRandomLoginView> TCRandomLoginView::ViewFromXib() {
    std::shared_ptr<TCRandomLoginView> page(new TCRandomLoginView());
    page->build("nameF", "请输入账号", "pwdF", "请输入密码", 220, "注册并登录");
    auto eye = std::make_shared<oskit::Button>(oskit::Rect{245, 70, 30, 30});
    eye->setAccessibilityIdentifier("showOrHidePwd");
    eye->setTitle("显示", oskit::ControlState::Normal);
    eye->setTitle("隐藏", oskit::ControlState::Selected);
    eye->setTitleFont({12, false}, oskit::ControlState::Normal);
    eye->setTitleColor({0.4, 0.4, 0.4, 1}, oskit::ControlState::Normal);
    page->addSubview(eye);
    page->connect();
    eye->addTouchUpInsideAction(page->action(&TCRandomLoginView::showOrHidePwd));
    // The request takes a weak pointer to the page, so it must start after the shared pointer owns
    // it; in the constructor that pointer would be empty.
    page->requestName();
    return page;
}

void TCRandomLoginView::requestName() {
    nlohmann::json parameters = nlohmann::json::object();
    // With no stored app id the key is left out rather than sent empty.
    if (const ShareVale::Text app = ShareVale::sharedInstance().appID()) parameters["z"] = *app;
    std::weak_ptr<oskit::View> weak = weak_from_this();
    NetWorkManager::sharedInstance().PostCouponURL(
        RandomNameURL, parameters,
        omsa::whileAlive(weak,
                         [self = this](const nlohmann::json& reply) {
                             if (JSONValue::intValue(JSONValue::at(reply, "z")) != 1) return;
                             if (const std::optional<std::string> name = JSONValue::text(JSONValue::at(reply, "b"))) {
                                 static_cast<TCRandomLoginView*>(self)->m_pFirst->setText(*name);
                             }
                         }),
        [](const std::string&) {});
}

bool TCRandomLoginView::isOK() {
    // The first failing check decides the message: with the box ticked, a 5-long name is reported
    // before a 5-long password.
    if (!m_pProtocol->isSelected()) return refuse("请确认用户协议");
    if (length(*m_pFirst) < 6) return refuse("用户名不少于6位");
    if (length(*m_pSecond) < 6) return refuse("密码不能少于6位");
    return true;
}

void TCRandomLoginView::showOrHidePwd(oskit::Button& sender) {
    // Flips the button first, then derives the field from it: the first press selects it, so
    // secure entry becomes false and the title changes to the selected one.
    sender.setSelected(!sender.isSelected());
    m_pSecond->setSecureTextEntry(!sender.isSelected());
}
