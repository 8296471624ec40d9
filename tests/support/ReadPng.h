#pragma once
// Reads a PNG file as 8-bit RGBA rows, top row first, for tests that check pictures the
// program wrote.
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace omsa_test {

// False when the file is no PNG.
inline bool readPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return false;
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
}

}  // namespace omsa_test
