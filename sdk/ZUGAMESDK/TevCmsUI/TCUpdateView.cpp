// The forced-update notice; see TCUpdateView.h.
#include "sdk/ZUGAMESDK/TevCmsUI/TCUpdateView.h"

#include <nlohmann/json.hpp>

#include "oskit/Application.h"
#include "oskit/Device.h"
#include "oskit/EventLog.h"
#include "sdk/ZUGAMESDK/API/VURizInitUtil.h"

TCUpdateView::TCUpdateView() : oskit::View({0, 0, kWidth, kHeight}) {
    m_pMessage = std::make_shared<oskit::Label>(oskit::Rect{20, 24, kWidth - 40, 60});
    m_pMessage->setText("发现新版本，请更新后继续游戏");
    m_pMessage->setNumberOfLines(0);
    m_pMessage->setTextAlignment(oskit::TextAlignment::Center);
    addSubview(m_pMessage);
    m_pButton = std::make_shared<oskit::Button>(oskit::Rect{40, kHeight - 60, kWidth - 80, 40});
    addSubview(m_pButton);
}

std::shared_ptr<TCUpdateView> TCUpdateView::ViewFromXib() {
    std::shared_ptr<TCUpdateView> view(new TCUpdateView());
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
    oskit::EventLog::shared().record("screen", {{"name", "TCUpdateView"}, {"action", "show"}});
}

std::shared_ptr<TCUpdateView> TCUpdateView::showOnKeyWindow() {
    oskit::View* window = oskit::Application::shared().keyWindow();
    if (window == nullptr) return nullptr;
    std::shared_ptr<TCUpdateView> view = ViewFromXib();
    showIn(*window, view);
    return view;
}

void TCUpdateView::goToUrl() {
    const std::optional<std::string>& url = VURizInitUtil::sharedInstance().updateUrl();
    if (url) oskit::Application::shared().openURL(*url);
}
