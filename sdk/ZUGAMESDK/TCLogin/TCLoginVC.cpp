// The platform's login window; see TCLoginVC.h.
#include "sdk/ZUGAMESDK/TCLogin/TCLoginVC.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/util/ShownText.h"
#include "common/util/WhileAlive.h"
#include "oskit/Device.h"
#include "oskit/PhotoAlbum.h"
#include "oskit/ViewPainter.h"
#include "sdk/ZUGAMESDK/API/TCHttpURL.h"
#include "sdk/ZUGAMESDK/API/TCLoginAPI.h"
#include "sdk/ZUGAMESDK/TCLogin/TCLoadingHUD.h"
#include "sdk/ZUGAMESDK/TCLogin/TCLoginPage.h"
#include "sdk/ZUGAMESDK/TCLogin/TCLoginRzView.h"
#include "sdk/ZUGAMESDK/TCLogin/TCLoginWebView.h"
#include "sdk/ZUGAMESDK/TCLogin/TCNoticeVC.h"
#include "sdk/ZUGAMESDK/TCLogin/TCPhoneLoginView.h"
#include "sdk/ZUGAMESDK/TCLogin/TCPwdLoginView.h"
#include "sdk/ZUGAMESDK/TCLogin/TCQuickLoginView.h"
#include "sdk/ZUGAMESDK/TCLogin/TCRandomLoginView.h"
#include "sdk/ZUGAMESDK/TCLogin/TCSubView.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLHelperBtn.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLMessage.h"
#include "sdk/ZUGAMESDK/TevCmsUI/TCNavigationController.h"
#include "sdk/ZUGAMESDK/TevCmsUI/TCSuWebVC.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/Tool/ShareVale.h"

namespace {

// Carries a login from a tap on a page to the game's success callback as a chain of asynchronous
// steps. Phone and password logins share loginAnswer and loginRefusal, while a registration goes
// through the screenshot and then joins the password login. An accepted login leaves its result in
// m_pLoginData, which the real-name step and the final report read. Callbacks given to the server
// requests hold the controller weakly, so a late answer does not keep it alive; the delayed steps
// between them hold it strongly so that they finish.
constexpr int kFirstTag = 10;
// Title n belongs to the button tagged kFirstTag + n and to the page at x = 300 * n, so the order
// here must match the order of the pages in viewDidLoad.
const char* const kPageTitles[] = {"手机登录", "账号登录", "一键注册"};
// What a login the server refused without a message says.
const char* const kLoginFailed = "登录失败";

// A value that has no text form becomes an empty string, so callers need no check of their own.
std::string textOf(const nlohmann::json& v) { return JSONValue::text(v).value_or(""); }

// y grows downwards: a negative dy lifts the view and a positive one lowers it.
void moveY(oskit::View& view, double dy) {
    oskit::Rect f = view.frame();
    f.y += dy;
    view.setFrame(f);
}

}  // namespace

std::weak_ptr<TCLoginVC> TCLoginVC::weakSelf() { return self(); }

// The downcast holds because this object is a TCLoginVC. shared_from_this needs an existing shared
// owner, so neither this nor weakSelf may be used in a constructor.
std::shared_ptr<TCLoginVC> TCLoginVC::self() { return std::static_pointer_cast<TCLoginVC>(shared_from_this()); }

// The helper button is hidden here and comes back at the end of goBackToPreviousWindow. The
// callbacks are stored before the window is shown, because an automatic login may start as soon as
// the view loads.
std::shared_ptr<TCLoginVC> TCLoginVC::loadAlterLoginVCResultSuccess(SuccessBlock success, FailedBlock failed) {
    QDLHelperBtn::hide();
    auto controller = std::make_shared<TCLoginVC>();
    controller->m_fnSuccess = std::move(success);
    controller->m_fnFailed = std::move(failed);
    const oskit::Screen& screen = oskit::Screen::main();
    std::shared_ptr<oskit::Window> window = oskit::Window::create({0, 0, screen.width(), screen.height()});
    window->setRootViewController(std::make_shared<TCNavigationController>(controller));
    // This closes the ownership circle that keeps the window open even if the caller drops the
    // returned pointer; goBackToPreviousWindow breaks it by resetting the member.
    controller->m_pKeyWindow = window;
    // The window starts fully transparent so that the animation below has an alpha of 0 to fade
    // from.
    window->setBackgroundColor({0, 0, 0, 0});
    window->setHidden(false);
    std::weak_ptr<oskit::Window> weakWindow = window;
    oskit::View::animate(0.5, omsa::whileAlive(weakWindow, [w = window.get()] {
                             w->setBackgroundColor({0, 0, 0, 0.5});
                         }));
    return controller;
}

// The controller's own view stays transparent so that the window's dimming shows around the panel.
void TCLoginVC::loadView() {
    TCBaseVC::loadView();
    view()->setBackgroundColor({0, 0, 0, 0});
}

// The order matters: the panel comes first because everything else is placed in it, the buttons
// come before the scroll area, and the automatic login is last because its progress indicator
// needs the finished panel.
void TCLoginVC::viewDidLoad() {
    TCBaseVC::viewDidLoad();
    m_pLoginView = std::make_shared<oskit::View>(panelRestingFrame());
    m_pLoginView->setAccessibilityIdentifier("loginView");
    m_pLoginView->setBackgroundColor({1, 1, 1, 1});
    m_pLoginView->setCornerRadius(8);
    m_pLoginView->setClipsToBounds(true);
    view()->addSubview(m_pLoginView);

    m_pBtnsView = std::make_shared<oskit::View>(oskit::Rect{0, 0, kPanelWidth, 40});
    m_pBtnsView->setAccessibilityIdentifier("btnsView");
    m_pLoginView->addSubview(m_pBtnsView);
    std::weak_ptr<TCLoginVC> weak = weakSelf();
    for (int n = 0; n < 3; ++n) {
        // Gives x = 0, 100 and 200 with a width of 100. The height of 38 leaves the last 2 points
        // of the 40-point strip to the indicator.
        auto button = std::make_shared<oskit::Button>(oskit::Rect{n * kPanelWidth / 3, 0, kPanelWidth / 3, 38});
        button->setTag(kFirstTag + n);
        button->setTitle(kPageTitles[n], oskit::ControlState::Normal);
        button->setTitleFont({15, false}, oskit::ControlState::Normal);
        button->setTitleColor({0.4, 0.4, 0.4, 1}, oskit::ControlState::Normal);
        button->setTitleColor({0.96, 0.45, 0.13, 1}, oskit::ControlState::Selected);
        button->addTouchUpInsideAction(
            omsa::whileAlive(weak, [self = this](oskit::Button& b) { self->doTypeBtnClick(b); }));
        m_pBtnsView->addSubview(button);
        if (n == 0) m_pOneBtn = button.get();
    }
    m_pIndicator = std::make_shared<oskit::View>(oskit::Rect{0, 38, 40, 2});
    m_pIndicator->setBackgroundColor({0.96, 0.45, 0.13, 1});
    m_pBtnsView->addSubview(m_pIndicator);
    // The first button is selected by hand, since doTypeBtnClick would also move the scroll view,
    // which does not exist yet.
    m_pNowBtn = m_pOneBtn;
    m_pNowBtn->setSelected(true);
    // Only x changes: under the first button the centre is 50, so the 40-point bar covers 30 to
    // 70.
    m_pIndicator->setCenter({m_pNowBtn->center().x, m_pIndicator->center().y});

    m_pScrollView = std::make_shared<oskit::ScrollView>(oskit::Rect{0, 40, kPanelWidth, 270});
    m_pScrollView->setAccessibilityIdentifier("scrollView");
    // Three pages of 300 make 900 points of width; the zero height leaves nothing to scroll
    // vertically.
    m_pScrollView->setContentSize({3 * kPanelWidth, 0});
    m_pScrollView->setPagingEnabled(true);
    // The pointer from shared_from_this is typed as the controller's base, which is unrelated to
    // ScrollViewDelegate, so the cast across needs dynamic_pointer_cast.
    m_pScrollView->setDelegate(std::dynamic_pointer_cast<oskit::ScrollViewDelegate>(shared_from_this()));
    m_pLoginView->addSubview(m_pScrollView);
    // Asking for the pages here creates and wires them. The panel has to exist by now, because
    // pwdView hands it to its page. Their height of 270 and the 40-point strip fill the 310 of the
    // panel.
    phoneView()->setFrame({0, 0, 300, 270});
    pwdView()->setFrame({300, 0, 300, 270});
    randomView()->setFrame({600, 0, 300, 270});
    m_pScrollView->addSubview(phoneView());
    m_pScrollView->addSubview(pwdView());
    m_pScrollView->addSubview(randomView());

    // The panel comes in from above once the screen has appeared.
    moveY(*m_pLoginView, -kPanelShift);

    ShareVale& store = ShareVale::sharedInstance();
    // loginAccepted sets the style to 1, so this branch needs an earlier accepted login. An
    // account value that is not stored is sent as an empty string.
    if (store.loginStyle() == 1 && !store.isNotAutoLogin()) {
        pwdLoginWithName(store.userName().value_or(""), store.passWord().value_or(""));
    }
}

void TCLoginVC::viewWillAppear(bool animated) {
    TCBaseVC::viewWillAppear(animated);
    hiddenNavBar(true);
}

// The panel comes to rest in the middle of the screen from wherever it was: from above
// the first time, and where it already rests when the player comes back from a page
// pushed over the window.
void TCLoginVC::viewDidAppear(bool) {
    std::weak_ptr<oskit::View> panel = m_pLoginView;
    oskit::View::animate(0.5, omsa::whileAlive(panel, [self = this, p = m_pLoginView.get()] {
                             p->setFrame(self->panelRestingFrame());
                         }));
}

// In a view of 375 by 667 the middle is (187.5, 333.5) and the panel rests at (37.5, 178.5).
// Lifted by kPanelShift it starts at y = -421.5 with its lower edge at -111.5, out of sight.
oskit::Rect TCLoginVC::panelRestingFrame() {
    const oskit::Point middle = view()->bounds().center();
    return {middle.x - kPanelWidth / 2, middle.y - kPanelHeight / 2, kPanelWidth, kPanelHeight};
}

// Undoes the hiding done in viewWillAppear, so an agreement page pushed over this one gets the
// navigation bar.
void TCLoginVC::viewWillDisappear(bool) { hiddenNavBar(false); }

// ---- The views, made on first use.

void TCLoginVC::wirePage(TCLoginPage& page, void (TCLoginVC::*login)(const std::string&, const std::string&)) {
    // The member pointer decides what the page's login button does: phone login, password login or
    // registration. The two strings are passed on in the page's order.
    std::weak_ptr<TCLoginVC> weak = weakSelf();
    page.setLoginBlock(
        omsa::whileAlive(weak, [self = this, login](const std::string& first, const std::string& second) {
            ((*self).*login)(first, second);
        }));
    // The page gives the address first and the title second; goToProtocalVcWithName takes them the
    // other way round.
    page.setProtocolBlock(omsa::whileAlive(weak, [self = this](const std::string& url, const std::string& title) {
        self->goToProtocalVcWithName(title, url);
    }));
}

const std::shared_ptr<TCPhoneLoginView>& TCLoginVC::phoneView() {
    if (!m_pPhoneView) {
        m_pPhoneView = TCPhoneLoginView::ViewFromXib();
        wirePage(*m_pPhoneView, &TCLoginVC::phoneLoginWithNumber);
    }
    return m_pPhoneView;
}

const std::shared_ptr<TCPwdLoginView>& TCLoginVC::pwdView() {
    if (!m_pPwdView) {
        // The member is assigned before view() is called. If this is the first use of the
        // controller, view() runs viewDidLoad, which calls pwdView again; that inner call finds
        // the page and does not make a second one.
        m_pPwdView = TCPwdLoginView::ViewFromXib();
        wirePage(*m_pPwdView, &TCLoginVC::pwdLoginWithName);
        // Called for its effect: it loads the view so that m_pLoginView is set before the next
        // line passes it on.
        view();
        m_pPwdView->setLoginView(m_pLoginView);
    }
    return m_pPwdView;
}

const std::shared_ptr<TCRandomLoginView>& TCLoginVC::randomView() {
    if (!m_pRandomView) {
        m_pRandomView = TCRandomLoginView::ViewFromXib();
        // This page's login action registers a new account instead of logging in.
        wirePage(*m_pRandomView, &TCLoginVC::doRegisterWithName);
    }
    return m_pRandomView;
}

const std::shared_ptr<TCQuickLoginView>& TCLoginVC::quickView() {
    if (!m_pQuickView) m_pQuickView = TCQuickLoginView::ViewFromXib();
    return m_pQuickView;
}

const std::shared_ptr<TCLoginRzView>& TCLoginVC::rzView() {
    if (!m_pRzView) {
        m_pRzView = TCLoginRzView::ViewFromXib();
        // Covers the whole panel, page buttons included. The form's callbacks are set in
        // initGameView, when it is shown.
        m_pRzView->setFrame({0, 0, 300, 310});
    }
    return m_pRzView;
}

// The chooser is kept and reused; goToSuNameVC reloads its data for each showing. A picked
// sub-account comes back through callBackLoginWithModel.
const std::shared_ptr<TCSubView>& TCLoginVC::subNameView() {
    if (!m_pSubNameView) {
        m_pSubNameView = TCSubView::ViewFromXib();
        m_pSubNameView->setMyVC(shared_from_this());
        std::weak_ptr<TCLoginVC> weak = weakSelf();
        m_pSubNameView->setLoginBlock(omsa::whileAlive(
            weak,
            [self = this](const std::shared_ptr<TCSubViewModel>& model) { self->callBackLoginWithModel(model); }));
    }
    return m_pSubNameView;
}

const std::shared_ptr<TCLoginWebView>& TCLoginVC::webView() {
    if (!m_pWebView) m_pWebView = TCLoginWebView::ViewFromXib();
    return m_pWebView;
}

// ---- Page switching.

void TCLoginVC::doTypeBtnClick(oskit::Button& button) {
    if (&button == m_pNowBtn) return;
    m_pIndicator->setCenter({button.center().x, m_pIndicator->center().y});
    button.setSelected(true);
    if (m_pNowBtn != nullptr) m_pNowBtn->setSelected(false);
    m_pNowBtn = &button;
    // The tag gives the page: tag 12 leads to 300 * (12 - 10) = 600, the start of the third page.
    const double x = m_pScrollView->frame().width * (button.tag() - kFirstTag);
    m_pScrollView->setContentOffset({x, m_pScrollView->contentOffset().y}, false);
}

void TCLoginVC::scrollViewDidEndDecelerating(oskit::ScrollView& scrollView) {
    const double width = scrollView.frame().width;
    // A scroll view without width would make the division below meaningless.
    if (width <= 0) return;
    // A swipe that rests at 600 gives 600 / 300 = 2 and so tag 12. If no button carries the tag,
    // the cast gives null and the selection stays.
    const int index = static_cast<int>(std::trunc(scrollView.contentOffset().x / width));
    if (auto* button = dynamic_cast<oskit::Button*>(m_pBtnsView->viewWithTag(index + kFirstTag))) doTypeBtnClick(*button);
}

// ---- Logging in.

void TCLoginVC::pwdLoginWithName(const std::string& name, const std::string& pwd) {
    waitForLogin();
    TCLoginAPI::LonginWithUsername(name, pwd, loginAnswer(), loginRefusal());
}

void TCLoginVC::phoneLoginWithNumber(const std::string& phone, const std::string& code) {
    waitForLogin();
    TCLoginAPI::doPhoneYzmLoginWithNumber(phone, code, loginAnswer(), loginRefusal());
}

void TCLoginVC::waitForLogin() {
    // A login can be asked for before the view was ever loaded; without this call m_pLoginView
    // could be null on the next line.
    view();
    TCLoadingHUD::showHUDAddedTo(*m_pLoginView);
}

TCLoginAPI::LoginSuccess TCLoginVC::loginAnswer() {
    std::weak_ptr<TCLoginVC> weak = weakSelf();
    return omsa::whileAlive(weak,
                            [self = this](const std::shared_ptr<LoginResult>& result) { self->loginAccepted(result); });
}

TCLoginAPI::FailedCode TCLoginVC::loginRefusal() {
    std::weak_ptr<TCLoginVC> weak = weakSelf();
    return omsa::whileAlive(weak, [self = this](const nlohmann::json& message, const nlohmann::json& code) {
        self->loginRefused(message, code);
    });
}

// Unlike the automatic login in viewDidLoad, this does not look at the login style or the
// automatic-login setting.
void TCLoginVC::quickLogin() {
    ShareVale& store = ShareVale::sharedInstance();
    pwdLoginWithName(store.userName().value_or(""), store.passWord().value_or(""));
}

void TCLoginVC::loginAccepted(const std::shared_ptr<LoginResult>& result) {
    if (!result) return;
    ShareVale& store = ShareVale::sharedInstance();
    store.setUserName(JSONValue::text(result->userName));
    store.setPassWord(JSONValue::text(result->urserPwd));
    store.setSid(JSONValue::text(result->sid));
    store.setIsRz(JSONValue::text(result->isck));
    // Marks the stored account as usable for the automatic login of the next window.
    store.setLoginStyle(1);
    // Must be set before initGameView, whose delayed step reads it to decide about the real-name
    // form.
    m_pLoginData = result;
    initGameView();
}

void TCLoginVC::loginRefused(const nlohmann::json& message, const nlohmann::json& code) {
    // The indicator leaves the panel before the message is shown on it.
    TCLoadingHUD::hideHUDForView(*m_pLoginView);
    // A refusal without a message still tells the player, and the game, what it was.
    const std::string text = JSONValue::messageOr(message, kLoginFailed);
    QDLMessage::showMessage(text, m_pLoginView.get());
    // The game gets the same text as the player; a code without a text form arrives as an empty
    // string.
    reportFailure(text, textOf(code));
}

void TCLoginVC::reportFailure(const std::string& message, const std::string& code) {
    // The game may have given no callback, and calling an empty std::function throws.
    if (m_fnFailed) m_fnFailed(message, code);
}

void TCLoginVC::doRegisterWithName(const std::string& name, const std::string& pwd) {
    waitForLogin();
    std::weak_ptr<TCLoginVC> weak = weakSelf();
    TCLoginAPI::registerNewWithUsername(
        name, pwd,
        omsa::whileAlive(weak,
                         [self = this, name, pwd](const std::shared_ptr<RegisterResult>&) {
                             TCLoadingHUD::hideHUDForView(*self->m_pLoginView);
                             self->m_sName = name;
                             self->m_sPwd = pwd;
                             self->saveScreenshot();
                         }),
        omsa::whileAlive(weak, [self = this](const nlohmann::json& message) {
            TCLoadingHUD::hideHUDForView(*self->m_pLoginView);
            const std::string text = JSONValue::messageOr(message, kLoginFailed);
            QDLMessage::showMessage(text, self->m_pLoginView.get());
            // A registration refusal brings only a message, so the game gets this fixed code with
            // it.
            self->reportFailure(text, "-8");
        }));
}

// The login window (the panel with the new name and password) drawn into an opaque
// picture of the screen's size at its scale, saved to the photo album; the album's answer
// decides how the login goes on. The game's window under it is GL pixels, which no
// view painter draws: the picture shows the panel over black.
void TCLoginVC::saveScreenshot() {
    const oskit::Screen& screen = oskit::Screen::main();
    const double scale = screen.scale();
    // Points become pixels: 375 by 667 at scale 3 gives 1125 by 2001, and at four bytes a pixel a
    // buffer of 9,004,500 bytes.
    const int width = static_cast<int>(std::lround(screen.width() * scale));
    const int height = static_cast<int>(std::lround(screen.height() * scale));
    // Negative sizes are cut to 0 before the conversion to size_t, which would turn them into huge
    // numbers. The product is formed in size_t so that it does not overflow an int.
    std::vector<uint8_t> rgba(static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)) * 4, 0);
    // Every fourth byte is the alpha; with the colours at zero the picture starts as opaque black.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    const oskit::View* window = m_pKeyWindow.get();
    // Without a window of its own the controller uses the one its view is in, and isViewLoaded
    // keeps this lookup from loading the view.
    if (window == nullptr && isViewLoaded()) window = oskit::Window::windowOf(*view());
    if (window != nullptr && !rgba.empty()) {
        oskit::ViewPainter painter;
        painter.paint({window}, nullptr, rgba.data(), width, height, scale);
        // Painting may have written other alpha values, so the picture is made opaque again.
        for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    }
    // The completion keeps the controller until it has run.
    std::shared_ptr<TCLoginVC> keep = self();
    // Runs even when nothing was painted, because the login after a registration continues only
    // from the album's answer.
    oskit::PhotoAlbum::shared().writeImage(rgba, width, height,
                                           [keep](const std::string& error) { keep->imageDidFinishSaving(error); });
}

void TCLoginVC::imageDidFinishSaving(const std::string& error) {
    // A picture that could not be saved does not stop the new account: the login starts at once,
    // without the success message and its delay.
    if (!error.empty()) {
        pwdLoginWithName(m_sName, m_sPwd);
        return;
    }
    QDLMessage::showMessage(std::string("注册成功，已截图"), view().get());
    std::shared_ptr<TCLoginVC> keep = self();
    // The second leaves the message on screen before the progress indicator covers the panel.
    oskit::View::afterDelay(1, [keep] { keep->pwdLoginWithName(keep->m_sName, keep->m_sPwd); });
}

// ---- After the server accepted a login.

void TCLoginVC::initGameView() {
    std::shared_ptr<TCLoginVC> keep = self();
    oskit::View::afterDelay(1, [keep] {
        // Only an rz of 1 asks for the form; any other value, or no login data, goes straight to
        // the announcement.
        if (!keep->m_pLoginData || JSONValue::intValue(keep->m_pLoginData->rz) != 1) {
            keep->ShowOrHideNotice();
            return;
        }
        const std::shared_ptr<TCLoginRzView>& form = keep->rzView();
        form->setLoginData(keep->m_pLoginData);
        std::weak_ptr<TCLoginVC> weak = keep;
        // The controller owns the form, so the form's callbacks hold the controller weakly; a
        // strong hold would keep both alive for good.
        form->setRzBlock(omsa::whileAlive(weak, [self = keep.get()] {
            self->m_pLoginView->setHidden(true);
            self->ShowOrHideNotice();
        }));
        form->setGoToDetail(omsa::whileAlive(weak, [self = keep.get()] { self->goToDetailWebVc(); }));
        // Added last, when its data and callbacks are in place; it lies over the login pages.
        keep->m_pLoginView->addSubview(form);
    });
}

// Whatever the answer, the flow goes on to the sub-account chooser: at once when there is nothing
// to show, otherwise after the player closes the announcement.
void TCLoginVC::ShowOrHideNotice() {
    std::weak_ptr<TCLoginVC> weak = weakSelf();
    TCLoginAPI::GetNoticeWithSuccess(
        omsa::whileAlive(weak,
                         [self = this](const std::shared_ptr<GetNotice>& notice) {
                             // Hidden so that the announcement stands alone; goToSuNameVC shows
                             // the panel again.
                             self->m_pLoginView->setHidden(true);
                             TCLoadingHUD::hideHUDForView(*self->m_pLoginView);
                             ShareVale& store = ShareVale::sharedInstance();
                             const bool forced = notice && JSONValue::intValue(notice->status) == 1;
                             const bool fresh = notice && JSONValue::text(notice->noticeId) != store.noticeId();
                             // With id 7 stored, an announcement 7 is shown only if its status is
                             // 1, while an announcement 8 is shown with any status. One with null
                             // content is skipped in both cases.
                             if (!notice || notice->content.is_null() || !(forced || fresh)) {
                                 self->goToSuNameVC();
                                 return;
                             }
                             // Remembered as soon as it is about to be shown, so the same
                             // announcement no longer counts as new at the next login.
                             store.setNoticeId(JSONValue::text(notice->noticeId));
                             auto vc = std::make_shared<TCNoticeVC>();
                             std::weak_ptr<TCLoginVC> owner = self->weakSelf();
                             vc->setNoticeHiddenBlock([owner](TCNoticeVC& shown) {
                                 std::shared_ptr<TCLoginVC> window = owner.lock();
                                 // Removing the notice from its parent may release the last other
                                 // owner while its own callback is still running; this pointer
                                 // keeps it until the end.
                                 std::shared_ptr<oskit::ViewController> keep = shown.shared_from_this();
                                 // It leaves the screen as a screen does: its "hide" is written.
                                 shown.setOnScreen(false, false);
                                 shown.view()->removeFromSuperview();
                                 shown.removeFromParentViewController();
                                 if (window) window->goToSuNameVC();
                             });
                             self->view()->addSubview(vc->view());
                             vc->textView()->setText(
                                 omsa::shownText(textOf(notice->content), omsa::kMaxShownTextBytes, "TCNoticeVC"));
                             self->addChildViewController(vc);
                             // A child shown over the login window appears with it: its "show" is written.
                             if (self->isOnScreen()) vc->setOnScreen(true, false);
                         }),
        omsa::whileAlive(weak, [self = this](const nlohmann::json&, const nlohmann::json&) {
            TCLoadingHUD::hideHUDForView(*self->m_pLoginView);
            self->goToSuNameVC();
        }));
}

void TCLoginVC::goToSuNameVC() {
    const std::shared_ptr<TCSubView>& chooser = subNameView();
    chooser->loadData();
    m_pLoginView->addSubview(chooser);
    // The real-name step or the announcement may have hidden the panel, so it is shown again, now
    // with the chooser on top.
    m_pLoginView->setHidden(false);
}

void TCLoginVC::goToProtocalVcWithName(const std::string& title, const std::string& url) {
    auto page = std::make_shared<TCSuWebVC>();
    page->setName(title);
    page->setUrl(url);
    page->setIsShowSuperVc(true);
    // Without a navigation controller there is nothing to push onto, and the page is dropped.
    if (oskit::NavigationController* nav = navigationController()) nav->pushViewController(page, true);
}

void TCLoginVC::goToDetailWebVc() {
    const std::shared_ptr<TCLoginWebView>& page = webView();
    page->setName("防沉迷系统详情");
    // The path is joined without a separator, so the server address has to end with its own slash.
    page->setUrl(SerVerURL() + "Agreement/Information2");
    page->setIsShowMore(false);
    // Placed on the form and not on the panel, so going back from the page uncovers the form as it
    // was.
    rzView()->addSubview(page);
}

// ---- Reporting the picked sub-account.

void TCLoginVC::callBackLoginWithModel(const std::shared_ptr<TCSubViewModel>& model) {
    // A missing model does not use up the single report; a later valid pick still counts.
    if (m_bReported || !model) return;
    // Set before the animation starts, so a second pick during the 0.3 seconds is ignored.
    m_bReported = true;
    ShareVale& store = ShareVale::sharedInstance();
    store.setSubUserName(model->username);
    store.setXiaohao_id(model->xiaohao_id);
    std::shared_ptr<TCLoginVC> keep = self();
    std::weak_ptr<oskit::View> panel = m_pLoginView;
    oskit::View::animate(
        0.3, omsa::whileAlive(panel, [p = m_pLoginView.get()] { moveY(*p, kPanelShift); }), [keep, model](bool) {
            keep->loginSuccess(model->login_time.value_or(""), model->username.value_or(""), model->sign.value_or(""));
            keep->goBackToPreviousWindow();
        });
}

void TCLoginVC::loginSuccess(const std::string& loginTime, const std::string& userName, const std::string& sign) {
    const nlohmann::json rzStatus = m_pLoginData ? m_pLoginData->rzStatus : nlohmann::json();
    // Replaces the value loginAccepted stored from isck with the one from rzStatus. Without login
    // data rzStatus is a null JSON value, and the game gets an empty string for it.
    ShareVale::sharedInstance().setIsRz(JSONValue::text(rzStatus));
    if (m_fnSuccess) m_fnSuccess(loginTime, userName, sign, textOf(rzStatus));
    std::shared_ptr<QDLHelperBtn> button = QDLHelperBtn::shared();
    button->setFailedBlock(m_fnFailed);
    button->setLoginData(m_pLoginData);
    // Started last, when the button already has the failure callback and the login data.
    button->startTimer();
}

// Fades the dimming out, then hides and releases the window. The null checks cover a controller
// that has no window of its own or has already let it go.
void TCLoginVC::goBackToPreviousWindow() {
    std::shared_ptr<TCLoginVC> keep = self();
    oskit::View::animate(
        0.3,
        [keep] {
            if (keep->m_pKeyWindow) keep->m_pKeyWindow->setBackgroundColor({0, 0, 0, 0});
        },
        [keep](bool) {
            if (keep->m_pKeyWindow) keep->m_pKeyWindow->setHidden(true);
            // Ends the mutual ownership of window and controller; keep holds the controller until
            // this completion is done.
            keep->m_pKeyWindow.reset();
            if (!ShareVale::sharedInstance().isHideSuspend()) QDLHelperBtn::show();
        });
}
