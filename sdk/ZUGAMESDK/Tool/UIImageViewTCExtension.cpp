// Game icons in image views; see UIImageViewTCExtension.h.
#include "sdk/ZUGAMESDK/Tool/UIImageViewTCExtension.h"

#include "sdk/ZUGAMESDK/Tool/TCImageCache.h"
#include "sdk/ZUGAMESDK/Tool/UIImageTCColor.h"
#include "sdk/ZUGAMESDK/Tool/URLEncode.h"

// Chooses between a download through the shared cache and a bundled picture, used as placeholder
// or as the icon itself.
void UIImageViewTCExtension::setGameIconWithUrlStr(const std::shared_ptr<oskit::ImageView>& view,
                                                   const std::string& urlStr, const std::string& placeIcon) {
    if (!view) return;
    std::shared_ptr<const oskit::Image> icon = placeIcon.empty() ? nullptr : UIImageTCColor::sdkImageNamed(placeIcon);
    if (URLEncode::isURL(urlStr)) {
        TCImageCache::shared().setImage(view, urlStr, std::move(icon));
        return;
    }
    // Withdraws an earlier URL request, whose late reply would otherwise replace this icon.
    // Without an icon the view keeps its present picture.
    TCImageCache::shared().forget(view);
    if (icon) view->setImage(std::move(icon));
}
