#pragma once
// The platform's floating helper button over the game, and the online-time timer it
// owns. One shared button lives for the process on the window that was on top when it
// was made, docked half hidden at the right edge near the top. The player drags it; let
// go, it snaps to an edge (or stays raised where it was dropped, away from every edge).
// A tap opens the user centre in a window of its own. The timer reports the player's
// online time every 120 seconds on the main run loop's clock; when the server answers
// that today's limit is reached, it stops and the online-time notice covers the top
// window for good. Main thread, but for shared().
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "oskit/Button.h"
#include "oskit/RunLoop.h"
#include "oskit/ViewController.h"
#include "oskit/Window.h"
#include "sdk/ZUGAMESDK/Model/LoginResult.h"

class QDLHelperBtn : public oskit::Button {
public:
    // The login window's failure callback: (message, code text).
    using FailedBlock = std::function<void(const std::string& message, const std::string& code)>;
    // Makes the user centre's screen with its two callbacks: logout (the player logged
    // out there) and back (the player closed it).
    using UserCentreFactory = std::function<std::shared_ptr<oskit::ViewController>(
        std::function<void()> logoutBlock, std::function<void()> backBlock)>;

    // The one button, made on the first call on the window then on top.
    static std::shared_ptr<QDLHelperBtn> shared();
    // Drops the shared button (it leaves its window); the next shared() makes a new one.
    static void distroyShared();
    // Un-hides the shared button and brings it to the front of its window; hides it.
    static void show();
    static void hide();

    // Who makes the user centre in place of TCSuTabBarVC (an empty factory brings that
    // one back).
    static void setUserCentreFactory(UserCentreFactory factory);

    // Starts the online-time timer, cancelling one that runs.
    void startTimer();

    const std::shared_ptr<oskit::Timer>& timer() const { return m_pTimer; }
    void setTimer(std::shared_ptr<oskit::Timer> timer) { m_pTimer = std::move(timer); }
    void setFailedBlock(FailedBlock block) { m_fnFailed = std::move(block); }
    // The reply of the accepted login, kept for the user centre; never logged.
    void setLoginData(std::shared_ptr<LoginResult> data) { m_pLoginData = std::move(data); }
    const std::shared_ptr<LoginResult>& loginData() const { return m_pLoginData; }
    // The user centre's window while it is open: the key window while it shows.
    const std::shared_ptr<oskit::Window>& keyWindow() const { return m_pKeyWindow; }

    // 0 docked at an edge, half hidden; 1 raised.
    int32_t status() const { return m_nStatus; }
    void setStatus(int32_t status);
    // The edge of the last snap: 0 left, 1 top, 2 right, 3 bottom, 4 none.
    int32_t btnAnimations() const { return m_nBtnAnimations; }
    int32_t screenFlag() const { return m_nScreenFlag; }
    bool isMoving() const { return m_bMoving; }

    // The edge the button snaps to from where it is now.
    int32_t checkingDirection() const;

    const char* className() const override { return "QDLHelperBtn"; }
    void touchesMoved(const oskit::TouchSet& touches, const oskit::TouchEvent& event) override;

private:
    QDLHelperBtn();
    static std::shared_ptr<QDLHelperBtn> create();

    void endDo();
    void doShowHelperVC();
    void destoryWindow();
    void startAnimation(int32_t edge);
    void recordScreenStatus();
    void moveWhenTouchToChangesStatus();
    void starMoveToCenter(oskit::Point point);
    void requestTimer();
    void setLook(const char* image, double alpha, const oskit::EdgeInsets& insets);

    int32_t m_nStatus = 0;
    int32_t m_nBtnAnimations = 4;
    int32_t m_nScreenFlag = 0;
    bool m_bMoving = false;
    int32_t m_nTouchCount = 0;
    double m_dWidth = 0, m_dHeight = 0;  // the top window's size when the button was made
    std::shared_ptr<oskit::Timer> m_pTimer;
    FailedBlock m_fnFailed;
    std::shared_ptr<LoginResult> m_pLoginData;
    std::shared_ptr<oskit::Window> m_pKeyWindow;
    std::weak_ptr<oskit::Window> m_pPreviousKeyWindow;  // key before the centre opened
};
