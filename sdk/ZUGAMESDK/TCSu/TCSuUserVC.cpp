// The user centre's account tab; see TCSuUserVC.h.
#include "sdk/ZUGAMESDK/TCSu/TCSuUserVC.h"

#include <string>

#include "oskit/NavigationController.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuLayout.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuOrderVC.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuSubNameVC.h"
#include "sdk/ZUGAMESDK/TCSu/TCUserMsgVC.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/Tool/UIColorXTExtention.h"

std::shared_ptr<oskit::Button> TCSuUserVC::button(const oskit::Rect& frame, const std::string& title,
                                                  std::function<void(TCSuUserVC&, const oskit::Button&)> action) {
    auto b = std::make_shared<oskit::Button>(frame);
    b->setTitle(title, oskit::ControlState::Normal);
    b->setTitleColor(UIColorXTExtention::colorWithHexString("#333333"), oskit::ControlState::Normal);
    b->setTitleFont({14, false}, oskit::ControlState::Normal);
    // The button belongs to this screen: its action must not keep the screen.
    std::weak_ptr<oskit::ViewController> weak = weak_from_this();
    b->addTouchUpInsideAction([weak, action](oskit::Button& sender) {
        if (auto self = std::static_pointer_cast<TCSuUserVC>(weak.lock())) action(*self, sender);
    });
    return b;
}

void TCSuUserVC::viewDidLoad() {
    const std::shared_ptr<oskit::View>& v = view();
    v->setBackgroundColor({1, 1, 1, 1});
    const double width = v->frame().width;
    const double top = TCSuLayout::navigationBarBottom() - 44;

    std::shared_ptr<oskit::Button> back = button({10, top + 10, 60, 25}, "返回",
                                                 [](TCSuUserVC& self, const oskit::Button&) { self.goBack(); });
    back->setAccessibilityIdentifier("goBack");
    v->addSubview(back);

    m_pBtnsView = std::make_shared<oskit::View>(oskit::Rect{15, top + 60, width - 30, 80});
    m_pBtnsView->setBackgroundColor({1, 1, 1, 1});
    v->addSubview(m_pBtnsView);
    const double w = (width - 30) / 2;
    const struct {
        int tag;
        const char* title;
    } shortcuts[] = {{11, "消息"}, {13, "预约"}};
    for (size_t i = 0; i < 2; ++i) {
        std::shared_ptr<oskit::Button> b =
            button({w * double(i), 0, w, 80}, shortcuts[i].title,
                   [](TCSuUserVC& self, const oskit::Button& sender) { self.goToOtherVC(sender); });
        b->setTag(shortcuts[i].tag);
        m_pBtnsView->addSubview(b);
    }
    m_pMsgNumL = std::make_shared<oskit::Label>(oskit::Rect{w - 40, 10, 24, 16});
    m_pMsgNumL->setFont({11, false});
    m_pMsgNumL->setTextColor({1, 1, 1, 1});
    m_pMsgNumL->setBackgroundColor(UIColorXTExtention::colorWithHexString("#FF4D4F"));
    m_pMsgNumL->setTextAlignment(oskit::TextAlignment::Center);
    m_pMsgNumL->setCornerRadius(8);
    m_pMsgNumL->setAccessibilityIdentifier("msgNumL");
    m_pMsgNumL->setHidden(true);
    m_pBtnsView->addSubview(m_pMsgNumL);

    std::shared_ptr<oskit::Button> logout = button({15, top + 160, width - 30, 44}, "退出登录",
                                                   [](TCSuUserVC& self, const oskit::Button&) { self.doLogout(); });
    logout->setAccessibilityIdentifier("doLogout");
    v->addSubview(logout);

    std::shared_ptr<oskit::Button> subNames = button({15, top + 220, width - 30, 44}, "小号管理",
                                                     [](TCSuUserVC& self, const oskit::Button&) { self.goToSubNameVC(); });
    subNames->setAccessibilityIdentifier("goToSubNameVC");
    v->addSubview(subNames);
}

void TCSuUserVC::viewWillAppear(bool animated) {
    if (oskit::NavigationController* nav = navigationController()) nav->setNavigationBarHidden(true, animated);
}

void TCSuUserVC::viewWillDisappear(bool animated) {
    if (oskit::NavigationController* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

void TCSuUserVC::doLogout() {
    // A copy: the callback takes the user centre, and this screen, down.
    if (std::function<void()> fn = m_fnLogout) fn();
}

void TCSuUserVC::goBack() {
    if (std::function<void()> fn = m_fnBack) fn();
}

void TCSuUserVC::goToOtherVC(const oskit::Button& sender) {
    oskit::NavigationController* nav = navigationController();
    if (nav == nullptr) return;
    if (sender.tag() == 11) {
        auto messages = std::make_shared<TCUserMsgVC>();
        std::weak_ptr<oskit::ViewController> weak = weak_from_this();
        messages->setRefreshBlock([weak] {
            if (auto self = std::static_pointer_cast<TCSuUserVC>(weak.lock())) self->countUnreadDown();
        });
        nav->pushViewController(messages, true);
        return;
    }
    nav->pushViewController(std::make_shared<TCSuOrderVC>(), true);
}

void TCSuUserVC::goToSubNameVC() {
    oskit::NavigationController* nav = navigationController();
    if (nav == nullptr) return;
    auto subNames = std::make_shared<TCSuSubNameVC>();
    std::weak_ptr<oskit::ViewController> weak = weak_from_this();
    subNames->setLogoutBlock([weak] {
        if (auto self = std::static_pointer_cast<TCSuUserVC>(weak.lock())) self->doLogout();
    });
    nav->pushViewController(subNames, true);
}

void TCSuUserVC::countUnreadDown() {
    if (!m_pMsgNumL) return;
    const int64_t old = JSONValue::intValue(m_pMsgNumL->text());
    m_pMsgNumL->setText(std::to_string(old - 1));
    if (old == 1) m_pMsgNumL->setHidden(true);
}
