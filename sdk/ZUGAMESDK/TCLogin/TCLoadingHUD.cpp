// The progress indicator; see TCLoadingHUD.h.
#include "sdk/ZUGAMESDK/TCLogin/TCLoadingHUD.h"

#include "oskit/ActivityIndicator.h"

// Covers a view with a spinner and finds it again by searching the view's direct subviews for this
// type, so no separate record is kept. Shows are not counted: one hide removes the indicator
// however often it was shown.
TCLoadingHUD::TCLoadingHUD(const oskit::Rect& frame) : oskit::View(frame) {
    auto box = std::make_shared<oskit::View>(oskit::Rect{0, 0, 80, 80});
    box->setCenter(bounds().center());
    box->setBackgroundColor({0, 0, 0, 0.7});
    box->setCornerRadius(8);
    // The box declines touches, so a tap on it lands on the covering indicator.
    box->setUserInteractionEnabled(false);
    auto spinner = std::make_shared<oskit::ActivityIndicator>(oskit::Rect{20, 20, 40, 40});
    spinner->startAnimating();
    box->addSubview(spinner);
    addSubview(box);
}

TCLoadingHUD* TCLoadingHUD::HUDForView(oskit::View& view) {
    for (const auto& sub : view.subviews()) {
        if (auto* hud = dynamic_cast<TCLoadingHUD*>(sub.get())) return hud;
    }
    return nullptr;
}

void TCLoadingHUD::showHUDAddedTo(oskit::View& view) {
    if (TCLoadingHUD* hud = HUDForView(view)) {
        view.addSubview(hud->shared_from_this());  // to the front
        return;
    }
    // Plain new, because std::make_shared cannot reach the private constructor.
    view.addSubview(std::shared_ptr<TCLoadingHUD>(new TCLoadingHUD(view.bounds())));
}

void TCLoadingHUD::hideHUDForView(oskit::View& view) {
    if (TCLoadingHUD* hud = HUDForView(view)) hud->removeFromSuperview();
}
