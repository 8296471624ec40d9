#pragma once
// Writes a PNG file of one colour, for tests that need pictures of a given size.
#include <png.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace omsa_test {

// The colour is red, green, blue, alpha; false when the file cannot be written.
inline bool writeSolidPng(const std::string& path, int width, int height,
                          std::array<uint8_t, 4> rgba = {255, 255, 255, 255}) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        for (size_t c = 0; c < 4; ++c) pixels[i + c] = rgba[c];
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr) != 0;
}

}  // namespace omsa_test
