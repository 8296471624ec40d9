/*
 * Builds the GL view, the runtime host and the touch dispatcher in viewDidLoad, in that order, and
 * takes them down in the reverse order in tearDown. Drawing and touches come in through handlers
 * set there and pass on to the host. Requests to the SDK go out with this controller as the
 * delegate, and the answers come back later through the on... methods; a login, an account switch
 * and a logout are then told to the game as script text through runJS. Before viewDidLoad and
 * after tearDown there is no host, and whatever would be forwarded to it is dropped.
 */
#include "tarkoBT/ViewController.h"

#include <nlohmann/json.hpp>

#include "common/util/Log.h"
#include "oskit/Application.h"
#include "oskit/EventLog.h"
#include "oskit/JsonText.h"
#include "platform/brennConfig.h"
#include "sdk/ZUGAMESDK/Src/Controller/ZUGameSDK.h"
#include "sdk/ZUGAMESDK/Src/Controller/ZUGameSDKGameRoleInfo.h"
#include "sdk/ZUGAMESDK/Src/Controller/ZUGameSDKPayOrderInfo.h"
#include "tarkoBT/PlatformInterface/MarketAppStore.h"

// The first view controller made: the one the script bridge's requests go to.
ViewController* g_pIOSMainViewController = nullptr;

ViewController::ViewController() {
    // A later controller does not displace the first one. Once the first is destroyed the pointer
    // is null again, and the next one constructed takes its place.
    if (g_pIOSMainViewController == nullptr) g_pIOSMainViewController = this;
}

ViewController::~ViewController() {
    // tearDown may have been called already: each of its steps checks for null, so a second pass
    // does nothing.
    tearDown();
    // Only the main controller clears the pointer; the end of another one must leave it alone.
    if (g_pIOSMainViewController == this) g_pIOSMainViewController = nullptr;
}

ViewController* ViewController::GetIOSViewController() { return g_pIOSMainViewController; }

bool ViewController::viewDidLoad(const ViewSettings& settings, std::string& error) {
    oskit::Application::shared().setIdleTimerDisabled(true);
    oskit::EventLog::shared().record("idle-timer", {{"disabled", true}});

    // The view is made in pixels: points times scale, with the fraction cut off. 1024 x 768 points
    // at scale 1.5 make 1536 x 1152 pixels, and a width of 333 makes 499.
    m_pGLKView = oskit::GlView::create({static_cast<int>(settings.width * settings.scale),
                                        static_cast<int>(settings.height * settings.scale), settings.gles,
                                        settings.window, "tarkoBT"},
                                       &error);
    if (!m_pGLKView) {
        LOGE("iOS OpenGL ES 2.0 context created failed");
        // The error already holds the reason from create. The right side is built before the
        // assignment, so that reason ends up behind the new text.
        error = std::string("cannot make the GL view (OpenGL ES ") + (settings.gles == 2 ? "2" : "3 or 2") +
                " asked for): " + error;
        return false;
    }
    // Asking for ES 3 may still end with an ES 2 context, so the version is read from the view and
    // not from the settings.
    LOGI(m_pGLKView->apiVersion() == 3 ? "iOS OpenGL ES 3.0 context created" : "iOS OpenGL ES 2.0 context created");
    // The view's frame is in points: the screen's size, at its origin.
    const brennRuntime::Rect frame{0, 0, double(settings.width), double(settings.height)};
    m_pGLKView->setFrame(frame);
    m_pGLKView->makeCurrent();
    // The view draws at the display's full rate.
    m_pGLKView->setPreferredFramesPerSecond(10000);

    // The application's platform object, which config.ini may name.
    MarketAppStore::registerClass();
    // The host is given a plain pointer to the view and does not own it, which is why tearDown
    // resets the host before the view.
    m_pBrennRuntime = std::make_unique<brennRuntime>(m_pGLKView.get(), frame, 3);
    // The handler looks the host up at each draw instead of capturing it: a draw that comes after
    // tearDown has reset the host does nothing.
    m_pGLKView->setDrawHandler([this] { glkViewDrawInRect(); });
    // The dispatcher works on the view by reference and calls back into this controller, so it
    // must be gone before either of them.
    m_pTouchDispatcher = std::make_unique<oskit::TouchDispatcher>(
        *m_pGLKView, [this](oskit::TouchPhase phase, const oskit::TouchSet& touches, const oskit::TouchEvent& event) {
            switch (phase) {
                case oskit::TouchPhase::Began: touchesBegan(touches, event); break;
                case oskit::TouchPhase::Moved: touchesMoved(touches, event); break;
                case oskit::TouchPhase::Ended: touchesEnded(touches, event); break;
                case oskit::TouchPhase::Cancelled: touchesCancelled(touches, event); break;
                // A finger that did not move has nothing to tell the host.
                case oskit::TouchPhase::Stationary: break;
            }
        });
    return true;
}

void ViewController::glkViewDrawInRect() {
    if (m_pBrennRuntime) m_pBrennRuntime->renderFrame();
}

void ViewController::touchesBegan(const oskit::TouchSet& touches, const oskit::TouchEvent& event) {
    if (m_pBrennRuntime) m_pBrennRuntime->touchesBegan(touches, event);
}

void ViewController::touchesMoved(const oskit::TouchSet& touches, const oskit::TouchEvent& event) {
    if (m_pBrennRuntime) m_pBrennRuntime->touchesMoved(touches, event);
}

void ViewController::touchesEnded(const oskit::TouchSet& touches, const oskit::TouchEvent& event) {
    if (m_pBrennRuntime) m_pBrennRuntime->touchesEnded(touches, event);
}

void ViewController::touchesCancelled(const oskit::TouchSet& touches, const oskit::TouchEvent& event) {
    if (m_pBrennRuntime) m_pBrennRuntime->touchesCancelled(touches, event);
}

void ViewController::didReceiveMemoryWarning() {
    if (m_pBrennRuntime) m_pBrennRuntime->didReceiveMemoryWarning();
}

int ViewController::supportedInterfaceOrientations() const {
    return brennConfig::GetInstance()->m_nOrientationType.load();
}

void ViewController::viewDidLayoutSubviews() {
    // Hands the host its own current frame again, so that the layout follows the host's last frame
    // and not the size given to viewDidLoad.
    if (m_pBrennRuntime) m_pBrennRuntime->setGLViewFrame(m_pBrennRuntime->m_currentFrame);
}

void ViewController::runJS(const std::string& text) {
    // The text is passed as a C string: a NUL byte inside it would end the script there.
    if (m_pBrennRuntime) m_pBrennRuntime->runJS(text.c_str());
}

void ViewController::tearDown() {
    // The dispatcher goes first, so that no touch is sent on while the host and the view are being
    // taken down.
    m_pTouchDispatcher.reset();
    if (m_pBrennRuntime) {
        // The engine is stopped while the host object is still whole; reset then destroys it.
        m_pBrennRuntime->destory();
        m_pBrennRuntime.reset();
    }
    tearDownGL();
    // The window lets go of the view too, so that the context ends here.
    if (m_pGLKView) m_pGLKView->removeFromSuperview();
    m_pGLKView.reset();
}

void ViewController::tearDownGL() {
    // Makes the view's own context current for the release that follows in tearDown.
    if (m_pGLKView) m_pGLKView->makeCurrent();
}

// ---- The script's SDK requests ----

void ViewController::zuLogin() {
    LOGI("**************************ZUGameSDK开始登录**************************");
    if (ZUGameSDK* sdk = ZUGameSDK::available("logonWithController:isAutoLogon:delegate:")) {
        // The call gives no result here: the facade answers through the delegate, in
        // onLoginSuccess or onLoginFailure.
        sdk->logonWithController(view(), true, this);
    }
}

void ViewController::zuLogout() {
    LOGI("**************************ZUGameSDK开始退出登录**************************");
    if (ZUGameSDK* sdk = ZUGameSDK::available("logoutWithController:delegate:")) sdk->logoutWithController(view(), this);
}

void ViewController::zuShowPay(const std::string& text) {
    ZUGameSDKGameRoleInfo role;
    ZUGameSDKPayOrderInfo order;
    // Text that is not JSON leaves both empty; the facade is asked all the same.
    const oskit::Value json = oskit::parseJson(text);
    // The role and the order are both filled from the one document, so the script sends the keys
    // of both together.
    role.fill(json, false);
    order.fill(json);
    LOGI("**************************ZUGameSDK开始拉起支付**************************roleInfo:%s,orderInfo:%s",
         role.describe().c_str(), order.describe().c_str());
    if (ZUGameSDK* sdk = ZUGameSDK::available("payWithOrderInfo:roleInfo:delegate:")) {
        sdk->payWithOrderInfo(order, role, this);
    }
}

void ViewController::zuSyncPlayerData(const std::string& text) {
    ZUGameSDKGameRoleInfo role;
    role.fill(oskit::parseJson(text), true);
    LOGI("**************************ZUGameSDK开始更新角色数据**************************gameRoleInfo:%s",
         role.describe().c_str());
    if (ZUGameSDK* sdk = ZUGameSDK::available("updateWithRoleInfo:")) sdk->updateWithRoleInfo(role);
}

// ---- What the facade reports ----

void ViewController::onLoginSuccess(const oskit::Value& result) {
    LOGI("**************************ZUGameSDK登录成功**************************%s", ZUGameSDK::keyNames(result).c_str());
    std::string json;
    try {
        // dump throws when a text in the result is not valid UTF-8. The game is then told nothing
        // of this login, and the error is only logged.
        json = result.dump(4);
    } catch (const nlohmann::json::exception& e) {
        LOGE("Error converting dictionary to JSON: %s", e.what());
        return;
    }
    // The text carries the login's token and signature: only its length is logged.
    LOGI("JSON string: (%zu bytes)", json.size());
    // The JSON is pasted in without quotes, so the script receives an object and not a text: {"a":
    // 1} becomes loginSuccessCallBack({"a": 1}), with the line breaks of the indented form.
    runJS("loginSuccessCallBack(" + json + ")");
}

// This report, those on orders and payments, and the failed logout go no further than the log: the
// script hears nothing of them.
void ViewController::onLoginFailure(const oskit::Value& result) {
    LOGI("**************************ZUGameSDK登录失败**************************%s", ZUGameSDK::keyNames(result).c_str());
}

void ViewController::onCreatedOrderSuccess(const oskit::Value& result) {
    LOGI("**************************ZUGameSDK创建订单成功**************************%s", ZUGameSDK::keyNames(result).c_str());
}

void ViewController::onCreatedOrderFailure(const oskit::Value& result) {
    LOGI("**************************ZUGameSDK创建订单失败**************************%s", ZUGameSDK::keyNames(result).c_str());
}

void ViewController::onPaySuccessCallback(const oskit::Value& result) {
    LOGI("**************************ZUGameSDK支付成功**************************%s", ZUGameSDK::keyNames(result).c_str());
}

void ViewController::onPayFaildCallback(const oskit::Value& result) {
    LOGI("**************************ZUGameSDK支付失败**************************%s", ZUGameSDK::keyNames(result).c_str());
}

void ViewController::onLogoutLoginSuccess(const oskit::Value& result) {
    LOGI("**************************ZUGameSDK退出成功**************************%s", ZUGameSDK::keyNames(result).c_str());
    // Runs on a successful logout whoever asked for it; the script must have gameBaseLayer defined
    // by then.
    runJS("gameBaseLayer.switchToLogin()");
}

void ViewController::onLogoutLoginFailure(const oskit::Value& result) {
    LOGI("**************************ZUGameSDK退出失败**************************%s", ZUGameSDK::keyNames(result).c_str());
}

// After an account switch the facade reports the new login with the same dictionary as
// a login: the game hears it as a login.
void ViewController::onSwitchAccountSuccess(const oskit::Value& result) { onLoginSuccess(result); }
