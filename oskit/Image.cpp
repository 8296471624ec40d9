#include "oskit/Image.h"

#include <png.h>

#include <filesystem>

#include "oskit/Home.h"

namespace oskit {

namespace {

// The pixels of a PNG whose header was read into image; null when they cannot be read.
std::shared_ptr<Image> finishRead(png_image& image) {
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return nullptr;
    }
    return std::make_shared<Image>(static_cast<int>(image.width), static_cast<int>(image.height), std::move(pixels));
}

}  // namespace

std::shared_ptr<const Image> Image::withContentsOfFile(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return nullptr;
    std::shared_ptr<Image> out = finishRead(image);
    if (out) out->setName(std::filesystem::path(path).filename().string());
    return out;
}

std::shared_ptr<const Image> Image::withData(const std::string& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (bytes.empty() || !png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return nullptr;
    return finishRead(image);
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
