#include "oskit/Image.h"

#include <png.h>

#include <filesystem>

#include "oskit/Home.h"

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
    auto out = std::make_shared<Image>(static_cast<int>(image.width), static_cast<int>(image.height), std::move(pixels));
    out->setName(std::filesystem::path(path).filename().string());
    return out;
}

std::shared_ptr<const Image> Image::named(const std::string& name) {
    std::string file = name;
    if (std::filesystem::path(file).extension().empty()) file += ".png";
    if (auto image = withContentsOfFile(Bundle::main().resourcePath() + "/" + file)) return image;
    auto empty = std::make_shared<Image>(0, 0, std::vector<uint8_t>{});
    empty->setName(std::filesystem::path(file).filename().string());
    return empty;
}

}  // namespace oskit
