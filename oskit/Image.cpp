#include "oskit/Image.h"

#include <png.h>

namespace oskit {

std::shared_ptr<const Image> Image::withContentsOfFile(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return nullptr;
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return nullptr;
    }
    return std::make_shared<const Image>(static_cast<int>(image.width), static_cast<int>(image.height), std::move(pixels));
}

}  // namespace oskit
