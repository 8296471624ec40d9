#pragma once
// The floating menu ball: one shared ball over the game that opens a row of menu items
// beside itself ("用户", "礼包", "客服", and "论坛" when the user defaults' "bbsSwitch" is
// "1"; tags 60 to 63). A tap toggles the menu; a ball left at a side with its menu
// closed hides half of itself after 4 s, and a tap brings it back. A drag moves it,
// closes the menu and, let go, keeps it inside the screen and snaps it to the nearer
// side. An item opens its page of the publisher's server (the forum: the settings'
// "forumPage") in a ZUGameSDKWebView for the player's token and the app id the facade keeps,
// shown over the game as the facade's activity page is: on the window the ball lies on
// (else the game's), at the window's size, until the page's own commands close it. The
// forum item without a forum page says so in a toast.
//
// Nothing in the SDK shows the ball: a caller makes it (createBall) and adds it with
// addToView. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "oskit/Button.h"
#include "oskit/GestureRecognizer.h"
#include "oskit/RunLoop.h"
#include "sdk/ZUGAMESDK/Src/Controller/ZUGameSDKDelegate.h"

class SuspendBall;
class ZUGameSDKWebView;

// Hears which menu item was tapped, before its page opens.
class SuspendBallDelegate {
public:
    virtual ~SuspendBallDelegate() = default;
    virtual void suspendBall(SuspendBall& ball, int didSelectTag) { (void)ball, (void)didSelectTag; }
};

class SuspendBall : public oskit::Button {
public:
    static constexpr double kSize = 60;
    static constexpr double kHideSeconds = 4;
    static constexpr int kFirstTag = 60;

    // suspendBallWithFrame with (0, 150, 60, 60) and no delegate.
    static std::shared_ptr<SuspendBall> createBall();
    // The shared ball, made on the first call with that frame and delegate (borrowed: it
    // must outlive the ball); later calls return it unchanged.
    static std::shared_ptr<SuspendBall> suspendBallWithFrame(const oskit::Rect& frame, SuspendBallDelegate* delegate);
    // Takes the shared ball off its view; nothing when there is none.
    static void removeSuspendBall();
    // The shared ball, or null before the first one is made.
    static std::shared_ptr<SuspendBall> shared();
    // An image of the SDK's resource bundle.
    static std::shared_ptr<const oskit::Image> getImage(const std::string& name);

    ~SuspendBall() override;
    const char* className() const override { return "SuspendBall"; }

    // Adds the ball to the view; as each time it is added, the tap's step runs.
    void addToView(oskit::View& view);
    // The tap: back from half hidden, else the menu opens or closes.
    void suspendBallShow();
    // The drag.
    void moveSuspend(oskit::GestureRecognizer& pan);
    // A menu item's tap.
    void menuBtnClicked(int tag);
    // The hide timer: started when the menu is closed; stopped.
    void timerEnd();
    void timerAction();
    void stopTimer();
    void handleDeviceOrientationDidChange();

    void setShow(std::function<void(bool)> show) { m_fnShow = std::move(show); }
    void setClose(std::function<void(bool)> close) { m_fnClose = std::move(close); }
    // Borrowed: the delegate of the pages the items open.
    void setZUDelegate(ZUGameSDKDelegate* delegate) { m_pZUDelegate = delegate; }
    void setStickToScreen(bool on) { m_bStickToScreen = on; }

    double endX() const { return m_dEndX; }
    double endY() const { return m_dEndY; }
    bool showFunction() const { return m_bShowFunction; }
    bool stickToScreen() const { return m_bStickToScreen; }
    const std::vector<std::string>& titleArr() const { return m_vTitleArr; }
    const std::vector<std::string>& imageNameGroup() const { return m_vImageNameGroup; }
    const std::shared_ptr<oskit::View>& functionMenu() const { return m_pFunctionMenu; }
    const std::shared_ptr<oskit::Timer>& timer() const { return m_pTimer; }

    // The frame accessors the ball is moved with: one component of the frame or of the
    // centre, read or set, the others kept.
    double lhz_x() const;
    void setLhz_x(double x);
    double lhz_y() const;
    void setLhz_y(double y);
    double lhz_width() const;
    void setLhz_width(double width);
    double lhz_height() const;
    void setLhz_height(double height);
    double lhz_centerX() const;
    void setLhz_centerX(double x);
    double lhz_centerY() const;
    void setLhz_centerY(double y);
    // The page the last item opened, while it is open (its window holds it).
    std::shared_ptr<ZUGameSDKWebView> page() const { return m_pPage.lock(); }

private:
    explicit SuspendBall(const oskit::Rect& frame);
    void setUp();
    void buildMenu();
    void openMenu();
    void closeMenu();
    void placeMenu();
    void judgeLeftOrRight();
    void slideTo(double x, double y, double seconds);

    double m_dEndX = 0;
    double m_dEndY = 0;
    bool m_bShowFunction = true;
    bool m_bStickToScreen = true;
    std::vector<std::string> m_vImageNameGroup;
    std::vector<std::string> m_vTitleArr;
    std::function<void(bool)> m_fnShow;
    std::function<void(bool)> m_fnClose;
    std::shared_ptr<oskit::View> m_pFunctionMenu;
    SuspendBallDelegate* m_pDelegate = nullptr;
    ZUGameSDKDelegate* m_pZUDelegate = nullptr;
    std::shared_ptr<oskit::Timer> m_pTimer;
    std::shared_ptr<oskit::PanGestureRecognizer> m_pPan;
    std::weak_ptr<ZUGameSDKWebView> m_pPage;
    uint64_t m_nOrientationObserver = 0;
};
