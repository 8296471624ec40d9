// The quick-login page; see TCQuickLoginView.h.
#include "common/util/WhileAlive.h"
#include "sdk/ZUGAMESDK/TCLogin/TCQuickLoginView.h"

#include "sdk/ZUGAMESDK/TCLogin/TCFormKit.h"

#include "oskit/Application.h"
#include "oskit/Button.h"
#include "sdk/ZUGAMESDK/API/TCHttpURL.h"
#include "sdk/ZUGAMESDK/Tool/ShareVale.h"

// Shows one button that hands the login over to another application. The press builds an address
// from the stored game id, asks the system whether it can be opened, and otherwise opens the
// download address with the stored channel.
std::shared_ptr<TCQuickLoginView> TCQuickLoginView::ViewFromXib() {
    std::shared_ptr<TCQuickLoginView> page(new TCQuickLoginView());
    page->setBackgroundColor({1, 1, 1, 1});
    auto button = std::make_shared<oskit::Button>(oskit::Rect{20, 110, 260, 44});
    button->setAccessibilityIdentifier("doBtnClick");
    button->setTitle("盒子快捷登录", oskit::ControlState::Normal);
    button->setBackgroundColor(TCFormKit::kAccent);
    button->setCornerRadius(6);
    page->addSubview(button);
    std::weak_ptr<TCQuickLoginView> weak = page;
    button->addTouchUpInsideAction(omsa::whileAlive(weak, [self = page.get()](oskit::Button&) { self->doBtnClick(); }));
    return page;
}

void TCQuickLoginView::doBtnClick() {
    ShareVale& store = ShareVale::sharedInstance();
    // An unset id is sent as the text "(null)": game id 12 makes the address end in
    // "quickLogin&12", no id in "quickLogin&(null)".
    const std::string box = std::string(GameBoxPushURL) + "quickLogin&" + store.gameID().value_or("(null)");
    oskit::Application& app = oskit::Application::shared();
    if (app.canOpenURL(box)) {
        app.openURL(box);
        // Returning here keeps the download page from opening as well.
        return;
    }
    app.openURL(GameBoxDownloadURL() + "?ag=" + store.chanelid().value_or("(null)"));
}
