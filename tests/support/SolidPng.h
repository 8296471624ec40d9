#pragma once
// Writes PNG files: given pixels, or one colour, for tests that need pictures of a given
// size.
#include <png.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace omsa_test {

// RGBA rows, top row first; false when the file cannot be written.
inline bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr) != 0;
}

// The colour is red, green, blue, alpha; false when the file cannot be written.
inline bool writeSolidPng(const std::string& path, int width, int height,
                          std::array<uint8_t, 4> rgba = {255, 255, 255, 255}) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        for (size_t c = 0; c < 4; ++c) pixels[i + c] = rgba[c];
    }
    return writePng(path, width, height, pixels);
}

}  // namespace omsa_test
