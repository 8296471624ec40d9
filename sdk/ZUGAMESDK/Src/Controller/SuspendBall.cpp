// The floating menu ball; see SuspendBall.h.
#include "sdk/ZUGAMESDK/Src/Controller/SuspendBall.h"

#include <chrono>
#include <mutex>

#include "common/util/WhileAlive.h"
#include "oskit/Device.h"
#include "oskit/ImageView.h"
#include "oskit/Label.h"
#include "oskit/NotificationCenter.h"
#include "oskit/UserDefaults.h"
#include "oskit/Window.h"
#include "sdk/ZUGAMESDK/Src/Controller/ZUGameSDK.h"
#include "sdk/ZUGAMESDK/Src/Controller/ZUGameSDKWebView.h"
#include "sdk/ZUGAMESDK/Src/HTTP/PublisherForm.h"
#include "sdk/ZUGAMESDK/Src/Tools/Tools.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLMessage.h"
#include "sdk/ZUGAMESDK/Tool/SDKLog.h"
#include "sdk/ZUGAMESDK/Tool/SDKSettings.h"
#include "sdk/ZUGAMESDK/Tool/UIViewExtension.h"

namespace {

// What the forum item says when the settings name no forum page.
constexpr const char* kNoForum = "论坛暂未开放";

// The shared ball and its lock.
struct Shared {
    std::mutex lock;
    std::shared_ptr<SuspendBall> ball;  // guarded by lock
};
// The instance is a local static, so the language creates it once, on first use and under its own
// thread-safe guard, whichever caller comes first.
Shared& sharedBall() {
    static Shared s_shared;
    return s_shared;
}

// Items are 45 wide and start every 50 points, which leaves a gap of 5 between neighbours.
constexpr double kItemWidth = 45;
constexpr double kItemStep = 50;
constexpr double kMenuHeight = 60;
// How far a hidden ball stands on the screen: half of it and 5 points more.
constexpr double kHalfHidden = 25;

// A user-defaults value as text: a number as its digits, anything else but a text as
// the empty text.
std::string defaultsText(const char* key) {
    // The number 1 and the text "1" both give "1"; a fractional 1.0 gives "1.0", and a boolean
    // gives the empty text, so neither of these equals "1".
    const nlohmann::json value = oskit::UserDefaults::standard().objectForKey(key);
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number()) return value.dump();
    return std::string();
}

double screenWidth() { return oskit::Screen::main().width(); }
double screenHeight() { return oskit::Screen::main().height(); }

}  // namespace

std::shared_ptr<SuspendBall> SuspendBall::createBall() { return suspendBallWithFrame({0, 150, kSize, kSize}, nullptr); }

std::shared_ptr<SuspendBall> SuspendBall::suspendBallWithFrame(const oskit::Rect& frame, SuspendBallDelegate* delegate) {
    // The lock is held to look and again to store, but not while the ball is built: setUp runs a
    // lot of code, and a call to shared() from there would lock a non-recursive mutex twice.
    Shared& one = sharedBall();
    {
        std::lock_guard<std::mutex> lock(one.lock);
        if (one.ball) return one.ball;
    }
    // The constructor is private, so make_shared cannot reach it. The ball must be owned by a
    // shared_ptr before setUp, whose callbacks take weak_from_this.
    std::shared_ptr<SuspendBall> ball(new SuspendBall(frame));
    ball->m_pDelegate = delegate;
    // Images and titles run in parallel: index i in both belongs to the item with tag 60 + i, so
    // 论坛 at index 3 is tag 63. They must be filled before setUp, because buildMenu reads them
    // once.
    if (defaultsText("bbsSwitch") == "1") {
        ball->m_vImageNameGroup = {"sdk_floatpoint_icon_user", "sdk_floatpoint_icon_gift",
                                   "sdk_floatpoint_icon_service", "sdk_floatpoint_icon_forum"};
        ball->m_vTitleArr = {"用户", "礼包", "客服", "论坛"};
    } else {
        ball->m_vImageNameGroup = {"sdk_floatpoint_icon_user", "sdk_floatpoint_icon_gift",
                                   "sdk_floatpoint_icon_service"};
        ball->m_vTitleArr = {"用户", "礼包", "客服"};
    }
    ball->setUp();
    std::lock_guard<std::mutex> lock(one.lock);
    // A ball stored by another call in the meantime wins, and this one is dropped. Locals die in
    // reverse order, so the lock is released before the spare ball's destructor runs.
    if (!one.ball) one.ball = ball;
    return one.ball;
}

void SuspendBall::removeSuspendBall() {
    std::shared_ptr<SuspendBall> ball = shared();
    if (!ball) return;
    // The menu is a sibling of the ball on the parent view, not its child, so it has to be taken
    // off separately. The shared pointer stays: a later createBall returns this same ball with its
    // state.
    if (ball->m_pFunctionMenu) ball->m_pFunctionMenu->removeFromSuperview();
    ball->removeFromSuperview();
}

std::shared_ptr<SuspendBall> SuspendBall::shared() {
    Shared& one = sharedBall();
    std::lock_guard<std::mutex> lock(one.lock);
    return one.ball;
}

std::shared_ptr<const oskit::Image> SuspendBall::getImage(const std::string& name) {
    return Tools::imagesNamedFromCustomBundle(name, "ZUGAMESDK");
}

// Everything that needs weak_from_this waits for setUp, as no shared_ptr owns the object during
// construction.
SuspendBall::SuspendBall(const oskit::Rect& frame) : oskit::Button(frame) {}

SuspendBall::~SuspendBall() {
    if (m_pTimer) m_pTimer->invalidate();
    if (m_nOrientationObserver != 0) oskit::NotificationCenter::defaultCenter().removeObserver(m_nOrientationObserver);
}

void SuspendBall::setUp() {
    // A radius of 30 on the 60 by 60 ball makes it a circle.
    setCornerRadius(kSize / 2);
    setClipsToBounds(true);
    setImage(getImage("sdk_floatpoint_logo"), oskit::ControlState::Normal);
    setAccessibilityIdentifier("SuspendBall");
    // The callbacks capture a raw pointer guarded by this weak one. A strong capture would let the
    // ball own itself through its own action and recognizer, and its destructor would not run.
    std::weak_ptr<oskit::View> weak = weak_from_this();
    addTouchUpInsideAction(omsa::whileAlive(weak, [self = this](oskit::Button&) { self->suspendBallShow(); }));
    m_pPan = std::make_shared<oskit::PanGestureRecognizer>(
        omsa::whileAlive(weak, [self = this](oskit::GestureRecognizer& pan) { self->moveSuspend(pan); }));
    addGestureRecognizer(m_pPan);
    m_nOrientationObserver = oskit::NotificationCenter::defaultCenter().addObserver(
        oskit::Device::kOrientationDidChangeNotification,
        omsa::whileAlive(weak,
                         [self = this](const oskit::Notification&) { self->handleDeviceOrientationDidChange(); }));
    // The menu must exist first, since closeMenu uses it unchecked. m_bShowFunction starts as
    // true, so for a ball that is not half hidden this first suspendBallShow closes the menu and
    // leaves the flag false.
    buildMenu();
    suspendBallShow();
    timerEnd();
}

void SuspendBall::addToView(oskit::View& view) {
    // The ball goes on the view first, because openMenu needs a superview to place the menu on. A
    // new ball comes out of setUp with its menu closed, so its first adding opens it.
    view.addSubview(shared_from_this());
    suspendBallShow();
}

// ---- The menu.

void SuspendBall::buildMenu() {
    if (m_pFunctionMenu) return;
    // As wide as its items, so that a tap reaches each of them in full.
    const double width = m_vTitleArr.empty() ? 0 : kItemStep * double(m_vTitleArr.size() - 1) + kItemWidth;
    // Four items give 50 * 3 + 45 = 195 points, three give 145.
    m_pFunctionMenu = std::make_shared<oskit::View>(oskit::Rect{0, 0, width, kMenuHeight});
    m_pFunctionMenu->setAccessibilityIdentifier("functionMenu");
    std::weak_ptr<oskit::View> weak = weak_from_this();
    for (size_t i = 0; i < m_vTitleArr.size(); ++i) {
        const int tag = kFirstTag + int(i);
        auto item = std::make_shared<oskit::Button>(oskit::Rect{kItemStep * double(i), 0, kItemWidth, kMenuHeight});
        item->setTag(tag);
        auto icon = std::make_shared<oskit::ImageView>(getImage(m_vImageNameGroup[i]));
        // The icon spans 5 to 45, the item's right edge; the title below runs from 42 to 60, the
        // menu's full height.
        icon->setFrame({5, 0, 40, 40});
        // Icon and title take no touches, so a tap on them counts for the item's button.
        icon->setUserInteractionEnabled(false);
        item->addSubview(icon);
        auto title = std::make_shared<oskit::Label>(oskit::Rect{5, 42, 40, 18});
        title->setText(m_vTitleArr[i]);
        title->setFont({13, false});
        title->setTextColor({1, 1, 1, 1});
        title->setTextAlignment(oskit::TextAlignment::Center);
        title->setBackgroundColor({0.333, 0.333, 0.333, 0.6});
        title->setCornerRadius(8);
        title->setAlpha(0.5);
        title->setUserInteractionEnabled(false);
        item->addSubview(title);
        item->addTouchUpInsideAction(
            omsa::whileAlive(weak, [self = this, tag](oskit::Button&) { self->menuBtnClicked(tag); }));
        m_pFunctionMenu->addSubview(item);
    }
}

void SuspendBall::placeMenu() {
    oskit::Rect menu = m_pFunctionMenu->frame();
    // Centres the menu on the ball's height, then puts it on the side with more room. On a 375
    // wide screen a ball at x = 0 gets the menu at 0 + 60 + 5 = 65; a ball at 315 with three items
    // gets it at 315 - 20 - 145 = 150.
    menu.y = lhz_y() + (lhz_height() - menu.height) / 2;
    menu.x = lhz_centerX() < screenWidth() / 2 ? lhz_x() + lhz_width() + 5 : lhz_x() - 20 - menu.width;
    m_pFunctionMenu->setFrame(menu);
}

void SuspendBall::openMenu() {
    // The position is worked out once, at opening; the menu does not follow the ball, which is why
    // a drag closes it.
    if (oskit::View* parent = superview()) {
        placeMenu();
        parent->addSubview(m_pFunctionMenu);
    }
    m_bShowFunction = true;
    if (m_fnShow) m_fnShow(true);
    // An open menu keeps the ball from hiding; timerEnd refuses to start a timer while the flag is
    // set.
    stopTimer();
}

void SuspendBall::closeMenu() {
    m_pFunctionMenu->removeFromSuperview();
    // The flag must be down before a caller runs timerEnd, which returns at once while it is up.
    // Starting the timer is left to the callers.
    m_bShowFunction = false;
    if (m_fnClose) m_fnClose(false);
}

void SuspendBall::suspendBallShow() {
    const double x = lhz_x();
    const double width = screenWidth();
    // Exact comparison works because timerAction slides to these same expressions. On a 375 wide
    // screen the right-hand case is x = 350, and the tap brings the ball back to 315.
    if (x == -kHalfHidden || x == width - kHalfHidden) {
        // Half hidden at an edge (x = -25 or width - 25): back on screen.
        slideTo(x < 0 ? 0 : width - kSize, lhz_y(), 0.5);
        timerEnd();
        return;
    }
    if (m_bShowFunction) {
        closeMenu();
        timerEnd();
    } else {
        openMenu();
    }
}

void SuspendBall::menuBtnClicked(int tag) {
    // The delegate hears the tap before any page is chosen, so also when no page opens in the end.
    if (m_pDelegate != nullptr) m_pDelegate->suspendBall(*this, tag);
    std::string page;
    switch (tag) {
        case 60: page = PublisherForm::url("/view/html/userCenter.html?"); break;
        case 61: page = PublisherForm::url("/view/html/giftCenter.html?"); break;
        case 62: page = PublisherForm::url("/view/html/serviceCenter.html?"); break;
        case 63: page = SDKSettings::shared().forumPage(); break;
        default: return;
    }
    std::string why;
    if (page.empty() && tag == 63) {
        // The player is told, rather than the item doing nothing.
        QDLMessage::showMessage(std::string(kNoForum));
        return;
    }
    // The address is checked before the player's token is appended to it, and this covers the
    // forum page from the settings too.
    if (page.empty() || !SDKSettings::isAllowedServer(page, why)) {
        SDKLOG("SuspendBall: item %d has no page it may open", tag);
        return;
    }
    // Over the game, as the facade's activity page: on the window the ball lies on (the
    // game's when it lies on none), at the window's size.
    std::shared_ptr<oskit::Window> window;
    if (oskit::Window* own = oskit::Window::windowOf(*this)) {
        window = std::static_pointer_cast<oskit::Window>(own->shared_from_this());
    } else {
        window = Tools::applicationWindow();
    }
    if (!window) {
        SDKLOG("SuspendBall: no window to show item %d's page on", tag);
        return;
    }
    // The player's token and the app id as the facade keeps them.
    ZUGameSDK* sdk = ZUGameSDK::shareInstance();
    // No separator is added here: the three built-in paths end in "?", and a forum page has to
    // bring its own. Without an installed facade the token and app id go out empty.
    const std::string url = page + "appType=ios&token=" + (sdk ? sdk->playerToken() : std::string()) +
                            "&appInfo=" + (sdk ? sdk->appId() : std::string()) + "_654_1";
    // The window holds the page until its own commands close it.
    auto shown = std::make_shared<ZUGameSDKWebView>();
    shown->setDelegate(m_pZUDelegate);
    shown->initWithUrl(url);
    shown->setFrame(window->bounds());
    window->addSubview(shown);
    // Held weakly, so page() turns null by itself once the window lets go of the page.
    m_pPage = shown;
}

// ---- Moving.

void SuspendBall::slideTo(double x, double y, double seconds) {
    std::weak_ptr<oskit::View> weak = weak_from_this();
    oskit::View::animate(seconds, omsa::whileAlive(weak, [self = this, x, y] {
                             self->setLhz_x(x);
                             self->setLhz_y(y);
                         }));
}

void SuspendBall::moveSuspend(oskit::GestureRecognizer& pan) {
    oskit::View* parent = superview();
    if (parent == nullptr) return;
    // Stopped first, so that the ball does not slide away under the finger.
    stopTimer();
    if (m_bShowFunction) closeMenu();
    setCenter(pan.locationInView(parent));
    if (pan.state() != oskit::GestureRecognizer::State::Ended &&
        pan.state() != oskit::GestureRecognizer::State::Cancelled) {
        return;
    }
    const double width = screenWidth();
    const double height = screenHeight();
    double x = lhz_x();
    double y = lhz_y();
    // On a 375 by 667 screen x = 20 becomes 0, x = 350 becomes 315, y = 650 becomes 607 and y = 80
    // becomes 64.
    if (x < 30) x = 0;
    if (x > width - 30) x = width - kSize;
    if (y > height - 30) y = height - kSize;
    if (y < 94) y = 64;
    slideTo(x, y, 0.5);
    // This second slide settles the side and starts the hide timer. With sticking off no timer is
    // started here, and the ball stays where it was let go.
    if (m_bStickToScreen) judgeLeftOrRight();
}

void SuspendBall::judgeLeftOrRight() {
    const double width = screenWidth();
    const bool left = lhz_centerX() < width / 2;
    const double x = left ? 0 : width - kSize;
    slideTo(x, lhz_y(), left ? 0.5 : 0.3);
    // The 0 or width - 60 kept here tells timerAction which side to hide at, so it is set before
    // the timer starts.
    m_dEndX = x;
    m_dEndY = lhz_y();
    timerEnd();
}

void SuspendBall::handleDeviceOrientationDidChange() {
    stopTimer();
    const int orientation = oskit::Device::current().orientation();
    const double width = screenWidth();
    const double height = screenHeight();
    // On a 375 by 667 screen with code 1 or 2, a ball at x = 200 lies past 87.5 and moves to x =
    // 325, y = 233.5. Codes other than 1 to 4 move nothing and just restart the timer.
    if (orientation == 1 || orientation == 2) {
        if (lhz_x() > width / 2 - 100) {
            setLhz_x(width - 50);
            setLhz_y(height / 2 - 100);
        }
        if (lhz_y() > height / 2) setLhz_y(height / 2);
    } else if (orientation == 3 || orientation == 4) {
        if (lhz_y() > height) setLhz_y(height / 2);
        if (lhz_x() > width / 2 - 100) setLhz_x(width - 50);
    }
    timerEnd();
}

// ---- The hide timer.

void SuspendBall::timerEnd() {
    // Despite its name this starts the wait. Any earlier timer is stopped first, so at most one is
    // pending and each call begins a full 4 s.
    if (m_bShowFunction) return;
    stopTimer();
    std::shared_ptr<oskit::RunLoop> loop = oskit::RunLoop::main();
    if (!loop) return;
    std::weak_ptr<oskit::View> weak = weak_from_this();
    m_pTimer =
        loop->addTimer(std::chrono::duration_cast<oskit::Clock::duration>(std::chrono::duration<double>(kHideSeconds)),
                       false, omsa::whileAlive(weak, [self = this](oskit::Timer&) { self->timerAction(); }));
}

void SuspendBall::timerAction() {
    m_pTimer.reset();
    if (m_dEndX < 0) return;
    // An end of 0, also the value before any drag, means the left side.
    slideTo(m_dEndX == 0 ? -kHalfHidden : screenWidth() - kHalfHidden, lhz_y(), 0.5);
}

void SuspendBall::stopTimer() {
    // Invalidated before the pointer is dropped, since letting go of it alone need not cancel a
    // timer the run loop holds.
    if (m_pTimer) m_pTimer->invalidate();
    m_pTimer.reset();
}

// ---- Frame accessors.

double SuspendBall::lhz_x() const { return UIViewExtension::x(*this); }
// Each setter changes one component, so slideTo calls two of them inside one animation.
void SuspendBall::setLhz_x(double x) { UIViewExtension::setX(*this, x); }
double SuspendBall::lhz_y() const { return UIViewExtension::y(*this); }
void SuspendBall::setLhz_y(double y) { UIViewExtension::setY(*this, y); }
double SuspendBall::lhz_width() const { return UIViewExtension::width(*this); }
void SuspendBall::setLhz_width(double width) { UIViewExtension::setWidth(*this, width); }
double SuspendBall::lhz_height() const { return UIViewExtension::height(*this); }
void SuspendBall::setLhz_height(double height) { UIViewExtension::setHeight(*this, height); }
double SuspendBall::lhz_centerX() const { return UIViewExtension::centerX(*this); }
void SuspendBall::setLhz_centerX(double x) { UIViewExtension::setCenterX(*this, x); }
double SuspendBall::lhz_centerY() const { return UIViewExtension::centerY(*this); }
void SuspendBall::setLhz_centerY(double y) { UIViewExtension::setCenterY(*this, y); }
