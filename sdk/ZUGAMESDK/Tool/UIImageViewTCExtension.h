#pragma once
// Game icons in image views, by URL or by name. Main thread.
#include <memory>
#include <string>

#include "oskit/ImageView.h"

class UIImageViewTCExtension {
public:
    // A URL (URLEncode::isURL) is shown through the image cache (TCImageCache) with the
    // resource bundle's picture placeIcon meanwhile (none when placeIcon is empty); any
    // other text shows the picture placeIcon when that name is not empty.
    static void setGameIconWithUrlStr(const std::shared_ptr<oskit::ImageView>& view, const std::string& urlStr,
                                      const std::string& placeIcon);
};
