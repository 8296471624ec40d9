// The floating menu ball; see SuspendBall.h.
#include "sdk/ZUGAMESDK/Src/Controller/SuspendBall.h"

#include <chrono>
#include <mutex>

#include "oskit/Device.h"
#include "oskit/ImageView.h"
#include "oskit/Label.h"
#include "oskit/NotificationCenter.h"
#include "oskit/UserDefaults.h"
#include "sdk/ZUGAMESDK/Src/Controller/ZUGameSDKWebView.h"
#include "sdk/ZUGAMESDK/Src/HTTP/PublisherForm.h"
#include "sdk/ZUGAMESDK/Src/Tools/Tools.h"
#include "sdk/ZUGAMESDK/Tool/SDKLog.h"
#include "sdk/ZUGAMESDK/Tool/SDKSettings.h"

namespace {

// The shared ball and its lock.
struct Shared {
    std::mutex lock;
    std::shared_ptr<SuspendBall> ball;  // guarded by lock
};
Shared& sharedBall() {
    static Shared s_shared;
    return s_shared;
}

constexpr double kItemWidth = 45;
constexpr double kItemStep = 50;
constexpr double kMenuHeight = 60;
// How far a hidden ball stands on the screen: half of it and 5 points more.
constexpr double kHalfHidden = 25;

// A user-defaults value as text: a number as its digits, anything else but a text as
// the empty text.
std::string defaultsText(const char* key) {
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
    Shared& one = sharedBall();
    {
        std::lock_guard<std::mutex> lock(one.lock);
        if (one.ball) return one.ball;
    }
    std::shared_ptr<SuspendBall> ball(new SuspendBall(frame));
    ball->m_pDelegate = delegate;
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
    if (!one.ball) one.ball = ball;
    return one.ball;
}

void SuspendBall::removeSuspendBall() {
    std::shared_ptr<SuspendBall> ball = shared();
    if (!ball) return;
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

SuspendBall::SuspendBall(const oskit::Rect& frame) : oskit::Button(frame) {}

SuspendBall::~SuspendBall() {
    if (m_pTimer) m_pTimer->invalidate();
    if (m_nOrientationObserver != 0) oskit::NotificationCenter::defaultCenter().removeObserver(m_nOrientationObserver);
}

void SuspendBall::setUp() {
    setCornerRadius(kSize / 2);
    setClipsToBounds(true);
    setImage(getImage("sdk_floatpoint_logo"), oskit::ControlState::Normal);
    setAccessibilityIdentifier("SuspendBall");
    std::weak_ptr<oskit::View> weak = weak_from_this();
    addTouchUpInsideAction([weak](oskit::Button&) {
        if (auto self = std::static_pointer_cast<SuspendBall>(weak.lock())) self->suspendBallShow();
    });
    m_pPan = std::make_shared<oskit::PanGestureRecognizer>([weak](oskit::GestureRecognizer& pan) {
        if (auto self = std::static_pointer_cast<SuspendBall>(weak.lock())) self->moveSuspend(pan);
    });
    addGestureRecognizer(m_pPan);
    m_nOrientationObserver = oskit::NotificationCenter::defaultCenter().addObserver(
        oskit::Device::kOrientationDidChangeNotification, [weak](const oskit::Notification&) {
            if (auto self = std::static_pointer_cast<SuspendBall>(weak.lock())) self->handleDeviceOrientationDidChange();
        });
    buildMenu();
    suspendBallShow();
    timerEnd();
}

void SuspendBall::addToView(oskit::View& view) {
    view.addSubview(shared_from_this());
    suspendBallShow();
}

// ---- The menu.

void SuspendBall::buildMenu() {
    if (m_pFunctionMenu) return;
    // As wide as its items, so that a tap reaches each of them in full.
    const double width = m_vTitleArr.empty() ? 0 : kItemStep * double(m_vTitleArr.size() - 1) + kItemWidth;
    m_pFunctionMenu = std::make_shared<oskit::View>(oskit::Rect{0, 0, width, kMenuHeight});
    m_pFunctionMenu->setAccessibilityIdentifier("functionMenu");
    std::weak_ptr<oskit::View> weak = weak_from_this();
    for (size_t i = 0; i < m_vTitleArr.size(); ++i) {
        const int tag = kFirstTag + int(i);
        auto item = std::make_shared<oskit::Button>(oskit::Rect{kItemStep * double(i), 0, kItemWidth, kMenuHeight});
        item->setTag(tag);
        auto icon = std::make_shared<oskit::ImageView>(getImage(m_vImageNameGroup[i]));
        icon->setFrame({5, 0, 40, 40});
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
        item->addTouchUpInsideAction([weak, tag](oskit::Button&) {
            if (auto self = std::static_pointer_cast<SuspendBall>(weak.lock())) self->menuBtnClicked(tag);
        });
        m_pFunctionMenu->addSubview(item);
    }
}

void SuspendBall::placeMenu() {
    const oskit::Rect ball = frame();
    oskit::Rect menu = m_pFunctionMenu->frame();
    menu.y = ball.y + (ball.height - menu.height) / 2;
    menu.x = center().x < screenWidth() / 2 ? ball.x + ball.width + 5 : ball.x - 20 - menu.width;
    m_pFunctionMenu->setFrame(menu);
}

void SuspendBall::openMenu() {
    if (oskit::View* parent = superview()) {
        placeMenu();
        parent->addSubview(m_pFunctionMenu);
    }
    m_bShowFunction = true;
    if (m_fnShow) m_fnShow(true);
    stopTimer();
}

void SuspendBall::closeMenu() {
    m_pFunctionMenu->removeFromSuperview();
    m_bShowFunction = false;
    if (m_fnClose) m_fnClose(false);
}

void SuspendBall::suspendBallShow() {
    const double x = frame().x;
    const double width = screenWidth();
    if (x == -kHalfHidden || x == width - kHalfHidden) {
        // Half hidden at an edge (x = -25 or width - 25): back on screen.
        slideTo(x < 0 ? 0 : width - kSize, frame().y, 0.5);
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
    if (page.empty() || !SDKSettings::isAllowedServer(page, why)) {
        SDKLOG("SuspendBall: item %d has no page it may open", tag);
        return;
    }
    const std::string url = page + "appType=ios&token=" + defaultsText("token") +
                            "&appInfo=" + defaultsText("ZUGAMEappId") + "_654_1";
    // Kept by the ball so that its load goes on; it is not put on screen.
    m_pPage = std::make_shared<ZUGameSDKWebView>();
    m_pPage->setDelegate(m_pZUDelegate);
    m_pPage->initWithUrl(url);
}

// ---- Moving.

void SuspendBall::slideTo(double x, double y, double seconds) {
    std::weak_ptr<oskit::View> weak = weak_from_this();
    oskit::View::animate(seconds, [weak, x, y] {
        if (auto self = weak.lock()) self->setFrame({x, y, self->frame().width, self->frame().height});
    });
}

void SuspendBall::moveSuspend(oskit::GestureRecognizer& pan) {
    oskit::View* parent = superview();
    if (parent == nullptr) return;
    stopTimer();
    if (m_bShowFunction) closeMenu();
    setCenter(pan.locationInView(parent));
    if (pan.state() != oskit::GestureRecognizer::State::Ended &&
        pan.state() != oskit::GestureRecognizer::State::Cancelled) {
        return;
    }
    const double width = screenWidth();
    const double height = screenHeight();
    double x = frame().x;
    double y = frame().y;
    if (x < 30) x = 0;
    if (x > width - 30) x = width - kSize;
    if (y > height - 30) y = height - kSize;
    if (y < 94) y = 64;
    slideTo(x, y, 0.5);
    if (m_bStickToScreen) judgeLeftOrRight();
}

void SuspendBall::judgeLeftOrRight() {
    const double width = screenWidth();
    const bool left = center().x < width / 2;
    const double x = left ? 0 : width - kSize;
    slideTo(x, frame().y, left ? 0.5 : 0.3);
    m_dEndX = x;
    m_dEndY = frame().y;
    timerEnd();
}

void SuspendBall::handleDeviceOrientationDidChange() {
    stopTimer();
    const int orientation = oskit::Device::current().orientation();
    const double width = screenWidth();
    const double height = screenHeight();
    oskit::Rect f = frame();
    if (orientation == 1 || orientation == 2) {
        if (f.x > width / 2 - 100) {
            f.x = width - 50;
            f.y = height / 2 - 100;
        }
        if (f.y > height / 2) f.y = height / 2;
    } else if (orientation == 3 || orientation == 4) {
        if (f.y > height) f.y = height / 2;
        if (f.x > width / 2 - 100) f.x = width - 50;
    }
    setFrame(f);
    timerEnd();
}

// ---- The hide timer.

void SuspendBall::timerEnd() {
    if (m_bShowFunction) return;
    stopTimer();
    std::shared_ptr<oskit::RunLoop> loop = oskit::RunLoop::main();
    if (!loop) return;
    std::weak_ptr<oskit::View> weak = weak_from_this();
    m_pTimer = loop->addTimer(std::chrono::duration_cast<oskit::Clock::duration>(std::chrono::duration<double>(kHideSeconds)),
                              false, [weak](oskit::Timer&) {
                                  if (auto self = std::static_pointer_cast<SuspendBall>(weak.lock())) self->timerAction();
                              });
}

void SuspendBall::timerAction() {
    m_pTimer.reset();
    if (m_dEndX < 0) return;
    slideTo(m_dEndX == 0 ? -kHalfHidden : screenWidth() - kHalfHidden, frame().y, 0.5);
}

void SuspendBall::stopTimer() {
    if (m_pTimer) m_pTimer->invalidate();
    m_pTimer.reset();
}
