// A bar button item around a custom button; see UIBarButtonItemExtension.h.
#include "sdk/ZUGAMESDK/Tool/UIBarButtonItemExtension.h"

// Builds a button with its pictures, size and action, then wraps it as the custom view of a bar
// item that carries the same identifier.
oskit::BarButtonItem UIBarButtonItemExtension::itemWithAction(const std::string& identifier,
                                                              std::function<void()> action, const std::string& image,
                                                              const std::string& highImage, oskit::Size size) {
    std::shared_ptr<const oskit::Image> normal = oskit::Image::named(image);
    // Only the width is tested, and the whole size is replaced: {0, 44} with a 20 by 22 picture
    // gives 20 by 22.
    if (size.width == 0) size = normal->size();
    auto button = std::make_shared<oskit::Button>(oskit::Rect{0, 0, size.width, size.height});
    button->setBackgroundImage(normal, oskit::ControlState::Normal);
    button->setBackgroundImage(oskit::Image::named(highImage), oskit::ControlState::Highlighted);
    button->setAccessibilityIdentifier(identifier);
    // Calling an empty std::function throws, so without an action no handler is added.
    if (action) button->addTouchUpInsideAction([action = std::move(action)](oskit::Button&) { action(); });
    oskit::BarButtonItem item;
    item.customView = button;
    item.identifier = identifier;
    return item;
}
