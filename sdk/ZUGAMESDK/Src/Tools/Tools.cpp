// The facade's resources and window; see Tools.h.
#include "sdk/ZUGAMESDK/Src/Tools/Tools.h"

#include <filesystem>

#include "oskit/Device.h"
#include "sdk/ZUGAMESDK/Tool/ResourceBundles.h"

std::shared_ptr<const oskit::Image> Tools::imagesNamedFromCustomBundle(const std::string& name,
                                                                       const std::string& bundleName) {
    const std::string bundle = ResourceBundles::path(bundleName);
    if (bundle.empty()) return nullptr;
    std::filesystem::path file = std::filesystem::path(bundle) / name;
    if (!file.has_extension()) file += ".png";
    std::shared_ptr<const oskit::Image> image = oskit::Image::withContentsOfFile(file.string());
    return image;
}

std::shared_ptr<oskit::Window> Tools::applicationWindow() {
    for (const std::shared_ptr<oskit::Window>& window : oskit::Window::windows()) {
        if (!window->isHidden() && window->windowLevel() == oskit::Window::kLevelNormal) return window;
    }
    return nullptr;
}

bool Tools::isSmallScreen() {
    const oskit::Screen& screen = oskit::Screen::main();
    const double pixelsWide = screen.width() * screen.scale();
    const double pixelsHigh = screen.height() * screen.scale();
    return pixelsWide == 640 && (pixelsHigh == 960 || pixelsHigh == 1136);
}
