/*
 * Sizes a new view to its image in points; a null image sets no frame.
 */
#include "oskit/ImageView.h"

namespace oskit {

ImageView::ImageView(std::shared_ptr<const Image> image) : m_pImage(std::move(image)) {
    if (m_pImage) setFrame({0, 0, m_pImage->size().width, m_pImage->size().height});
    setUserInteractionEnabled(false);
}

}  // namespace oskit
