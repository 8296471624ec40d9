// The floating helper button and the online-time timer; see QDLHelperBtn.h.
#include "sdk/ZUGAMESDK/TevCmsUI/QDLHelperBtn.h"

#include <chrono>
#include <cmath>
#include <mutex>

#include "common/util/WhileAlive.h"
#include "oskit/Device.h"
#include "sdk/ZUGAMESDK/API/TCLoginAPI.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuTabBarVC.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLHelperBtnShow.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLWindowManager.h"
#include "sdk/ZUGAMESDK/TevCmsUI/TCGameOverView.h"
#include "sdk/ZUGAMESDK/Tool/SDKLog.h"
#include "sdk/ZUGAMESDK/Tool/ShareVale.h"
#include "sdk/ZUGAMESDK/Tool/UIImageTCColor.h"

namespace {

std::mutex g_sharedLock;
std::shared_ptr<QDLHelperBtn> g_shared;         // guarded by g_sharedLock
QDLHelperBtn::UserCentreFactory g_userCentre;  // main thread only; empty: TCSuTabBarVC

constexpr double kHalf = 30;   // half the button's width: how far it hides at an edge
constexpr double kInset = 60;  // how far from an edge a raised button stays
constexpr double kPointsPerSecond = 600;
constexpr auto kReportInterval = std::chrono::seconds(120);

enum Edge : int32_t { kLeft = 0, kTop = 1, kRight = 2, kBottom = 3, kNone = 4 };

// Whether the system is iOS 11 or later, which has safe areas.
bool hasSafeAreas() {
    // atoi stops at the first character that is not a digit, so "10.3.1" gives 10 and "11.0" gives
    // 11; text without a leading number gives 0 and counts as an older system.
    const std::string version = oskit::Device::current().systemVersion();
    return std::atoi(version.c_str()) >= 11;
}

}  // namespace

QDLHelperBtn::QDLHelperBtn() = default;

// Called only by shared(), with g_sharedLock held, so nothing in here may call shared(), show() or
// hide(): they would take the same non-recursive lock again.
std::shared_ptr<QDLHelperBtn> QDLHelperBtn::create() {
    std::shared_ptr<QDLHelperBtn> button(new QDLHelperBtn());
    std::shared_ptr<oskit::Window> top = QDLWindowManager::topWindow();
    const oskit::Screen& screen = oskit::Screen::main();
    // The size is taken once and not updated; docking, the edge checks and the orientation flag
    // all rest on it. With no top window the screen's size stands in, and the button joins no
    // view.
    button->m_dWidth = top ? top->frame().width : screen.width();
    button->m_dHeight = top ? top->frame().height : screen.height();
    // Half of the 60 points lies past the right edge, which puts the centre exactly on it: with a
    // width of 375, x is 345 and the centre 375. The right inset of 30 keeps the image in the
    // visible half.
    button->setFrame({button->m_dWidth - kHalf, 30, 60, 90});
    button->setLook("tc_suIcon_right.png", 0.5, {0, 0, 0, kHalf});
    if (top) top->addSubview(button);
    button->setStatus(0);
    std::weak_ptr<QDLHelperBtn> weak = button;
    // The button owns this action, so it holds the button weakly; a strong pointer would keep the
    // button alive through itself.
    button->addTouchUpInsideAction(omsa::whileAlive(weak, [self = button.get()](oskit::Button&) { self->endDo(); }));
    button->recordScreenStatus();
    return button;
}

std::shared_ptr<QDLHelperBtn> QDLHelperBtn::shared() {
    std::shared_ptr<QDLHelperBtn> button;
    {
        std::lock_guard<std::mutex> lock(g_sharedLock);
        // The lock covers both the check and the creation, so two first calls at once still make
        // one button. Later calls return here; only the call that made the button goes on to set
        // the hook.
        if (g_shared) return g_shared;
        button = g_shared = create();
    }
    // Screens that close bring the button back through this hook once it exists.
    QDLHelperBtnShow::setHandler([] { show(); });
    return button;
}

// The pointer is swapped out under the lock and the teardown runs outside it, so a call to
// shared() from the teardown cannot deadlock. A second call finds nothing and returns.
void QDLHelperBtn::distroyShared() {
    std::shared_ptr<QDLHelperBtn> gone;
    {
        std::lock_guard<std::mutex> lock(g_sharedLock);
        gone.swap(g_shared);
    }
    if (!gone) return;
    // The hook goes first, since it calls show(), which would make a new button. The timer needs
    // its own stop: its tick does not use the button and would go on reporting without it.
    QDLHelperBtnShow::setHandler(nullptr);
    if (gone->m_pTimer) gone->m_pTimer->invalidate();
    gone->removeFromSuperview();
}

void QDLHelperBtn::show() {
    std::shared_ptr<QDLHelperBtn> button = shared();
    button->setHidden(false);
    // Adding a subview again moves it to the front. A button that was made without a window has no
    // parent and is only un-hidden.
    if (oskit::View* parent = button->superview()) parent->addSubview(button);  // to the front
}

// Like show(), this makes the button if there is none yet, and then hides it.
void QDLHelperBtn::hide() { shared()->setHidden(true); }

void QDLHelperBtn::setUserCentreFactory(UserCentreFactory factory) { g_userCentre = std::move(factory); }

void QDLHelperBtn::setLook(const char* image, double alpha, const oskit::EdgeInsets& insets) {
    setImage(UIImageTCColor::sdkImageNamed(image), oskit::ControlState::Normal);
    setAlpha(alpha);
    setImageEdgeInsets(insets);
}

void QDLHelperBtn::setStatus(int32_t status) {
    m_nStatus = status;
    moveWhenTouchToChangesStatus();
}

void QDLHelperBtn::recordScreenStatus() {
    // 1 for portrait, 0 for landscape or square, judged by the size taken at creation.
    m_nScreenFlag = m_dHeight > m_dWidth ? 1 : 0;
    moveWhenTouchToChangesStatus();
}

// Lifts a raised button off an edge. The exact comparisons work because docking sets the centre to
// precisely 0 or the stored width or height. c carries each change on to the next test, so a
// button in the corner (0, 0) goes to (60, 0) and then to (60, 60).
void QDLHelperBtn::moveWhenTouchToChangesStatus() {
    if (m_nStatus != 1) return;
    oskit::Point c = center();
    if (c.x == 0) starMoveToCenter(c = {kInset, c.y});
    if (c.x == m_dWidth) starMoveToCenter(c = {m_dWidth - kInset, c.y});
    if (c.y == m_dHeight) starMoveToCenter(c = {c.x, m_dHeight - kInset});
    if (c.y == 0) starMoveToCenter(c = {c.x, kInset});
}

// The duration follows the distance, so the speed is the same for every move: 150 points take a
// quarter of a second.
void QDLHelperBtn::starMoveToCenter(oskit::Point point) {
    const oskit::Point from = center();
    const double distance = std::hypot(point.x - from.x, point.y - from.y);
    std::weak_ptr<oskit::View> weak = weak_from_this();
    oskit::View::animate(distance / kPointsPerSecond,
                         omsa::whileAlive(weak, [self = this, point] { self->setCenter(point); }));
}

void QDLHelperBtn::touchesMoved(const oskit::TouchSet& touches, const oskit::TouchEvent& event) {
    const oskit::TouchSet& any = touches.empty() ? event.allTouches : touches;
    if (any.empty() || !superview()) return;
    // Read in the parent's coordinates, the same as center(), so the two can be compared and the
    // button moved straight to the touch.
    const oskit::Point location = superview()->locationOfTouch(*any.front());
    if (m_nTouchCount == 0) {
        m_nTouchCount = 1;  // the first move only arms the drag
        return;
    }
    if (m_nTouchCount == 1) {
        const float dx = static_cast<float>(location.x - center().x);
        const float dy = static_cast<float>(location.y - center().y);
        // Until the finger is 30 points from the button's centre the touch still counts as a tap.
        // From a centre of (375, 75), a touch at (350, 75) is 25 away and ignored, while one at
        // (340, 75) starts the drag. After that every move is followed until endDo resets the
        // count.
        if (std::sqrt(dx * dx + dy * dy) < 30.0f) return;
        m_nTouchCount = 2;
    }
    // The dragging look; its alpha of 0.51 tells that it is set.
    if (alpha() == 0.5) setLook("tc_suIcon_center.png", 0.51, {});
    m_bMoving = true;
    m_nBtnAnimations = kNone;
    starMoveToCenter(location);
}

// Runs when the touch is let go. m_bMoving tells a drag from a tap: a tap opens the user centre, a
// drag ends in a snap. The touch count is cleared in both cases so that the next touch has to pass
// the threshold again.
void QDLHelperBtn::endDo() {
    m_nTouchCount = 0;
    recordScreenStatus();
    if (!m_bMoving) {
        doShowHelperVC();
        return;
    }
    m_bMoving = false;
    m_nBtnAnimations = checkingDirection();
    startAnimation(m_nBtnAnimations);
}

// Compares the centre's distances to the four edges: x, r, y and b. Near a side, top or bottom
// wins only if it is strictly nearer, so a tie goes to the side. On a 375 by 667 window, (350,
// 655) has r = 25 and b = 12 and gives bottom; (350, 300) gives right; (200, 300) gives none.
int32_t QDLHelperBtn::checkingDirection() const {
    const float x = static_cast<float>(center().x), y = static_cast<float>(center().y);
    const float r = static_cast<float>(m_dWidth) - x, b = static_cast<float>(m_dHeight) - y;
    if (r <= kInset) {
        if (b < r) return kBottom;
        if (y < r) return kTop;
        return kRight;
    }
    if (x <= kInset) {
        if (y < x) return kTop;
        if (x > b) return kBottom;
        return kLeft;
    }
    if (b < kInset) return kBottom;
    if (y < kInset) return kTop;
    return kNone;
}

void QDLHelperBtn::startAnimation(int32_t edge) {
    if (edge == kNone) {
        setStatus(1);  // stays raised where it was dropped
        return;
    }
    // Docked is the default here; the branches that keep the button clear of the edge set 1 again
    // after placing it, so that moveWhenTouchToChangesStatus finds the centre off the edge and
    // leaves it.
    setStatus(0);
    std::weak_ptr<QDLHelperBtn> weak = std::static_pointer_cast<QDLHelperBtn>(shared_from_this());
    oskit::View::animate(
        0.1, omsa::whileAlive(weak, [self = this, edge] {
            const oskit::Point c = self->center();
            switch (edge) {
                case kLeft:
                    // A landscape screen with a home indicator keeps the button clear of the edge.
                    if (hasSafeAreas() && oskit::Screen::main().safeAreaInsetBottom() > 0 && self->m_nScreenFlag == 0) {
                        self->setCenter({kInset, c.y});
                        self->setStatus(1);
                    } else {
                        self->setCenter({0, c.y});
                        // The left inset keeps the image in the half still on screen. The alpha
                        // has to be exactly 0.5, because touchesMoved tests for that value before
                        // it switches to the dragging look.
                        self->setLook("tc_suIcon_left.png", 0.5, {0, kHalf, 0, 0});
                    }
                    break;
                case kTop:
                    // In portrait the button stays 60 points below the top, raised, and the snap
                    // is recorded as none. In landscape its centre goes onto the top edge.
                    if (self->m_nScreenFlag == 1) {
                        self->setCenter({c.x, kInset});
                        self->m_nBtnAnimations = kNone;
                        self->setStatus(1);
                    } else {
                        self->setCenter({c.x, 0});
                    }
                    break;
                case kRight:
                    self->setCenter({self->m_dWidth, c.y});
                    self->setLook("tc_suIcon_right.png", 0.5, {0, 0, 0, kHalf});
                    break;
                // Only bottom gets here, as none has returned above. Top and bottom keep the
                // dragging look, having no image of their own.
                default: self->setCenter({c.x, self->m_dHeight}); break;
            }
        }));
}

void QDLHelperBtn::doShowHelperVC() {
    const oskit::Screen& screen = oskit::Screen::main();
    std::shared_ptr<oskit::Window> window = oskit::Window::create({0, 0, screen.width(), screen.height()});
    m_pKeyWindow = window;
    window->setBackgroundColor({1, 1, 1, 1});
    // An empty root that only serves to present the centre.
    window->setRootViewController(std::make_shared<oskit::ViewController>());
    window->setWindowLevel(oskit::Window::kLevelStatusBar + 1);
    // Key while it shows: the overlays' window is the key window whenever that covers the
    // screen, so the game's would take the centre's toasts and notices behind the centre.
    // The window that was key is key again once the centre goes.
    m_pPreviousKeyWindow = oskit::Window::keyWindow();
    window->makeKeyAndVisible();
    setHidden(true);

    std::weak_ptr<QDLHelperBtn> weak = std::static_pointer_cast<QDLHelperBtn>(shared_from_this());
    // On logout the login's failure callback runs first, then the timer is stopped so that no more
    // online time is reported, then the window goes. The button stays hidden, unlike after a plain
    // close.
    auto logoutBlock = omsa::whileAlive(weak, [self = this] {
        if (self->m_fnFailed) self->m_fnFailed("注销", "-9");
        if (self->m_pTimer) {
            self->m_pTimer->invalidate();
            self->m_pTimer.reset();
        }
        self->destoryWindow();
    });
    auto backBlock = omsa::whileAlive(weak, [self = this] {
        self->destoryWindow();
        if (!ShareVale::sharedInstance().isHideSuspend()) show();
    });
    std::shared_ptr<oskit::ViewController> centre =
        g_userCentre ? g_userCentre(logoutBlock, backBlock) : TCSuTabBarVC::make(logoutBlock, backBlock);
    // With no centre to present, the empty window would cover the game, so it is taken down and
    // the button comes back.
    if (!centre) {
        destoryWindow();
        show();
        return;
    }
    centre->setModalPresentationStyle(oskit::ViewController::PresentationStyle::FullScreen);
    window->rootViewController()->presentViewController(centre, false);
}

void QDLHelperBtn::destoryWindow() {
    std::shared_ptr<oskit::Window> window = m_pKeyWindow;
    // Key status is handed back only if the centre's window still has it, so a window that became
    // key in the meantime keeps it. The earlier window is held weakly and may be gone.
    if (window && window->isKeyWindow()) {
        if (std::shared_ptr<oskit::Window> previous = m_pPreviousKeyWindow.lock()) previous->makeKeyWindow();
    }
    QDLWindowManager::destroyWindow(window, omsa::whileAlive(weak_from_this(), [this, window] {
                                        // Another centre may have opened before this runs; its
                                        // window must not be dropped, so the pointer is cleared
                                        // only if it still names this one.
                                        if (m_pKeyWindow == window) m_pKeyWindow.reset();
                                    }));
}

void QDLHelperBtn::startTimer() {
    SDKLOG("开启定时器");
    // One timer at a time: a second one would double the reports.
    if (m_pTimer) m_pTimer->invalidate();
    // Cleared as well as stopped, because requestTimer leaves m_pTimer as it is when there is no
    // main run loop.
    m_pTimer.reset();
    requestTimer();
}

void QDLHelperBtn::requestTimer() {
    std::shared_ptr<oskit::RunLoop> loop = oskit::RunLoop::main();
    if (!loop) return;
    auto ticks = std::make_shared<int64_t>(0);
    // The timer owns the tick, so the tick refers back to it weakly. The pointer sits in a shared
    // box because the timer does not exist yet when the tick is made; it is filled in right after
    // addTimer.
    auto source = std::make_shared<std::weak_ptr<oskit::Timer>>();
    auto tick = [ticks, source] {
        // The call by hand at the end of this function finds 0 and only counts. The first firing,
        // 120 seconds later, finds 1 and sends the first report, and each later firing sends
        // another.
        if (*ticks >= 1) {
            TCLoginAPI::doUploadUserOlineTimeBlock([source](const nlohmann::json&) {
                // A limit that comes after the timer was cancelled (a logout, a new
                // login) belongs to a session that is over.
                std::shared_ptr<oskit::Timer> timer = source->lock();
                if (!timer || !timer->isValid()) return;
                timer->invalidate();
                if (std::shared_ptr<oskit::Window> top = QDLWindowManager::topWindow()) TCGameOverView::showIn(*top);
            });
        }
        ++*ticks;
    };
    m_pTimer = loop->addTimer(kReportInterval, true, [tick](oskit::Timer&) { tick(); });
    *source = m_pTimer;
    tick();  // the tick at the start only counts
}
