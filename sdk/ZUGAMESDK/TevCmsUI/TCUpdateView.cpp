// The forced-update notice; see TCUpdateView.h.
#include "sdk/ZUGAMESDK/TevCmsUI/TCUpdateView.h"

#include "oskit/Application.h"
#include "oskit/Device.h"
#include "oskit/ViewController.h"
#include "oskit/Window.h"
#include "sdk/ZUGAMESDK/API/VURizInitUtil.h"

// Lays out a fixed panel with a message and a button, and connects the button to the update
// address. The constructor only builds the views; ViewFromXib adds the action, and showOnKeyWindow
// goes through it and showIn to put the panel on screen.
TCUpdateView::TCUpdateView() : oskit::View({0, 0, kWidth, kHeight}) {
    setBackgroundColor({1, 1, 1, 1});
    setCornerRadius(8);
    m_pMessage = std::make_shared<oskit::Label>(oskit::Rect{20, 24, kWidth - 40, 60});
    m_pMessage->setText("发现新版本，请更新后继续游戏");
    m_pMessage->setFont({15, false});
    m_pMessage->setNumberOfLines(0);
    m_pMessage->setTextAlignment(oskit::TextAlignment::Center);
    addSubview(m_pMessage);
    // 200 wide and centred, from y 100 to 140 in the panel's 160.
    m_pButton = std::make_shared<oskit::Button>(oskit::Rect{40, kHeight - 60, kWidth - 80, 40});
    m_pButton->setAccessibilityIdentifier("goToUrl");
    m_pButton->setTitle("立即更新", oskit::ControlState::Normal);
    m_pButton->setTitleColor({1, 1, 1, 1}, oskit::ControlState::Normal);
    m_pButton->setBackgroundColor({0.96, 0.45, 0.13, 1});
    m_pButton->setCornerRadius(6);
    addSubview(m_pButton);
}

std::shared_ptr<TCUpdateView> TCUpdateView::ViewFromXib() {
    std::shared_ptr<TCUpdateView> view(new TCUpdateView());
    view->setScreenName(view->className());
    // The view owns the button and the button its action, so a strong pointer here would keep the
    // notice alive for good.
    std::weak_ptr<TCUpdateView> weak = view;
    view->m_pButton->addTouchUpInsideAction([weak](oskit::Button&) {
        if (std::shared_ptr<TCUpdateView> self = weak.lock()) self->goToUrl();
    });
    return view;
}

void TCUpdateView::showIn(oskit::View& window, const std::shared_ptr<TCUpdateView>& view) {
    const oskit::Screen& screen = oskit::Screen::main();
    view->setCenter({screen.width() / 2, screen.height() / 2});
    window.addSubview(view);
}

std::shared_ptr<TCUpdateView> TCUpdateView::showOnKeyWindow() {
    std::shared_ptr<oskit::Window> window = oskit::Window::keyWindow();
    // Tested first, so no notice is made when there is nowhere to show it.
    if (!window) return nullptr;
    std::shared_ptr<TCUpdateView> view = ViewFromXib();
    showIn(*window, view);
    return view;
}

void TCUpdateView::goToUrl() {
    const std::optional<std::string>& url = VURizInitUtil::sharedInstance().updateUrl();
    // The address is read at the tap; while there is none, the tap does nothing.
    if (url) oskit::Application::shared().openURL(*url);
}
