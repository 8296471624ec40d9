// Picture and title placed against each other; see UIButtonTCImageTitleSpacing.h.
#include "sdk/ZUGAMESDK/Tool/UIButtonTCImageTitleSpacing.h"

#include <limits>

// Measures title and picture, then shifts both by edge insets so that they sit on the chosen sides
// with the gap between them. Each part moves by half the gap, and without a picture its size
// counts as zero. Both insets are written on every call, so an earlier style leaves nothing
// behind.
void UIButtonTCImageTitleSpacing::layoutButtonWithEdgeInsetsStyle(oskit::Button& button, int style, double space) {
    const oskit::Size title = oskit::Label::boundingSize(button.currentTitle(), button.currentTitleFont(),
                                                         std::numeric_limits<double>::infinity());
    const std::shared_ptr<const oskit::Image> picture = button.currentImage();
    const oskit::Size image = picture ? picture->size() : oskit::Size{};
    const double h = space / 2;
    oskit::EdgeInsets imageInsets, titleInsets;
    switch (style) {
        case ImageTop:
            // With a 60 by 20 title, a 24 by 24 picture and space 8, the picture gets {-24, 0, 0,
            // -60} and the title {0, -24, -28, 0}.
            imageInsets = {-title.height - h, 0, 0, -title.width};
            titleInsets = {0, -image.width, -image.height - h, 0};
            break;
        case ImageLeft:
            imageInsets = {0, -h, 0, h};
            titleInsets = {0, h, 0, -h};
            break;
        case ImageBottom:
            imageInsets = {0, 0, -title.height - h, -title.width};
            titleInsets = {-image.height - h, -image.width, 0, 0};
            break;
        case ImageRight:
            imageInsets = {0, title.width + h, 0, -title.width - h};
            titleInsets = {0, -image.width - h, 0, image.width + h};
            break;
        default: break;
    }
    button.setImageEdgeInsets(imageInsets);
    button.setTitleEdgeInsets(titleInsets);
}
