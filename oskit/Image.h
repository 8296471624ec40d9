#pragma once
// Stands in for UIImage: a picture read from a PNG or JPEG file, kept as 8-bit RGBA
// pixels, rows from the top. Its size is in points: its pixels over its scale, which a
// file named NAME@2x.png or NAME@3x.png gives (1 for any other). Immutable once read, so
// it may be shared by any number of views. An image keeps the file name it was asked by,
// which dumps show.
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

// UIEdgeInsets: how far each edge of a rectangle moves inwards (negative: outwards); an
// image's caps, the edges that keep their size when it is stretched.
struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    bool operator==(const EdgeInsets&) const = default;
};

class Image {
public:
    // imageWithContentsOfFile: the PNG or JPEG at path; null when the file is missing or
    // is no readable picture.
    static std::shared_ptr<const Image> withContentsOfFile(const std::string& path);
    // imageWithData: the PNG or JPEG in the bytes; null when they hold no readable picture.
    // A picture of more than 64 megapixels is refused.
    static std::shared_ptr<const Image> withData(const std::string& bytes);
    // imageNamed: the bundle's resource of that name (".png" added when it has no
    // extension; a whole path names a file outside the bundle), in the screen's scale
    // first: NAME@2x.png on a screen of 2 pixels a point, then NAME.png, then the other
    // scales from the largest. A missing or unreadable file gives an empty image (0 by 0)
    // that still carries the name, so that screens built in code show which picture they
    // want.
    static std::shared_ptr<const Image> named(const std::string& name);

    Image(int width, int height, std::vector<uint8_t> rgba, double scale = 1)
        : m_nWidth(width), m_nHeight(height), m_vRGBA(std::move(rgba)), m_dScale(scale > 0 ? scale : 1) {}

    Size size() const { return {m_nWidth / m_dScale, m_nHeight / m_dScale}; }
    // Pixels a point.
    double scale() const { return m_dScale; }
    int pixelWidth() const { return m_nWidth; }
    int pixelHeight() const { return m_nHeight; }
    const std::vector<uint8_t>& rgba() const { return m_vRGBA; }
    // resizableImageWithEdgeInsets: (stretch mode) a copy drawn in any size by keeping
    // the caps as they are and stretching what lies between them; caps that leave nothing
    // between stretch the whole image.
    std::shared_ptr<const Image> resizableImage(const EdgeInsets& caps) const;
    const EdgeInsets& capInsets() const { return m_kCaps; }
    bool isResizable() const { return m_kCaps != EdgeInsets{}; }
    // imageWithRenderingMode: template: a copy whose colours are dropped where a view with
    // a tint colour shows it: only its alpha counts, painted in the tint.
    std::shared_ptr<const Image> templateImage() const;
    bool isTemplate() const { return m_bTemplate; }

    // The file name (without its folder), empty for an image made from pixels.
    const std::string& name() const { return m_sName; }
    void setName(std::string name) { m_sName = std::move(name); }

private:
    int m_nWidth;
    int m_nHeight;
    std::vector<uint8_t> m_vRGBA;
    double m_dScale = 1;
    EdgeInsets m_kCaps;
    bool m_bTemplate = false;
    std::string m_sName;
};

}  // namespace oskit
