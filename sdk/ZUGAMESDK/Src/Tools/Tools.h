#pragma once
// Resources and the window of the game SDK facade: images of a resource bundle, and the
// game's window, on which the facade and its views show their
// toasts and views. Main thread.
#include <memory>
#include <string>

#include "oskit/Image.h"
#include "oskit/Window.h"

class Tools {
public:
    // The image NAME of BUNDLE.bundle (".png" added when the name has no extension): the
    // main bundle's, else the one beside the library (ResourceBundles.h), in the screen's
    // scale first (NAME@2x.png on a screen of scale 2); when there is none, an empty image
    // that carries the name, so that a view showing it is reported as missing a picture.
    static std::shared_ptr<const oskit::Image> imagesNamedFromCustomBundle(const std::string& name,
                                                                           const std::string& bundleName);
    // The application's window: the first shown at the normal level (the game's, made
    // visible first); null when none is shown.
    static std::shared_ptr<oskit::Window> applicationWindow();
    // Whether the screen's mode is one of the small ones, 640 x 960 or 640 x 1136
    // pixels, on which the facade's views use lower rows.
    static bool isSmallScreen();
};
