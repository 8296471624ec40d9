// The facade's resources and window; see Tools.h.
#include "sdk/ZUGAMESDK/Src/Tools/Tools.h"

#include "oskit/Device.h"
#include "oskit/Image.h"
#include "sdk/ZUGAMESDK/Tool/ResourceBundles.h"

// Answers the facade's questions about its surroundings: a picture from a resource bundle, the
// window to present on, and whether the screen is small. Nothing is cached here, so a call
// reflects the windows and screen of that moment.
std::shared_ptr<const oskit::Image> Tools::imagesNamedFromCustomBundle(const std::string& name,
                                                                       const std::string& bundleName) {
    const std::string image = ResourceBundles::imageName(bundleName, name);
    // A bundle found nowhere: the miss carries the name it was asked by.
    return oskit::Image::named(!image.empty() ? image : bundleName + ".bundle/" + name);
}

std::shared_ptr<oskit::Window> Tools::applicationWindow() {
    for (const std::shared_ptr<oskit::Window>& window : oskit::Window::windows()) {
        if (!window->isHidden() && window->windowLevel() == oskit::Window::kLevelNormal) return window;
    }
    return nullptr;
}

bool Tools::isSmallScreen() {
    const oskit::Screen& screen = oskit::Screen::main();
    // Screen size times scale gives pixels: 320 x 568 at scale 2 becomes 640 x 1136, which counts
    // as small.
    const double pixelsWide = screen.width() * screen.scale();
    const double pixelsHigh = screen.height() * screen.scale();
    return pixelsWide == 640 && (pixelsHigh == 960 || pixelsHigh == 1136);
}
