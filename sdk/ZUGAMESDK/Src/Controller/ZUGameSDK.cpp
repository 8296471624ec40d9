// The game SDK facade; see ZUGameSDK.h.
#include "sdk/ZUGAMESDK/Src/Controller/ZUGameSDK.h"

#include <functional>

#include "common/util/Log.h"
#include "common/util/WhileAlive.h"
#include "oskit/Device.h"
#include "oskit/Home.h"
#include "sdk/ZUGAMESDK/API/TCmsSDK.h"
#include "sdk/ZUGAMESDK/Src/Controller/ZUGameSDKRealNameView.h"
#include "sdk/ZUGAMESDK/Src/Controller/ZUGameSDKWebView.h"
#include "sdk/ZUGAMESDK/Tool/SDKSettings.h"
#include "sdk/ZUGAMESDK/Src/HTTP/PublisherForm.h"
#include "sdk/ZUGAMESDK/Src/Tools/CharacterTools.h"
#include "sdk/ZUGAMESDK/Src/Tools/Tools.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLMessage.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/Tool/SDKEvent.h"
#include "sdk/ZUGAMESDK/Tool/SDKLog.h"
#include "sdk/ZUGAMESDK/Tool/TCKeyChain.h"

namespace {

// Returned by reference so that install can replace the pointer in place. No lock guards it:
// install and the readers belong on one thread.
std::shared_ptr<ZUGameSDK>& installed() {
    static std::shared_ptr<ZUGameSDK> s_pSDK;
    return s_pSDK;
}

using Text = ZUGameSDK::Text;

// A value the game gave in a value class: absent when it gave none.
Text given(const std::string& value) { return value.empty() ? Text() : Text(value); }

// The base64 form of a value; an absent one stays absent.
Text base64(const Text& value) { return value ? Text(CharacterTools::encodeBase64(*value)) : Text(); }

// A dictionary of the keys whose values are present.
oskit::Value dictionary(const std::vector<std::pair<const char*, Text>>& pairs) {
    // An absent value leaves its key out altogether, so an order with an empty remark, which
    // given() turns into an absent one, yields no "remark" key.
    oskit::Value out = oskit::Value::object();
    for (const auto& [key, value] : pairs) {
        if (value) out[key] = *value;
    }
    return out;
}

// The reply as a delegate dictionary: an object as it came, anything else as a refusal
// without a message.
oskit::Value replyDictionary(const nlohmann::json& reply) {
    // A reply that is an array, a text or null becomes code "0" with an empty message, so a
    // delegate can read both keys without checking the type.
    if (reply.is_object()) return reply;
    return {{"code", "0"}, {"msg", ""}};
}

// What the game hears when the publisher's server was not reached.
const char* const kServerError = "服务器错误";

// Code 1 is success for the init, login, logout, role and order requests. The real-name check
// differs: its success is 0, so it does not use this.
bool codeIsOne(const nlohmann::json& reply) { return JSONValue::isCode(JSONValue::at(reply, "code"), 1); }

Text message(const nlohmann::json& reply) {
    return JSONValue::text(JSONValue::at(reply, "msg"));
}

}  // namespace

// ---- The install point.

ZUGameSDK* ZUGameSDK::shareInstance() { return installed().get(); }

// Replaces the facade, or clears it when given null. A raw pointer got from shareInstance is good
// only until then, and replies still on their way to a facade that dies here are dropped by their
// weak guards.
void ZUGameSDK::install(std::shared_ptr<ZUGameSDK> sdk) { installed() = std::move(sdk); }

ZUGameSDK* ZUGameSDK::available(const char* operation) {
    ZUGameSDK* sdk = shareInstance();
    // The warning names the skipped operation; the caller still has to test the returned pointer
    // for null.
    if (sdk == nullptr) LOGW("ZUGameSDK is not available: %s is skipped", operation);
    return sdk;
}

std::string ZUGameSDK::keyNames(const oskit::Value& result) {
    std::string out;
    // Names the keys without their values, so that tokens and user ids stay out of the log line.
    // {"code": "1", "token": "x"} gives "{code, token}", null gives "{}" and an array gives
    // "(array)".
    if (!result.is_object()) {
        if (result.is_null()) return "{}";
        out.append("(").append(result.type_name()).append(")");
        return out;
    }
    out = "{";
    for (const auto& item : result.items()) {
        // The opening brace alone has length 1, so the comma is left out before the first key.
        if (out.size() > 1) out += ", ";
        out += item.key();
    }
    out += "}";
    return out;
}

// ---- Messages.

void ZUGameSDK::send(ZUGameSDKDelegate* delegate, Send operation, const char* selector, const oskit::Value& result) {
    // One road for the messages to a delegate: the log gets the key names, the event record the
    // whole result as a one-element argument list, and then the delegate is called. Without a
    // delegate the first two still happen.
    SDKLOG("ZUGameSDK %s %s", selector, keyNames(result).c_str());
    SDKEvent::record("ZUGameSDK", selector, nlohmann::json::array({result}));
    if (delegate != nullptr) (delegate->*operation)(result);
}

void ZUGameSDK::toast(const Text& text) {
    // With no application window the text is dropped.
    if (std::shared_ptr<oskit::Window> window = Tools::applicationWindow()) QDLMessage::showMessage(text, window.get());
}

// ---- Init.

void ZUGameSDK::initWithConfig(const ZUGameSDKInitConfigure& config, ZUGameSDKDelegate* delegate) {
    // Replies read m_pDelegate when they arrive, not when the request is sent, so a later call
    // that names another delegate also redirects an answer still under way.
    m_pDelegate = delegate;
    m_kThirdType = kThirdType;
    m_kGameId = config.appId;
    m_kGameName = config.appId;
    const PublisherForm::Pairs form{{"thirdType", m_kThirdType}, {"gameId", m_kGameId}};
    std::weak_ptr<ZUGameSDK> weak = weak_from_this();
    PublisherForm::post(
        "/api/packageConfig/getConfigInfo", form, PublisherForm::Handling::Raw,
        omsa::whileAlive(
            weak,
            [self = this, weak](const nlohmann::json& reply) {
                if (codeIsOne(reply)) {
                    // The platform is started before the game hears of the success, so that the
                    // game may log in straight from onInitSuccess.
                    TCmsSDK::didFinishLaunching();
                    self->send(self->m_pDelegate, &ZUGameSDKDelegate::onInitSuccess, "onInitSuccess:", {{"code", "1"}});
                    // Starts the splash sequence: delayDo shows the image after one delay and
                    // takes it off after a second one.
                    oskit::View::afterDelay(kSplashSeconds,
                                            omsa::whileAlive(weak, [later = self] { later->delayDo(); }));
                    return;
                }
                self->toast(message(reply));
                self->send(self->m_pDelegate, &ZUGameSDKDelegate::onInitFailure,
                           "onInitFailure:", replyDictionary(reply));
            }),
        omsa::whileAlive(weak, [self = this](const std::string& error) {
            SDKLOG("ZUGameSDK getConfigInfo failed: %s", error.c_str());
            // An unreached server is reported with a fixed message and without a toast, unlike a
            // refusal above, which shows the server's own.
            self->send(self->m_pDelegate, &ZUGameSDKDelegate::onInitFailure,
                       "onInitFailure:", {{"code", "0"}, {"msg", kServerError}});
        }));
}

void ZUGameSDK::delayDo() {
    // Works as a toggle. The first run finds no view, shows the image and schedules itself again;
    // the second finds the view, removes it and schedules nothing, which ends the sequence.
    if (m_pSplashView) {
        m_pSplashView->removeFromSuperview();
        m_pSplashView.reset();
        return;
    }
    std::shared_ptr<const oskit::Image> image =
        oskit::Image::withContentsOfFile(oskit::Bundle::main().resourcePath() + "/" + kSplashImage);
    std::shared_ptr<oskit::Window> window = Tools::applicationWindow();
    // Without the image or a window nothing is shown and no second run is scheduled.
    if (!image || !window) return;
    m_pSplashView = std::make_shared<oskit::ImageView>(image);
    m_pSplashView->setFrame(window->bounds());
    window->addSubview(m_pSplashView);
    std::weak_ptr<ZUGameSDK> weak = weak_from_this();
    oskit::View::afterDelay(kSplashSeconds, omsa::whileAlive(weak, [self = this] { self->delayDo(); }));
}

// ---- Login.

void ZUGameSDK::logonWithController(oskit::View* controllerView, bool, ZUGameSDKDelegate* delegate) {
    m_bSwitchAccount = false;
    m_pDelegate = delegate;
    // Held weakly, so the facade does not keep the game's view alive. A null view clears an
    // earlier one, and the real-name form then falls back to the application window.
    m_pViewController = controllerView != nullptr ? controllerView->weak_from_this() : std::weak_ptr<oskit::View>();
    std::weak_ptr<ZUGameSDK> weak = weak_from_this();
    // First of up to four steps: the platform's login, the publisher's userInfoV2, its real-name
    // check and, when that does not pass, the real-name form. The game hears of success after the
    // last step needed.
    TCmsSDK::loadLoginViewResultSuccess(
        omsa::whileAlive(weak,
                         [self = this](const std::string& loginTime, const std::string& userName,
                                       const std::string& sign, const std::string& rzStatus) {
                             self->platformLoginSucceeded(loginTime, userName, sign, rzStatus);
                         }),
        omsa::whileAlive(weak, [self = this](int64_t code, const std::string& messageText) {
            self->platformLoginFailed(code, messageText);
        }));
}

void ZUGameSDK::platformLoginSucceeded(const std::string& loginTime, const std::string& userName,
                                       const std::string& sign, const std::string& rzStatus) {
    SDKLOG("ZUGameSDK platform login: sign (%zu bytes), rzStatus %s", sign.size(), rzStatus.c_str());
    // The platform's login time goes out as "token" in the login form. The publisher's own token
    // comes back in m_kLogonModel, and that is the one sent by the logout, the order and the
    // activity page.
    m_kToken = loginTime;
    // The platform's user name serves as both user id and user name from here on.
    m_kUserId = userName;
    m_kUserName = userName;
    zumaraLogonWithLogonParameter(zumaraLogonParameterConfig());
}

void ZUGameSDK::platformLoginFailed(int64_t code, const std::string& messageText) {
    // This code is not reported as a failed login. It starts the publisher's logout, whose result
    // reaches the delegate through the onLogoutLogin methods.
    if (code == -9) {
        zumaraLogoutWithLogoutParamDict(zumaraLogoutParameterConfig());
        return;
    }
    send(m_pDelegate, &ZUGameSDKDelegate::onLoginFailure, "onLoginFailure:",
         {{"code", std::to_string(code)}, {"msg", messageText}});
}

ZUGameSDK::Pairs ZUGameSDK::zumaraLogonParameterConfig() const {
    // These values go out as plain text, unlike the logout and order forms, which are base64
    // encoded. "pi" and "channelToken" are present but empty, which is not the same as an absent
    // value.
    return {{"thirdType", m_kThirdType},   {"zuGameId", m_kGameId}, {"gameId", m_kThirdGameId},
            {"gameName", m_kGameName},     {"userId", m_kUserId},   {"userName", m_kUserName},
            {"token", m_kToken},           {"proveStatus", m_kProveStatus}, {"userCardId", m_kUserCardId},
            {"pi", std::string()},         {"channelToken", std::string()}};
}

void ZUGameSDK::zumaraLogonWithLogonParameter(const Pairs& form) {
    std::weak_ptr<ZUGameSDK> weak = weak_from_this();
    PublisherForm::post(
        "/api/mix/userInfoV2", form, PublisherForm::Handling::JSON,
        omsa::whileAlive(weak,
                         [self = this, form](const nlohmann::json& reply) {
                             // The model is replaced by every reply, a refusal included, so the
                             // token of an earlier login does not outlive a refused one.
                             self->m_kLogonModel = ZUGameSDKLogonModel::fromJSON(reply);
                             // The key chain follows the model: a reply without a token deletes
                             // the stored one. The key belongs to the real-name view, so this must
                             // be done before checkWithVerifiedParam can open that form.
                             if (self->m_kLogonModel.token) {
                                 TCKeyChain::save(ZUGameSDKRealNameView::kTokenKey, *self->m_kLogonModel.token);
                             } else {
                                 TCKeyChain::deleteKeyData(ZUGameSDKRealNameView::kTokenKey);
                             }
                             if (codeIsOne(reply)) {
                                 // A login with no token to show for it is no login.
                                 if (self->m_kLogonModel.token.value_or(std::string()).empty()) {
                                     SDKLOG("ZUGameSDK userInfoV2: code 1 without a token: the login fails");
                                     self->toast(Text("登录失败"));
                                     self->sendLoginFailure(oskit::Value{{"code", "0"}, {"msg", "登录失败"}});
                                     return;
                                 }
                                 // Code 1 is not yet a login for the game. The same form goes to
                                 // the real-name check, and success is sent from there or from the
                                 // real-name form.
                                 self->checkWithVerifiedParam(form);
                                 return;
                             }
                             self->toast(JSONValue::messageOr(JSONValue::at(reply, "msg"), "登录失败"));
                             self->sendLoginFailure(replyDictionary(reply));
                         }),
        omsa::whileAlive(weak, [self = this](const std::string& error) {
            SDKLOG("ZUGameSDK userInfoV2 failed: %s", error.c_str());
            // No reply came, so the model and the key chain keep what they had.
            self->loginUnreached();
        }));
}

void ZUGameSDK::checkWithVerifiedParam(const Pairs& form) {
    std::weak_ptr<ZUGameSDK> weak = weak_from_this();
    PublisherForm::post("/api/mix/zuSecondRealName", form, PublisherForm::Handling::JSON,
                        omsa::whileAlive(weak,
                                         [self = this](const nlohmann::json& reply) {
                                             // Verified only on the code 0 itself, the number or its text.
                                             if (JSONValue::isCode(JSONValue::at(reply, "code"), 0)) {
                                                 self->sendLoginSuccess();
                                                 return;
                                             }
                                             // The toast gives the server's reason, then the form
                                             // asks for the details. The login result waits for
                                             // the form's answer.
                                             self->toast(message(reply));
                                             self->openRealNameForm();
                                         }),
                        [weak](const std::string& error) {
                            SDKLOG("ZUGameSDK zuSecondRealName failed: %s", error.c_str());
                            // Locks the weak pointer by hand instead of using whileAlive, so that
                            // the line above is logged even when the facade is gone.
                            if (std::shared_ptr<ZUGameSDK> self = weak.lock()) self->loginUnreached();
                        });
}

void ZUGameSDK::openRealNameForm() {
    // Prefers the view given at login if it still exists, and otherwise uses the application
    // window. Locking keeps the view alive until the form lies on it.
    std::shared_ptr<oskit::View> over = m_pViewController.lock();
    if (!over) over = Tools::applicationWindow();
    if (!over) {
        SDKLOG("ZUGameSDK: no view to show the real-name form on");
        return;
    }
    std::shared_ptr<ZUGameSDKRealNameView> form = ZUGameSDKRealNameView::create();
    std::weak_ptr<ZUGameSDK> weak = weak_from_this();
    // Both callbacks are set before the form is shown. The form's success reply is not read: the
    // result is built from the model that the login reply filled.
    form->setSuccess(omsa::whileAlive(weak, [self = this](const nlohmann::json&) { self->sendLoginSuccess(); }));
    form->setFailure(omsa::whileAlive(weak, [self = this](const nlohmann::json& failure) {
        self->toast(message(failure));
        self->sendLoginFailure(replyDictionary(failure));
    }));
    form->initWithView(*over);
}

void ZUGameSDK::sendLoginSuccess() {
    // Every key is there: an absent value is the empty text.
    const auto text = [](const Text& value) { return value.value_or(std::string()); };
    // Two ids go out: "userId" is the publisher's, from the reply's data, and "channelUserId" is
    // the platform's. The dictionary is built by hand because dictionary() would leave out the
    // absent keys.
    m_kLogonSuccesscallBack = {{"code", "1"},
                               {"msg", "success"},
                               {"userId", text(m_kLogonModel.data)},
                               {"username", text(m_kUserName)},
                               {"token", text(m_kLogonModel.token)},
                               {"age", text(m_kLogonModel.realNameInfo.age)},
                               {"channelUserId", text(m_kUserId)},
                               {"isAuthenticated", "YES"}};
    if (m_bSwitchAccount) {
        send(m_pDelegate, &ZUGameSDKDelegate::onSwitchAccountSuccess, "onSwitchAccountSuccess:",
             m_kLogonSuccesscallBack);
    } else {
        send(m_pDelegate, &ZUGameSDKDelegate::onLoginSuccess, "onLoginSuccess:", m_kLogonSuccesscallBack);
    }
}

void ZUGameSDK::loginUnreached() {
    // Serves both publisher requests of a login, so the player's toast and the game's message
    // carry the same text.
    const Text text = std::string(kServerError);
    toast(text);
    sendLoginFailure({{"code", "0"}, {"msg", *text}});
}

void ZUGameSDK::sendLoginFailure(const oskit::Value& reply) {
    if (m_bSwitchAccount) {
        send(m_pDelegate, &ZUGameSDKDelegate::onSwitchAccountFailure, "onSwitchAccountFailure:", reply);
    } else {
        send(m_pDelegate, &ZUGameSDKDelegate::onLoginFailure, "onLoginFailure:", reply);
    }
}

// ---- Logout and the account switch.

void ZUGameSDK::logoutWithController(oskit::View*, ZUGameSDKDelegate* delegate) {
    m_bSwitchAccount = false;
    // Set before the platform is called, so that whatever its logout sets off is reported to this
    // delegate. This method asks the platform alone; the publisher's logout starts in
    // platformLoginFailed or in the account switch.
    m_pDelegate = delegate;
    TCmsSDK::LoginOut();
}

void ZUGameSDK::switchAccountWithController(oskit::View* controllerView, ZUGameSDKDelegate* delegate) {
    m_bSwitchAccount = true;
    // The game's delegate is parked here while the facade acts as its own. The logout result then
    // comes back to onLogoutLoginSuccess, which starts the new login with the parked delegate, or
    // to onLogoutLoginFailure, which hands it back.
    m_pSwitchAccountDelegate = delegate;
    m_pDelegate = this;
    // Unlike a login, a switch without a view keeps the earlier one.
    if (controllerView != nullptr) m_pViewController = controllerView->weak_from_this();
    TCmsSDK::LoginOut();
    // The platform reports no -9 for its own logout: the publisher's follows here.
    zumaraLogoutWithLogoutParamDict(zumaraLogoutParameterConfig());
}

ZUGameSDK::Pairs ZUGameSDK::zumaraLogoutParameterConfig() const {
    // Each value present is base64 encoded, so "5" travels as "NQ==", while an absent one stays
    // absent. "userId" is the platform's id and "zuuuid" the publisher's.
    return {{"token", base64(m_kLogonModel.token)},
            {"thirdType", base64(m_kThirdType)},
            {"zuGameId", base64(m_kGameId)},
            {"from", base64(std::string("5"))},
            {"gameId", base64(m_kThirdGameId)},
            {"userId", base64(m_kUserId)},
            {"zuuuid", base64(m_kLogonModel.data)},
            {"imei", base64(CharacterTools::identifierStr())}};
}

void ZUGameSDK::zumaraLogoutWithLogoutParamDict(const Pairs& form) {
    // With no token there is no publisher login to end, so success is reported without a request.
    // A second logout after an accepted one takes this path.
    if (!m_kLogonModel.token) {
        send(m_pDelegate, &ZUGameSDKDelegate::onLogoutLoginSuccess, "onLogoutLoginSuccess:",
             {{"code", "1"}, {"msg", "退出成功"}});
        return;
    }
    std::weak_ptr<ZUGameSDK> weak = weak_from_this();
    PublisherForm::post("/api/member/loginOut", form, PublisherForm::Handling::JSON,
                        omsa::whileAlive(weak,
                                         [self = this](const nlohmann::json& reply) {
                                             if (codeIsOne(reply)) {
                                                 // The fields are cleared before the delegate is
                                                 // told, because it may log in again from inside the
                                                 // callback, as the account switch does. The
                                                 // real-name details in the model are not touched.
                                                 ZUGameSDKLogonModel& model = self->m_kLogonModel;
                                                 model.token.reset();
                                                 model.code.reset();
                                                 model.data.reset();
                                                 model.msg.reset();
                                                 model.thirdData.reset();
                                                 self->send(self->m_pDelegate, &ZUGameSDKDelegate::onLogoutLoginSuccess,
                                                            "onLogoutLoginSuccess:", replyDictionary(reply));
                                                 return;
                                             }
                                             // A refused logout leaves the model as it was, token
                                             // included, so it can be tried again.
                                             self->toast(message(reply));
                                             self->send(self->m_pDelegate, &ZUGameSDKDelegate::onLogoutLoginFailure,
                                                        "onLogoutLoginFailure:", replyDictionary(reply));
                                         }),
                        [](const std::string& error) { SDKLOG("ZUGameSDK loginOut failed: %s", error.c_str()); });
}

void ZUGameSDK::onLogoutLoginSuccess(const oskit::Value&) {
    // Acts during an account switch and is otherwise a no-op.
    if (!m_bSwitchAccount) return;
    ZUGameSDKDelegate* game = m_pSwitchAccountDelegate;
    // The parked delegate is taken out before the login starts, which puts it back as m_pDelegate.
    // From then on results go to the game directly instead of through the facade.
    m_pSwitchAccountDelegate = nullptr;
    // The local shared pointer keeps the view alive during the call. A view that is gone becomes
    // null, which logonWithController accepts.
    std::shared_ptr<oskit::View> view = m_pViewController.lock();
    logonWithController(view.get(), false, game);
}

// A refused publisher logout ends the switch: the game's delegate comes back and hears it.
void ZUGameSDK::onLogoutLoginFailure(const oskit::Value& result) {
    if (!m_bSwitchAccount) return;
    ZUGameSDKDelegate* game = m_pSwitchAccountDelegate;
    // All switch state is put back before the game is called, so that it can start a new login or
    // switch from inside its callback. The call is direct because send has already logged and
    // recorded this result.
    m_bSwitchAccount = false;
    m_pSwitchAccountDelegate = nullptr;
    m_pDelegate = game;
    if (game != nullptr) game->onLogoutLoginFailure(result);
}

// A platform failure while the facade is its own delegate goes to the game's delegate.
void ZUGameSDK::onLoginFailure(const oskit::Value& result) {
    if (m_pSwitchAccountDelegate != nullptr) m_pSwitchAccountDelegate->onLoginFailure(result);
}

// ---- The role.

void ZUGameSDK::updateWithRoleInfo(const ZUGameSDKGameRoleInfo& role) {
    // The platform and the publisher are told independently: the publisher's request does not wait
    // for the platform's answer, which is merely logged. Empty fields go out as absent ones.
    TCmsSDK::SetUserInfoDataWithRoleId(given(role.gameRoleID), given(role.gameRoleName), given(role.gameUserLevel),
                                       given(role.serverId), given(role.serverName), std::string(),
                                       [](int64_t result) {
                                           if (result == 1) SDKLOG("ZUGameSDK: the platform took the role");
                                       });
    zumaraRoleWithRoleParam(role);
}

void ZUGameSDK::zumaraRoleWithRoleParam(const ZUGameSDKGameRoleInfo& role) {
    // Both ids are sent, the publisher's as "zuUserId" and the platform's as "thirdMemId";
    // "experience" carries the role's fight power.
    const PublisherForm::Pairs form{{"thirdType", m_kThirdType},
                                    {"zuGameId", m_kGameId},
                                    {"zuGameName", m_kGameName},
                                    {"roleId", given(role.gameRoleID)},
                                    {"roleName", given(role.gameRoleName)},
                                    {"serverId", given(role.serverId)},
                                    {"serverName", given(role.serverName)},
                                    {"experience", given(role.fightPower)},
                                    {"attach", given(role.attach)},
                                    {"zuUserId", m_kLogonModel.data},
                                    {"thirdMemId", m_kUserId},
                                    {"level", given(role.gameUserLevel)}};
    std::weak_ptr<ZUGameSDK> weak = weak_from_this();
    PublisherForm::post("/api/mix/memRoleInfo", form, PublisherForm::Handling::Raw,
                        omsa::whileAlive(weak,
                                         [self = this](const nlohmann::json& reply) {
                                             if (codeIsOne(reply)) {
                                                 SDKLOG("ZUGameSDK memRoleInfo: accepted");
                                             } else {
                                                 // A refusal is shown to the player, but no delegate
                                                 // method is called for a role update.
                                                 self->toast(message(reply));
                                             }
                                         }),
                        [](const std::string& error) { SDKLOG("ZUGameSDK memRoleInfo failed: %s", error.c_str()); });
}

// ---- Pay.

void ZUGameSDK::payWithOrderInfo(const ZUGameSDKPayOrderInfo& order, const ZUGameSDKGameRoleInfo& role,
                                 ZUGameSDKDelegate* delegate) {
    // Stored before the order is requested: the order's result and later the payment's both go to
    // this delegate.
    m_pDelegate = delegate;
    channelPaymentWithOrderInfo(order, role);
}

void ZUGameSDK::channelPaymentWithOrderInfo(const ZUGameSDKPayOrderInfo& order, const ZUGameSDKGameRoleInfo& role) {
    // Order "A12" of game "77" becomes "A12_77". openCashier builds the same text for the
    // platform, so the two must be changed together.
    const Text cpOrderNo = order.cpOrderID + "_" + m_kGameId.value_or(std::string());
    const PublisherForm::Pairs form{{"thirdType", base64(m_kThirdType)},
                                    {"zuGameId", base64(m_kGameId)},
                                    {"token", base64(m_kLogonModel.token)},
                                    {"tradeMoney", base64(given(order.amount))},
                                    {"thirdOrderNo", base64(std::string())},
                                    {"productName", base64(given(order.productName))},
                                    {"productDesc", base64(given(order.productDesc))},
                                    {"memId", base64(m_kUserId)},
                                    {"gameServerInfo", base64(given(role.serverName))},
                                    {"roleName", base64(given(role.gameRoleName))},
                                    {"remarkInfo", base64(given(order.remarkInfo))},
                                    {"cpOrderNo", base64(cpOrderNo)},
                                    {"gameServerId", base64(given(role.serverId))},
                                    {"roleId", base64(given(role.gameRoleID))}};
    std::weak_ptr<ZUGameSDK> weak = weak_from_this();
    PublisherForm::post(
        "/api/mix/orderInfoV2", form, PublisherForm::Handling::JSON,
        omsa::whileAlive(weak,
                         [self = this, order, role](const nlohmann::json& reply) {
                             // A refused order stops here, and the cashier is not opened.
                             if (!codeIsOne(reply)) {
                                 self->toast(JSONValue::messageOr(JSONValue::at(reply, "msg"), "下单失败"));
                                 self->send(self->m_pDelegate, &ZUGameSDKDelegate::onCreatedOrderFailure,
                                            "onCreatedOrderFailure:", replyDictionary(reply));
                                 return;
                             }
                             // The id may come as a number or a text. Null, a boolean, an array,
                             // an object or an empty text counts as no id, even with code 1.
                             const nlohmann::json data = JSONValue::at(reply, "data");
                             // An order the server names no id for is no order: nothing can be paid for it.
                             if (!(data.is_string() || data.is_number()) || JSONValue::describe(data).empty()) {
                                 SDKLOG("ZUGameSDK orderInfoV2: code 1 without an order id: the order fails");
                                 self->toast(Text("下单失败"));
                                 self->send(self->m_pDelegate, &ZUGameSDKDelegate::onCreatedOrderFailure,
                                            "onCreatedOrderFailure:", oskit::Value{{"code", "0"}, {"msg", "下单失败"}});
                                 return;
                             }
                             // Kept in the facade because the platform's payment callbacks bring
                             // none of these to the game. There is room for one order: the next
                             // accepted one overwrites them.
                             self->m_kOrderId = JSONValue::text(data);
                             self->m_kGameRole = given(role.gameRoleID);
                             self->m_kGameArea = given(role.gameAreaId);
                             self->m_kProductName = given(order.productName);
                             self->m_kProductDesc = given(order.productDesc);
                             self->m_kRemark = given(order.remarkInfo);
                             // The game gets back its own order id, without the game id suffix
                             // that the server and the platform receive.
                             self->m_kCpOrderId = given(order.cpOrderID);
                             self->m_kCreatSuccesscallBack = dictionary({{"code", "1"},
                                                                         {"msg", "success"},
                                                                         {"orderId", self->m_kOrderId},
                                                                         {"gameRole", self->m_kGameRole},
                                                                         {"gameArea", self->m_kGameArea},
                                                                         {"productName", self->m_kProductName},
                                                                         {"productDesc", self->m_kProductDesc},
                                                                         {"remark", self->m_kRemark},
                                                                         {"cpOrderId", self->m_kCpOrderId}});
                             // The game hears the order id before the cashier opens, so that it
                             // can note the order before any payment result arrives.
                             self->send(self->m_pDelegate, &ZUGameSDKDelegate::onCreatedOrderSuccess,
                                        "onCreatedOrderSuccess:", self->m_kCreatSuccesscallBack);
                             self->openCashier(order, role);
                         }),
        [](const std::string& error) { SDKLOG("ZUGameSDK orderInfoV2 failed: %s", error.c_str()); });
}

void ZUGameSDK::openCashier(const ZUGameSDKPayOrderInfo& order, const ZUGameSDKGameRoleInfo& role) {
    SDKLOG("ZUGameSDK pay: role %s", role.describe().c_str());
    SDKLOG("ZUGameSDK pay: order %s", order.describe().c_str());
    // The one order reference handed to the platform. It has to equal the "cpOrderNo" sent to the
    // publisher, or the payment could not be matched to its order.
    const std::string attach = order.cpOrderID + "_" + m_kGameId.value_or(std::string());
    std::weak_ptr<ZUGameSDK> weak = weak_from_this();
    TCmsSDK::loadToPayVCWithroleid(
        given(role.gameRoleID), given(order.amount), given(role.serverId), given(order.productName),
        given(order.productDesc), attach,
        omsa::whileAlive(weak, [self = this](const std::string&,
                                             const std::string&) { self->channelPaymentSucccessWithCallbackParam(); }),
        omsa::whileAlive(weak, [self = this](const std::string&, int64_t, const std::string&) {
            self->channelPaymentFailureWithCallbackParam();
        }));
}

void ZUGameSDK::channelPaymentSucccessWithCallbackParam() {
    // The same keys as in onCreatedOrderSuccess, read from the fields stored with the order, with
    // absent ones left out again.
    m_kPaymentCallBack = dictionary({{"code", "1"},
                                     {"msg", "success"},
                                     {"orderId", m_kOrderId},
                                     {"gameRole", m_kGameRole},
                                     {"gameArea", m_kGameArea},
                                     {"productName", m_kProductName},
                                     {"productDesc", m_kProductDesc},
                                     {"remark", m_kRemark},
                                     {"cpOrderId", m_kCpOrderId}});
    send(m_pDelegate, &ZUGameSDKDelegate::onPaySuccessCallback, "onPaySuccessCallback:", m_kPaymentCallBack);
}

void ZUGameSDK::channelPaymentFailureWithCallbackParam() {
    // A failed payment carries no order fields and not the platform's reason, so the game has to
    // know from onCreatedOrderSuccess which order was open.
    m_kPaymentCallBack = {{"code", "0"}, {"msg", "failure"}};
    send(m_pDelegate, &ZUGameSDKDelegate::onPayFaildCallback, "onPayFaildCallback:", m_kPaymentCallBack);
}

// ---- The activity page.

void ZUGameSDK::openActPageWithController(oskit::View* controllerView, const std::string& entryId,
                                          const std::string& entryType, const std::string& showScreen,
                                          ZUGameSDKDelegate* delegate) {
    const std::string page = PublisherForm::url("/view/activityPage/global.html?");
    std::string why;
    // Checked before the token is appended, so a page that is not allowed gets neither a view nor
    // the token.
    if (!SDKSettings::isAllowedServer(page, why)) {
        SDKLOG("ZUGameSDK activity page: %s", why.c_str());
        return;
    }
    // The page lies on the given view, or on the window when there is none. The window is looked
    // up in both cases because it also gives the size.
    std::shared_ptr<oskit::View> over = controllerView != nullptr ? controllerView->shared_from_this() : nullptr;
    std::shared_ptr<oskit::Window> window = Tools::applicationWindow();
    if (!over) over = window;
    if (!over) {
        SDKLOG("ZUGameSDK: no view to show the activity page on");
        return;
    }
    // The facade holds the last page it opened; opening another one replaces its reference.
    m_pZuGameSDKWebView = std::make_shared<ZUGameSDKWebView>();
    // Delegate and user id are set before initWithUrl, so they are in place when the page starts.
    // The delegate goes to this page alone, and m_pDelegate stays as it is.
    m_pZuGameSDKWebView->setDelegate(delegate);
    m_pZuGameSDKWebView->setUserId(m_kUserId);
    // entryId, entryType and showScreen go into the query as given, so the caller passes them
    // ready for a URL. Before a login the token is empty.
    m_pZuGameSDKWebView->initWithUrl(page + "from=ios&token=" + m_kLogonModel.token.value_or(std::string()) +
                                     "&entryId=" + entryId + "&entryType=" + entryType + "&showScreen=" + showScreen);
    // Sized to the window even when the page lies on a smaller view.
    if (window) m_pZuGameSDKWebView->setFrame(window->bounds());
    over->addSubview(m_pZuGameSDKWebView);
}

// ---- The rest.

void ZUGameSDK::openWithQ4MallRoleInfo(const ZUGameSDKQ4MallRoleInfo&, ZUGameSDKDelegate*) {}

bool ZUGameSDK::didFinishLaunchingWithOptions(const oskit::Value&) {
    SDKLOG("ZUGameSDK application didFinishLaunchingWithOptions");
    // Nothing is started at launch: the platform's start waits for the accepted config reply in
    // initWithConfig.
    return true;
}

bool ZUGameSDK::openURL(const std::string& url) {
    TCmsSDK::handleOpenURL(url);
    // The three URL entry points each pass their arguments to the platform and report the URL as
    // handled, whatever the platform makes of it.
    return true;
}

bool ZUGameSDK::openURL(const std::string& url, const std::string& sourceApplication, const oskit::Value& annotation) {
    TCmsSDK::openURL(url, sourceApplication, annotation);
    return true;
}

bool ZUGameSDK::openURLWithOptions(const std::string& url, const oskit::Value& options) {
    TCmsSDK::openURLWithOptions(url, options);
    return true;
}

int ZUGameSDK::supportedInterfaceOrientationsForWindow() {
    // The platform decides the orientations; the cast gives its value as a plain int.
    return static_cast<int>(TCmsSDK::supportedInterfaceOrientationsForWindow());
}
