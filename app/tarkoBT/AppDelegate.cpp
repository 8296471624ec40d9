/*
 * Runs the application's life from launch to teardown and passes its events to the game script and
 * the SDK facade. Both launch paths read Info.json first, then show the window, lay the launch
 * view and start the probe; the probe needs the host and port that readInfo stores. Reachability
 * reports come back to reachabilityChanged, which starts the SDK with this object as its delegate,
 * and the outcome goes to the script through the root view controller. The registered callbacks
 * hold a bare pointer to this object, so the destructor has to withdraw them.
 */
#include "tarkoBT/AppDelegate.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

#include "common/util/Log.h"
#include "oskit/Application.h"
#include "oskit/Home.h"
#include "oskit/JsonFile.h"
#include "oskit/NotificationCenter.h"
#include "sdk/ZUGAMESDK/Src/Controller/ZUGameSDK.h"
#include "sdk/ZUGAMESDK/Src/Controller/ZUGameSDKInitConfigure.h"
#include "sdk/ZUGAMESDK/Src/HTTP/MQRequest.h"
#include "tarkoBT/JSBridge.h"

namespace {

// Portrait, upside down and both landscapes.
constexpr int kAllOrientations = 30;

}  // namespace

// m_pRootViewController is never null after construction, and the other methods dereference it
// without a check.
AppDelegate::AppDelegate(std::unique_ptr<ViewController> viewController)
    : m_pRootViewController(viewController ? std::move(viewController) : std::make_unique<ViewController>()) {}

// The body runs before the members are destroyed, so the hooks that point here are gone before
// m_kProbe, the launch view and the view controller are. A new hook that captures this needs its
// removal here too.
AppDelegate::~AppDelegate() {
    // The check reads m_kProbe, so it is withdrawn before the probe is stopped.
    MQRequest::setReachabilityCheck(nullptr);
    m_kProbe.stopNotifier();
    for (uint64_t token : m_vObservers) oskit::NotificationCenter::defaultCenter().removeObserver(token);
    // The script class holds a raw pointer to this object; once it is unregistered, calls by name
    // no longer lead here.
    JSBridge::unregisterClass();
}

// When viewDidLoad fails, the launch ends before the window, the observers, the script class or
// the probe are set up; only the Info.json fields have been filled.
bool AppDelegate::didFinishLaunchingWithOptions(const ViewController::ViewSettings& settings,
                                                oskit::RunLoop& mainLoop, std::string& error) {
    readInfo();
    if (!m_pRootViewController->viewDidLoad(settings, error)) return false;
    const oskit::Rect screen{0, 0, double(settings.width), double(settings.height)};
    // The controller hands out a plain pointer, so shared_from_this gets the shared ownership that
    // the window's subview list takes.
    showWindow(screen, m_pRootViewController->view()->shared_from_this());
    layLaunchView(*m_pRootViewController->view(), screen, mainLoop);
    startProbe();
    return true;
}

// Follows the same order as the full launch, with a plain view in the place of the GL view. There
// is no step here that can report failure.
void AppDelegate::launchWithoutGL(const oskit::Rect& screen, oskit::RunLoop& mainLoop) {
    readInfo();
    m_pPlainRoot = std::make_shared<oskit::View>(screen);
    showWindow(screen, m_pPlainRoot);
    layLaunchView(*m_pPlainRoot, screen, mainLoop);
    startProbe();
}

void AppDelegate::showWindow(const oskit::Rect& screen, const std::shared_ptr<oskit::View>& root) {
    // The game's window is the first made visible: the back one, the last to take touches.
    m_pWindow = oskit::Window::create(screen);
    m_pWindow->addSubview(root);
    m_pWindow->makeKeyAndVisible();
}

// The app id and key the publisher gave are the bundle's, in Info.json.
void AppDelegate::readInfo() {
    // On either early return below, the id, key and probe host stay empty and the port stays 443;
    // the launch goes on regardless.
    const std::string path = oskit::Bundle::main().resourcePath() + "/Info.json";
    const oskit::JsonFile::Read file = oskit::JsonFile::readObject(path);
    if (file.status == oskit::JsonFile::Read::Missing) {
        LOGW("Info.json: the bundle has none: the SDK gets no app id or key");
        return;
    }
    if (file.status != oskit::JsonFile::Read::Object) {
        LOGE("Info.json: %s cannot be used (%s): the SDK gets no app id or key", path.c_str(), file.error.c_str());
        return;
    }
    const nlohmann::json& info = file.object;
    // A key that is absent or not a string leaves its field as it was. The log line gives the
    // key's name and not its value, as one of these values is the app key.
    const auto read = [&info](const char* key, std::string& into) {
        const auto it = info.find(key);
        if (it == info.end()) return;
        if (it->is_string()) {
            into = it->get<std::string>();
        } else {
            LOGE("Info.json: \"%s\" is not a text", key);
        }
    };
    read("ZUGameAppId", m_sAppId);
    read("ZUGameAppKey", m_sAppKey);
    read("ZUGameProbeHost", m_sProbeHost);
    if (const auto it = info.find("ZUGameProbePort"); it != info.end()) {
        // The range is checked on the 64-bit value, before it is narrowed to int: 8443 is taken,
        // while 0, 70000 and the fraction 443.0 are refused. An absent port keeps 443.
        if (it->is_number_integer() && it->get<int64_t>() > 0 && it->get<int64_t>() <= 65535) {
            m_nProbePort = int(it->get<int64_t>());
        } else {
            LOGE("Info.json: \"ZUGameProbePort\" is not a port number: the probe host is not probed");
            // With the host emptied, startProbe takes the same path as for a file that names no
            // host, instead of probing the named host on port 443.
            m_sProbeHost.clear();
        }
    }
}

// Besides the launch view, this registers the script class and the application observers, and does
// so whether or not a launch view was made. Each call adds another set of observers, so it belongs
// to a launch and runs once.
void AppDelegate::layLaunchView(oskit::View& root, const oskit::Rect& screen, oskit::RunLoop& mainLoop) {
    // The storyboard of the launch screen is the bundle's LaunchScreen.json; a bundle
    // without one shows none.
    const std::string path = oskit::Bundle::main().resourcePath() + "/LaunchScreen.json";
    LaunchView::Screen screenSpec;
    std::string error;
    // The file is tried first so that a bundle without one stays silent, while a file that is
    // there but cannot be used is logged as an error.
    if (std::ifstream(path).good()) {
        if (LaunchView::loadScreen(path, screenSpec, error)) {
            m_pLaunchView = LaunchView::initWithFrame(screen, screenSpec, mainLoop);
            root.addSubview(m_pLaunchView->view);
            // The recorded state takes "visible" from the view's superview, so the first record
            // has to follow addSubview.
            m_pLaunchView->record();
        } else {
            LOGE("LaunchScreen.json: %s: no launch view", error.c_str());
        }
    }
    JSBridge::registerClass(*this);
    // The wrapper drops the notification and calls fn without arguments. The tokens are kept
    // because the destructor needs them to remove the observers, whose callbacks capture this.
    auto observe = [this](const char* name, std::function<void()> fn) {
        m_vObservers.push_back(oskit::NotificationCenter::defaultCenter().addObserver(
            name, [fn = std::move(fn)](const oskit::Notification&) { fn(); }));
    };
    observe(oskit::Application::kWillResignActiveNotification, [this] { applicationWillResignActive(); });
    observe(oskit::Application::kDidEnterBackgroundNotification, [this] { applicationDidEnterBackground(); });
    observe(oskit::Application::kWillEnterForegroundNotification, [this] { applicationWillEnterForeground(); });
    observe(oskit::Application::kDidBecomeActiveNotification, [this] { applicationDidBecomeActive(); });
}

// The notifier is started even with an empty host, since the probe can also be told its state from
// outside. Both callbacks capture this and are undone in the destructor.
void AppDelegate::startProbe() {
    if (m_sProbeHost.empty()) LOGW("Info.json names no probe host: only a reported reachability starts the SDK");
    m_kProbe.startNotifier(m_sProbeHost, m_nProbePort, [this](bool reachable) { reachabilityChanged(reachable); });
    // The SDK's signed requests ask the same probe whether the network is there.
    MQRequest::setReachabilityCheck([this] { return m_kProbe.isReachable(); });
}

// ---- The application's callbacks ----

void AppDelegate::applicationWillResignActive() {
    if (ZUGameSDK* sdk = ZUGameSDK::available("applicationWillResignActive:")) sdk->applicationWillResignActive();
}

// The script is told first and in every case; the facade's call is skipped when available returns
// null. The return to the foreground mirrors this.
void AppDelegate::applicationDidEnterBackground() {
    m_pRootViewController->runJS("onVisChange(false)");
    if (ZUGameSDK* sdk = ZUGameSDK::available("applicationDidEnterBackground:")) sdk->applicationDidEnterBackground();
}

void AppDelegate::applicationWillEnterForeground() {
    m_pRootViewController->runJS("onVisChange(true)");
    if (ZUGameSDK* sdk = ZUGameSDK::available("applicationWillEnterForeground:")) sdk->applicationWillEnterForeground();
}

void AppDelegate::applicationDidBecomeActive() {
    if (ZUGameSDK* sdk = ZUGameSDK::available("applicationDidBecomeActive:")) sdk->applicationDidBecomeActive();
}

void AppDelegate::applicationWillTerminate() {
    if (ZUGameSDK* sdk = ZUGameSDK::available("applicationWillTerminate:")) sdk->applicationWillTerminate();
}

void AppDelegate::didFailToRegisterForRemoteNotificationsWithError(const std::string& error) {
    if (ZUGameSDK* sdk = ZUGameSDK::available("application:didFailToRegisterForRemoteNotificationsWithError:")) {
        sdk->didFailToRegisterForRemoteNotificationsWithError(error);
    }
}

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<uint8_t>& token) {
    if (ZUGameSDK* sdk = ZUGameSDK::available("application:didRegisterForRemoteNotificationsWithDeviceToken:")) {
        sdk->didRegisterForRemoteNotificationsWithDeviceToken(token);
    }
}

void AppDelegate::didReceiveRemoteNotification(const oskit::Value& userInfo) {
    if (ZUGameSDK* sdk = ZUGameSDK::available("application:didReceiveRemoteNotification:")) {
        sdk->didReceiveRemoteNotification(userInfo);
    }
}

// The result is true even when there is no facade to take the URL, as in the other URL and
// activity handlers below.
bool AppDelegate::handleOpenURL(const std::string& url) {
    if (ZUGameSDK* sdk = ZUGameSDK::available("openURL:application:")) sdk->openURL(url);
    return true;
}

bool AppDelegate::openURL(const std::string& url, const std::string& sourceApplication,
                          const oskit::Value& annotation) {
    if (ZUGameSDK* sdk = ZUGameSDK::available("openURL:sourceApplication:application:annotation:")) {
        sdk->openURL(url, sourceApplication, annotation);
    }
    return true;
}

bool AppDelegate::openURLWithOptions(const std::string& url, const oskit::Value& options) {
    if (ZUGameSDK* sdk = ZUGameSDK::available("openURL:application:options:")) sdk->openURLWithOptions(url, options);
    return true;
}

bool AppDelegate::continueUserActivity(const oskit::Value& activity) {
    if (ZUGameSDK* sdk = ZUGameSDK::available("application:continueUserActivity:restorationHandler:")) {
        sdk->continueUserActivity(activity);
    }
    return true;
}

// An orientation survives only if both masks have its bit. Without a facade a controller mask of
// 24 (binary 11000) meets 30 (11110) and stays 24; against a facade mask of 2 (00010) it becomes
// 0.
int AppDelegate::supportedInterfaceOrientationsForWindow() const {
    const ZUGameSDK* sdk = ZUGameSDK::shareInstance();
    const int sdkMask = sdk != nullptr ? const_cast<ZUGameSDK*>(sdk)->supportedInterfaceOrientationsForWindow()
                                       : kAllOrientations;
    return m_pRootViewController->supportedInterfaceOrientations() & sdkMask;
}

// ---- The SDK's start-up ----

void AppDelegate::reachabilityChanged(bool reachable) {
    if (!reachable) {
        LOGI("无网络连接");
        return;
    }
    // No flag is kept of an earlier start: each reachable report builds a fresh configuration and
    // calls initWithConfig again. The id and key are empty strings if Info.json gave none.
    LOGI("网络已连接");
    ZUGameSDKInitConfigure config;
    config.appId = m_sAppId;
    config.appKey = m_sAppKey;
    if (ZUGameSDK* sdk = ZUGameSDK::available("initWithConfig:delegate:")) sdk->initWithConfig(config, this);
}

// The script learns the outcome from the global window.isSDKinit, which this sets to true and
// onInitFailure to false. Until one of them has run, this class leaves it unset.
void AppDelegate::onInitSuccess(const oskit::Value& result) {
    LOGI("**************************ZUGameSDK初始化成功**************************%s",
         ZUGameSDK::keyNames(result).c_str());
    m_pRootViewController->runJS("window.isSDKinit = true");
}

void AppDelegate::onInitFailure(const oskit::Value& result) {
    LOGI("**************************ZUGameSDK初始化失败**************************%s",
         ZUGameSDK::keyNames(result).c_str());
    m_pRootViewController->runJS("window.isSDKinit = false");
}
