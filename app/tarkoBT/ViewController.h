#pragma once
// The root view controller: it owns the GL view (OpenGL ES 3, else 2) and the runtime
// host, forwards drawing, touches and memory warnings to the host, lays the GL view out
// to the host's current frame, and turns the script's SDK requests (login, logout,
// payment, the player's role) into calls of the SDK facade, whose results it turns
// into script text. Main thread only.
#include <memory>
#include <string>

#include "oskit/GlView.h"
#include "oskit/Touch.h"
#include "oskit/TouchDispatcher.h"
#include "platform/brennRuntime.h"
#include "sdk/ZUGAMESDK/Src/Controller/ZUGameSDKDelegate.h"

class ViewController : public ZUGameSDKDelegate {
public:
    // The screen the GL view is made for.
    struct ViewSettings {
        int width = 1024;   // points
        int height = 768;   // points
        double scale = 1;   // pixels a point
        int gles = 3;       // 3: ES 3, else ES 2; 2: ES 2 only
        bool window = false;
    };

    // The first view controller made becomes the process's main one.
    ViewController();
    ~ViewController() override;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // The process's main view controller, or null.
    static ViewController* GetIOSViewController();

    // The idle timer off, the GL view and its context, then the host. False, with the
    // reason in error, when no OpenGL ES 3 or 2 context can be made: there is then no
    // host.
    bool viewDidLoad(const ViewSettings& settings, std::string& error);
    // The GL view's draw: one frame of the host.
    void glkViewDrawInRect();
    // The engine runs its own script loop: nothing to do each frame.
    void update() {}
    void touchesBegan(const oskit::TouchSet& touches, const oskit::TouchEvent& event);
    void touchesMoved(const oskit::TouchSet& touches, const oskit::TouchEvent& event);
    void touchesEnded(const oskit::TouchSet& touches, const oskit::TouchEvent& event);
    void touchesCancelled(const oskit::TouchSet& touches, const oskit::TouchEvent& event);
    void didReceiveMemoryWarning();
    // The allowed interface orientations of config.ini, as the script may have changed
    // them.
    int supportedInterfaceOrientations() const;
    bool shouldAutorotate() const { return true; }
    // The GL view takes the host's current frame (orientation requests and the edit
    // box's keyboard handling change it).
    void viewDidLayoutSubviews();

    // The script's SDK requests.
    void zuLogin();
    void zuLogout();
    void zuShowPay(const std::string& text);
    void zuSyncPlayerData(const std::string& text);

    // What the SDK facade reports.
    void onLoginSuccess(const oskit::Value& result) override;
    void onLoginFailure(const oskit::Value& result) override;
    void onCreatedOrderSuccess(const oskit::Value& result) override;
    void onCreatedOrderFailure(const oskit::Value& result) override;
    void onPaySuccessCallback(const oskit::Value& result) override;
    void onPayFaildCallback(const oskit::Value& result) override;
    void onLogoutLoginSuccess(const oskit::Value& result) override;
    void onLogoutLoginFailure(const oskit::Value& result) override;
    void onSwitchAccountSuccess(const oskit::Value& result) override;

    // Evaluates the text on the script thread, through the host; dropped without one.
    virtual void runJS(const std::string& text);

    // The view (null before viewDidLoad, or when it failed) and the host.
    oskit::GlView* view() const { return m_pGLKView.get(); }
    brennRuntime* host() const { return m_pBrennRuntime.get(); }
    // Touches of the platform: the view tree's hit testing, then the touch methods above.
    oskit::TouchDispatcher* touchDispatcher() const { return m_pTouchDispatcher.get(); }

    // The engine stops, then the host goes (before the GL view).
    void tearDown();

private:
    void tearDownGL();

    // The GL view holds its context: it is made current through the view.
    std::shared_ptr<oskit::GlView> m_pGLKView;
    std::unique_ptr<brennRuntime> m_pBrennRuntime;
    std::unique_ptr<oskit::TouchDispatcher> m_pTouchDispatcher;
};
