#pragma once
// Stands in for UIImage: a picture read from a PNG file, kept as 8-bit RGBA pixels, rows
// from the top. Its size is in points; the scale is 1, so points and pixels agree.
// Immutable once read, so it may be shared by any number of views.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace oskit {

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

class Image {
public:
    // imageWithContentsOfFile: the PNG at path; null when the file is missing or is no
    // readable PNG.
    static std::shared_ptr<const Image> withContentsOfFile(const std::string& path);

    Image(int width, int height, std::vector<uint8_t> rgba)
        : m_nWidth(width), m_nHeight(height), m_vRGBA(std::move(rgba)) {}

    Size size() const { return {static_cast<double>(m_nWidth), static_cast<double>(m_nHeight)}; }
    int pixelWidth() const { return m_nWidth; }
    int pixelHeight() const { return m_nHeight; }
    const std::vector<uint8_t>& rgba() const { return m_vRGBA; }

private:
    int m_nWidth;
    int m_nHeight;
    std::vector<uint8_t> m_vRGBA;
};

}  // namespace oskit
