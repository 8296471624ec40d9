#pragma once
// The application delegate: at launch it makes the root view controller (the GL view
// and the runtime host), lays the launch view over the GL view and starts the SDK
// probe's reachability monitor, each of whose reports of the host being reachable
// initialises the SDK facade with the app id and key of the bundle's Info.json (which
// also names the probe host). It
// tells the script when the application leaves for the background or comes back, and
// forwards the application's callbacks to the SDK facade. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "oskit/RunLoop.h"
#include "oskit/Window.h"
#include "sdk/ZUGAMESDK/Src/Controller/ZUGameSDKDelegate.h"
#include "tarkoBT/LaunchView.h"
#include "tarkoBT/ProbeReachability.h"
#include "tarkoBT/ViewController.h"

class AppDelegate : public ZUGameSDKDelegate {
public:
    // viewController: the root view controller to install (made when null).
    explicit AppDelegate(std::unique_ptr<ViewController> viewController = nullptr);
    ~AppDelegate() override;
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // The launch: the root view controller loads its view (GL view and host), the
    // launch view goes over it, the probe's monitor starts. False, with the reason, when
    // no GL view could be made.
    bool didFinishLaunchingWithOptions(const ViewController::ViewSettings& settings, oskit::RunLoop& mainLoop,
                                       std::string& error);
    // The same without the GL view and host, for a view controller that needs none (the
    // bundle's files, the launch view over a plain root view, the monitor).
    void launchWithoutGL(const oskit::Rect& screen, oskit::RunLoop& mainLoop);

    // ---- The application's callbacks ----
    void applicationWillResignActive();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void applicationDidBecomeActive();
    void applicationWillTerminate();
    void didFailToRegisterForRemoteNotificationsWithError(const std::string& error);
    void didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<uint8_t>& token);
    void didReceiveRemoteNotification(const oskit::Value& userInfo);
    // URLs and user activities go to the SDK facade; each is taken.
    bool handleOpenURL(const std::string& url);
    bool openURL(const std::string& url, const std::string& sourceApplication, const oskit::Value& annotation);
    bool openURLWithOptions(const std::string& url, const oskit::Value& options);
    bool continueUserActivity(const oskit::Value& activity);
    // The root view controller's orientations that the SDK facade also allows (all
    // four without a facade).
    int supportedInterfaceOrientationsForWindow() const;

    // A report of the probe's monitor.
    void reachabilityChanged(bool reachable);
    void onInitSuccess(const oskit::Value& result) override;
    void onInitFailure(const oskit::Value& result) override;

    ViewController& rootViewController() { return *m_pRootViewController; }
    LaunchView* launchView() const { return m_pLaunchView.get(); }
    ProbeReachability& probe() { return m_kProbe; }
    // The game's window: the root view (the GL view) in the first window.
    const std::shared_ptr<oskit::Window>& window() const { return m_pWindow; }
    // The game's app id from Info.json ("ZUGameAppId"), empty without one.
    const std::string& appId() const { return m_sAppId; }

private:
    void readInfo();
    void layLaunchView(oskit::View& root, const oskit::Rect& screen, oskit::RunLoop& mainLoop);
    void startProbe();
    void showWindow(const oskit::Rect& screen, const std::shared_ptr<oskit::View>& root);

    std::unique_ptr<ViewController> m_pRootViewController;
    std::shared_ptr<LaunchView> m_pLaunchView;
    // The root view when there is no GL view.
    std::shared_ptr<oskit::View> m_pPlainRoot;
    std::shared_ptr<oskit::Window> m_pWindow;
    ProbeReachability m_kProbe;
    std::vector<uint64_t> m_vObservers;
    std::string m_sAppId;
    std::string m_sAppKey;  // a secret: never logged
    // The host whose reachability starts the SDK ("ZUGameProbeHost", "ZUGameProbePort").
    std::string m_sProbeHost;
    int m_nProbePort = 443;
};
