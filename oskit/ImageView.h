#pragma once
// Stands in for UIImageView: a view that shows one image. Created with an image, it
// takes the image's size; unlike other views it takes no touches until user interaction
// is switched on, as in UIKit.
#include <memory>

#include "oskit/Image.h"
#include "oskit/View.h"

namespace oskit {

class ImageView : public View {
public:
    // The frame is (0, 0) with the image's size; a null image gives a zero size.
    explicit ImageView(std::shared_ptr<const Image> image);
    const char* className() const override { return "ImageView"; }

    const std::shared_ptr<const Image>& image() const { return m_pImage; }
    // Changes the picture; the frame stays.
    void setImage(std::shared_ptr<const Image> image) { m_pImage = std::move(image); }
    // The colour a template image is painted in (the system's blue unless set).
    const Color& tintColor() const { return m_kTint; }
    void setTintColor(const Color& color) { m_kTint = color; }

    // How the image fills the frame (contentMode): stretched over all of it (unless set),
    // or shown whole at its own aspect, as large as fits, centred.
    enum class ContentMode { ScaleToFill, ScaleAspectFit };
    ContentMode contentMode() const { return m_eContentMode; }
    void setContentMode(ContentMode mode) { m_eContentMode = mode; }

private:
    std::shared_ptr<const Image> m_pImage;
    Color m_kTint{0, 122.0 / 255, 1, 1};
    ContentMode m_eContentMode = ContentMode::ScaleToFill;
};

}  // namespace oskit
