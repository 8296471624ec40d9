// Drawing the view tree over a frame; see ViewPainter.h.
#include "oskit/ViewPainter.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>

#include "oskit/ActivityIndicator.h"
#include "oskit/Button.h"
#include "oskit/Clock.h"
#include "oskit/Color.h"
#include "oskit/Font.h"
#include "oskit/ImageView.h"
#include "oskit/Label.h"
#include "oskit/TextField.h"
#include "oskit/TextLayout.h"
#include "oskit/TextView.h"
#include "oskit/WebView.h"

namespace oskit {

namespace {

// How many entries each cache keeps before it is emptied.
constexpr size_t kMaxGlyphs = 4096;
constexpr size_t kMaxTexts = 512;
constexpr size_t kMaxImages = 128;
// An image scaled to more pixels than this, or a text that would take more, is not
// kept: the image is sampled where it shows, the text is not drawn.
constexpr double kMaxScaledPixels = 4096.0 * 4096.0;
// How much taller than a text view a line of its text may be (points) before the report
// says the view cuts it.
constexpr double kCutSlack = 0.5;

// A rectangle of whole pixels, right and bottom outside.
struct PixelRect {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    PixelRect intersect(const PixelRect& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
};

// A coordinate in whole pixels; a view far off the screen (or not a number) stays within
// the range an int holds.
int toPixel(double v) {
    if (!(v == v)) return 0;
    return static_cast<int>(std::lround(std::clamp(v, -1e8, 1e8)));
}

// A rectangle in pixels, not rounded.
struct Box {
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;
    double width() const { return x1 - x0; }
    double height() const { return y1 - y0; }
    PixelRect pixels() const {
        return {toPixel(std::floor(x0)), toPixel(std::floor(y0)), toPixel(std::ceil(x1)), toPixel(std::ceil(y1))};
    }
    PixelRect rounded() const { return {toPixel(x0), toPixel(y0), toPixel(x1), toPixel(y1)}; }
};

struct Frame {
    uint8_t* rgba;
    int width;
    int height;
    uint8_t* at(int x, int y) const { return rgba + (static_cast<size_t>(y) * static_cast<size_t>(width) + x) * 4; }
};

uint8_t toByte(double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

// Source over: the colour c at coverage a (0 to 255) over the pixel.
inline void blend(uint8_t* p, const uint8_t c[3], unsigned a) {
    if (a == 0) return;
    if (a >= 255) {
        p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
        return;
    }
    const unsigned na = 255 - a;
    p[0] = static_cast<uint8_t>((c[0] * a + p[0] * na + 127) / 255);
    p[1] = static_cast<uint8_t>((c[1] * a + p[1] * na + 127) / 255);
    p[2] = static_cast<uint8_t>((c[2] * a + p[2] * na + 127) / 255);
    p[3] = static_cast<uint8_t>(a + (p[3] * na + 127) / 255);
}

// The part of pixel [i, i + 1) that [lo, hi) covers.
inline double span(int i, double lo, double hi) { return std::clamp(std::min(i + 1.0, hi) - std::max<double>(i, lo), 0.0, 1.0); }

// The radii of a box's corners, in pixels.
struct Radii {
    double topLeft = 0;
    double topRight = 0;
    double bottomLeft = 0;
    double bottomRight = 0;
    Radii() = default;
    Radii(double all) : topLeft(all), topRight(all), bottomLeft(all), bottomRight(all) {}
    Radii(double tl, double tr, double bl, double br) : topLeft(tl), topRight(tr), bottomLeft(bl), bottomRight(br) {}
    double largest() const { return std::max({topLeft, topRight, bottomLeft, bottomRight}); }
    // The radius of the corner nearest to (px, py) in the box.
    double at(const Box& b, double px, double py) const {
        const bool left = px < (b.x0 + b.x1) / 2, top = py < (b.y0 + b.y1) / 2;
        return top ? (left ? topLeft : topRight) : (left ? bottomLeft : bottomRight);
    }
    Radii inset(double by) const {
        return {std::max(0.0, topLeft - by), std::max(0.0, topRight - by), std::max(0.0, bottomLeft - by),
                std::max(0.0, bottomRight - by)};
    }
};

// How far the point (px, py) lies outside the rounded box (negative inside), in pixels.
double distanceTo(double px, double py, const Box& b, const Radii& radii) {
    const double r = radii.at(b, px, py);
    const double hx = b.width() / 2, hy = b.height() / 2;
    const double qx = std::abs(px - (b.x0 + hx)) - hx + r, qy = std::abs(py - (b.y0 + hy)) - hy + r;
    return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - r;
}

// How much of the pixel at (x, y) lies inside the box with its rounded corners.
double coverage(int x, int y, const Box& b, const Radii& radii) {
    double c = span(x, b.x0, b.x1) * span(y, b.y0, b.y1);
    if (c <= 0) return c;
    const double px = x + 0.5, py = y + 0.5;
    const double r = radii.at(b, px, py);
    if (r <= 0) return c;
    const double cx = px < b.x0 + r ? b.x0 + r : px > b.x1 - r ? b.x1 - r : px;
    const double cy = py < b.y0 + r ? b.y0 + r : py > b.y1 - r ? b.y1 - r : py;
    if (cx == px || cy == py) return c;
    const double d = std::hypot(px - cx, py - cy);
    return std::min(c, std::clamp(r - d + 0.5, 0.0, 1.0));
}

// Fills the box (its corners rounded by r) with the colour at alpha, within clip; with an
// inner box, only the ring between the two (a border).
void fill(const Frame& f, const PixelRect& clip, const Box& b, const Radii& r, const Color& color, double alpha,
          const Box* inner = nullptr, const Radii& innerRadius = {}) {
    const double a = std::clamp(color.alpha * alpha, 0.0, 1.0);
    if (a <= 0) return;
    const PixelRect area = b.pixels().intersect(clip).intersect({0, 0, f.width, f.height});
    if (area.empty()) return;
    const uint8_t c[3] = {toByte(color.red), toByte(color.green), toByte(color.blue)};
    const unsigned full = toByte(a);
    // Rows and columns wholly inside, away from the corners: one coverage for all.
    const double band = std::max(r.largest(), 0.0);
    for (int y = area.y0; y < area.y1; ++y) {
        const bool innerRow = y >= b.y0 + band && y + 1 <= b.y1 - band;
        uint8_t* p = f.at(area.x0, y);
        for (int x = area.x0; x < area.x1; ++x, p += 4) {
            double cov;
            if (innerRow && x >= b.x0 && x + 1 <= b.x1) {
                cov = 1;
            } else {
                cov = coverage(x, y, b, r);
            }
            if (inner != nullptr && cov > 0) cov -= coverage(x, y, *inner, innerRadius);
            if (cov <= 0) continue;
            blend(p, c, cov >= 1 ? full : static_cast<unsigned>(std::lround(full * cov)));
        }
    }
}

// An alpha mask (a rasterised text) drawn in a colour, its top left at (x, y).
struct Mask {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> alpha;
};

void drawMask(const Frame& f, const PixelRect& clip, const Mask& m, int x, int y, const Color& color, double alpha) {
    const double a = std::clamp(color.alpha * alpha, 0.0, 1.0);
    if (a <= 0) return;
    const PixelRect area = PixelRect{x, y, x + m.width, y + m.height}.intersect(clip).intersect({0, 0, f.width, f.height});
    if (area.empty()) return;
    const uint8_t c[3] = {toByte(color.red), toByte(color.green), toByte(color.blue)};
    const unsigned scale = toByte(a);
    for (int py = area.y0; py < area.y1; ++py) {
        const uint8_t* src = &m.alpha[static_cast<size_t>(py - y) * static_cast<size_t>(m.width) + (area.x0 - x)];
        uint8_t* p = f.at(area.x0, py);
        for (int px = area.x0; px < area.x1; ++px, ++src, p += 4) {
            if (*src != 0) blend(p, c, (*src * scale + 127) / 255);
        }
    }
}

// An image already scaled to its place drawn with its top left at (x, y).
struct Scaled {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

void drawScaled(const Frame& f, const PixelRect& clip, const Scaled& s, int x, int y, double alpha) {
    const unsigned k = toByte(alpha);
    if (k == 0) return;
    const PixelRect area = PixelRect{x, y, x + s.width, y + s.height}.intersect(clip).intersect({0, 0, f.width, f.height});
    if (area.empty()) return;
    for (int py = area.y0; py < area.y1; ++py) {
        const uint8_t* src = &s.rgba[(static_cast<size_t>(py - y) * static_cast<size_t>(s.width) + (area.x0 - x)) * 4];
        uint8_t* p = f.at(area.x0, py);
        for (int px = area.x0; px < area.x1; ++px, src += 4, p += 4) {
            blend(p, src, k == 255 ? src[3] : (src[3] * k + 127) / 255);
        }
    }
}

// How the pixels along one side of a drawn image map to the image's own: a resizable
// image keeps its caps (lo and hi, at the start and the end) at their size and stretches
// what lies between them; any other image, or one whose caps leave nothing to stretch on
// either side, stretches evenly.
struct Axis {
    int dst = 0;  // pixels drawn
    int src = 0;  // the image's pixels
    double srcLo = 0, srcHi = 0, dstLo = 0, dstHi = 0;

    // The caps lo and hi are in points; the image has imageScale pixels a point, the
    // screen screenScale.
    static Axis of(int dst, int src, double lo, double hi, double imageScale, double screenScale) {
        Axis a{dst, src};
        if (lo > 0 || hi > 0) {
            a.srcLo = std::max(lo, 0.0) * imageScale, a.srcHi = std::max(hi, 0.0) * imageScale;
            a.dstLo = std::max(lo, 0.0) * screenScale, a.dstHi = std::max(hi, 0.0) * screenScale;
        }
        return a;
    }
    // The image coordinate (pixel centres at whole numbers) of the drawn pixel i.
    double at(int i) const {
        const double c = i + 0.5;
        double v;
        if (dstLo + dstHi <= 0 || src - srcLo - srcHi <= 0 || dst - dstLo - dstHi <= 0) {
            v = c * src / dst;
        } else if (c < dstLo) {
            v = c * srcLo / dstLo;
        } else if (c > dst - dstHi) {
            v = src - (dst - c) * srcHi / dstHi;
        } else {
            v = srcLo + (c - dstLo) * (src - srcLo - srcHi) / (dst - dstLo - dstHi);
        }
        return std::clamp(v - 0.5, 0.0, src - 1.0);
    }
};

// How an image is drawn into a rectangle: its two axes and, for a template image, the
// tint its alpha is painted in.
struct Placement {
    Axis x;
    Axis y;
    const Color* tint = nullptr;
};

// The image's colour at pixel (x, y) of its placement: bilinear between pixel centres,
// colours weighted by their alpha so that clear pixels lend none.
void sample(const Image& image, const Placement& at, int x, int y, uint8_t out[4]) {
    const int iw = image.pixelWidth(), ih = image.pixelHeight();
    const std::vector<uint8_t>& src = image.rgba();
    const double fx = at.x.at(x), fy = at.y.at(y);
    const int x0 = static_cast<int>(fx), x1 = std::min(x0 + 1, iw - 1);
    const int y0 = static_cast<int>(fy), y1 = std::min(y0 + 1, ih - 1);
    const double tx = fx - x0, ty = fy - y0;
    const uint8_t* p[4] = {&src[(static_cast<size_t>(y0) * iw + x0) * 4], &src[(static_cast<size_t>(y0) * iw + x1) * 4],
                           &src[(static_cast<size_t>(y1) * iw + x0) * 4], &src[(static_cast<size_t>(y1) * iw + x1) * 4]};
    const double w[4] = {(1 - tx) * (1 - ty), tx * (1 - ty), (1 - tx) * ty, tx * ty};
    double acc[4] = {0, 0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        const double wa = w[k] * p[k][3];
        acc[0] += p[k][0] * wa, acc[1] += p[k][1] * wa, acc[2] += p[k][2] * wa, acc[3] += wa;
    }
    if (at.tint != nullptr) {
        out[0] = toByte(at.tint->red), out[1] = toByte(at.tint->green), out[2] = toByte(at.tint->blue);
        out[3] = static_cast<uint8_t>(std::lround(std::min(acc[3] * std::clamp(at.tint->alpha, 0.0, 1.0), 255.0)));
        return;
    }
    for (int k = 0; k < 3; ++k) out[k] = acc[3] > 0 ? static_cast<uint8_t>(std::lround(std::min(acc[k] / acc[3], 255.0))) : 0;
    out[3] = static_cast<uint8_t>(std::lround(std::min(acc[3], 255.0)));
}

bool readable(const Image& image) {
    return image.pixelWidth() > 0 && image.pixelHeight() > 0 &&
           image.rgba().size() >= static_cast<size_t>(image.pixelWidth()) * static_cast<size_t>(image.pixelHeight()) * 4;
}

// The image drawn into its placement's pixels.
Scaled scale(const Image& image, const Placement& at) {
    const int width = at.x.dst, height = at.y.dst;
    Scaled out{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * static_cast<size_t>(height) * 4)};
    uint8_t* d = out.rgba.data();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, d += 4) sample(image, at, x, y, d);
    return out;
}

// The image scaled to the rectangle, sampled pixel by pixel where it shows: for images
// too large to keep scaled.
void drawSampled(const Frame& f, const PixelRect& clip, const Image& image, const PixelRect& at,
                 const Placement& placement, double alpha) {
    const unsigned k = toByte(alpha);
    const PixelRect area = at.intersect(clip).intersect({0, 0, f.width, f.height});
    if (k == 0 || area.empty()) return;
    uint8_t c[4];
    for (int py = area.y0; py < area.y1; ++py) {
        uint8_t* p = f.at(area.x0, py);
        for (int px = area.x0; px < area.x1; ++px, p += 4) {
            sample(image, placement, px - at.x0, py - at.y0, c);
            blend(p, c, k == 255 ? c[3] : (c[3] * k + 127) / 255);
        }
    }
}

}  // namespace

// ---- What the painter keeps between frames ----

struct ViewPainter::Caches {
    // A text drawn into a mask: its block of lines starts at (pad, pad).
    // The pixels of a text in one colour: the text's own (no colour) or a run's.
    struct Layer {
        std::optional<Color> color;
        Mask mask;
    };
    struct Text {
        std::vector<Layer> layers;
        std::u32string missing;  // characters no font has
        int pad = 0;
        double blockWidth = 0;   // pixels
        double blockHeight = 0;  // pixels
    };
    struct ScaledImage {
        std::weak_ptr<const Image> image;
        Scaled pixels;
    };

    std::vector<std::string> fontFiles;  // the system font chain the glyphs and texts were made with
    std::map<std::tuple<bool, long, char32_t>, GlyphBitmap> glyphs;
    std::unordered_map<std::string, Text> texts;
    std::map<std::tuple<const Image*, int, int, double, uint32_t>, ScaledImage> images;

    // Another system font makes every glyph and text anew.
    void checkFont() {
        std::vector<std::string> files = Font::systemFontFiles();
        if (files == fontFiles) return;
        fontFiles = std::move(files);
        glyphs.clear();
        texts.clear();
    }

    // The glyph of cp in the weight at size (26.6 pixels); null when it cannot be had.
    const GlyphBitmap* glyph(bool bold, long size, char32_t cp) {
        const auto key = std::make_tuple(bold, size, cp);
        if (auto it = glyphs.find(key); it != glyphs.end()) return &it->second;
        GlyphBitmap g;
        if (!Label::renderGlyph(cp, {static_cast<double>(size) / 64, bold}, g)) return nullptr;
        if (glyphs.size() >= kMaxGlyphs) glyphs.clear();
        return &glyphs.emplace(key, std::move(g)).first->second;
    }

    // The text laid out within wrap points (no limit when 0), at most maxLines lines (0:
    // all), its lines aligned within their block, rasterised at the scale: one layer for
    // the text's own colour and one for each run's colour; a strikethrough in the layer of
    // the line's first character.
    // A box height above 0 (points) also limits the lines to those it holds, at least one.
    const Text* text(const std::string& s, const SystemFont& font, const TextStyle& style, double wrap, int maxLines,
                     double boxHeight, TextAlignment alignment, double scale) {
        std::string key = s;
        key += '\0';
        key += std::to_string(font.size) + ' ' + (font.bold ? 'b' : 'r') + ' ' + std::to_string(wrap) + ' ' +
               std::to_string(maxLines) + ' ' + std::to_string(static_cast<int>(alignment)) + ' ' + std::to_string(scale) +
               ' ' + std::to_string(style.lineSpacing) + (style.strikethrough ? " s" : " -") + ' ' + std::to_string(boxHeight);
        for (const TextRun& run : style.runs) {
            key += ' ' + std::to_string(run.location) + ',' + std::to_string(run.length);
            if (run.font) key += 'f' + std::to_string(run.font->size) + (run.font->bold ? 'b' : 'r');
            if (run.color) key += 'c' + hexString(*run.color) + std::to_string(run.color->alpha);
        }
        if (auto it = texts.find(key); it != texts.end()) return &it->second;
        LaidOutText laid;
        if (!Label::layOut(s, font, wrap > 0 ? wrap : HUGE_VAL, laid, style)) return nullptr;
        size_t count = laid.lines.size();
        if (maxLines > 0) count = std::min(count, static_cast<size_t>(maxLines));
        if (boxHeight > 0 && laid.lineHeight > 0) {
            const double held = std::floor((boxHeight + laid.lineSpacing) / laid.lineHeight + 1e-6);
            count = std::min(count, static_cast<size_t>(std::max(held, 1.0)));
        }
        double widest = 0;
        for (size_t i = 0; i < count; ++i) widest = std::max(widest, laid.lines[i].width);
        Text t;
        t.missing = std::move(laid.missing);
        t.blockWidth = widest * scale;
        t.blockHeight = (static_cast<double>(count) * laid.lineHeight - laid.lineSpacing) * scale;
        double largest = font.size;
        for (const TextRun& run : style.runs) {
            if (run.font) largest = std::max(largest, run.font->size);
        }
        const double pad = std::ceil(largest * scale / 2);
        if ((t.blockWidth + 2 * pad) * (t.blockHeight + 2 * pad) > kMaxScaledPixels) return nullptr;
        t.pad = static_cast<int>(pad);
        const int width = static_cast<int>(std::ceil(t.blockWidth)) + 2 * t.pad;
        const int height = static_cast<int>(std::ceil(std::max(t.blockHeight, 0.0))) + 2 * t.pad;
        // The layer of each run: 0 for the text's own colour.
        std::vector<size_t> layerOfRun(style.runs.size(), 0);
        t.layers.push_back({std::nullopt, {}});
        for (size_t r = 0; r < style.runs.size(); ++r) {
            if (!style.runs[r].color) continue;
            layerOfRun[r] = t.layers.size();
            t.layers.push_back({style.runs[r].color, {}});
        }
        for (Layer& layer : t.layers) {
            layer.mask.width = width, layer.mask.height = height;
            layer.mask.alpha.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        }
        const auto fontOf = [&](size_t i) {
            const int r = laid.runOf[i];
            return r >= 0 && style.runs[static_cast<size_t>(r)].font ? *style.runs[static_cast<size_t>(r)].font : font;
        };
        const auto layerOf = [&](size_t i) -> Mask& {
            const int r = laid.runOf[i];
            return t.layers[r >= 0 ? layerOfRun[static_cast<size_t>(r)] : 0].mask;
        };
        for (size_t li = 0; li < count; ++li) {
            const TextLine& line = laid.lines[li];
            double pen = alignment == TextAlignment::Center  ? (widest - line.width) / 2
                         : alignment == TextAlignment::Right ? widest - line.width
                                                             : 0;
            const double lineX = pen;
            const int baseline = t.pad + static_cast<int>(std::lround((li * laid.lineHeight + laid.ascender) * scale));
            for (size_t i = line.begin; i < line.end; ++i) {
                const SystemFont f = fontOf(i);
                const GlyphBitmap* g = glyph(f.bold, std::lround(f.size * scale * 64), laid.text[i]);
                if (g != nullptr) {
                    Mask& m = layerOf(i);
                    const int gx = t.pad + static_cast<int>(std::lround(pen * scale)) + g->left;
                    const int gy = baseline - g->top;
                    for (int y = 0; y < g->height; ++y) {
                        const int my = gy + y;
                        if (my < 0 || my >= m.height) continue;
                        for (int x = 0; x < g->width; ++x) {
                            const int mx = gx + x;
                            if (mx < 0 || mx >= m.width) continue;
                            uint8_t& a = m.alpha[static_cast<size_t>(my) * m.width + mx];
                            a = std::max(a, g->alpha[static_cast<size_t>(y) * g->width + x]);
                        }
                    }
                }
                pen += laid.advance[i];
            }
            // The strike: a line across the text at the height of a lower-case letter's
            // middle, as thick as the font's stroke.
            if (style.strikethrough && line.end > line.begin) {
                Mask& m = layerOf(line.begin);
                const double thick = std::max(1.0, std::round(font.size * scale / 16));
                const int y0 = static_cast<int>(std::lround(baseline - font.size * scale * 0.3 - thick / 2));
                const int x0 = t.pad + static_cast<int>(std::lround(lineX * scale));
                const int x1 = t.pad + static_cast<int>(std::lround(pen * scale));
                for (int y = std::max(y0, 0); y < std::min(y0 + static_cast<int>(thick), m.height); ++y) {
                    for (int x = std::max(x0, 0); x < std::min(x1, m.width); ++x) {
                        m.alpha[static_cast<size_t>(y) * m.width + x] = 255;
                    }
                }
            }
        }
        if (texts.size() >= kMaxTexts) texts.clear();
        return &texts.emplace(std::move(key), std::move(t)).first->second;
    }

    // The image drawn into its placement (the caps' size depends on the scale).
    const Scaled* image(const std::shared_ptr<const Image>& image, const Placement& at, double scale) {
        const uint32_t tint = at.tint == nullptr ? 0
                                                 : (1u << 24 | uint32_t{toByte(at.tint->red)} << 16 |
                                                    uint32_t{toByte(at.tint->green)} << 8 | toByte(at.tint->blue)) ^
                                                       uint32_t{toByte(at.tint->alpha)} << 25;
        const auto key = std::make_tuple(image.get(), at.x.dst, at.y.dst, scale, tint);
        if (auto it = images.find(key); it != images.end()) {
            // The same address may now hold another image.
            if (it->second.image.lock() == image) return &it->second.pixels;
            images.erase(it);
        }
        if (images.size() >= kMaxImages) images.clear();
        return &images.emplace(key, ScaledImage{image, oskit::scale(*image, at)}).first->second.pixels;
    }
};

// ---- The walk over the tree ----

namespace {

struct Walk {
    Frame frame;
    double scale;
    const View* base;
    bool started;
    ViewPainter::Caches* caches;
    PaintReport* report;
    double seconds;  // the clock's time, which turns the spinners
};

}  // namespace

ViewPainter::ViewPainter() : m_pCaches(std::make_unique<Caches>()) {}

ViewPainter::~ViewPainter() = default;

namespace {

// Text placed in a box: horizontally as aligned, vertically centred (or at the top).
void drawText(Walk& w, const PixelRect& clip, const Box& box, const std::string& text, const SystemFont& font,
              const Color& color, TextAlignment alignment, int lines, bool top, double alpha, const TextStyle& style = {},
              bool reportsCut = false) {
    if (text.empty()) return;
    const double wrap = lines == 1 ? 0 : box.width() / w.scale;
    // A wrapping label shows the lines its box holds; a text view scrolls and shows all.
    const double height = lines != 1 && !top ? box.height() / w.scale : 0;
    const auto* t = w.caches->text(text, font, style, wrap, lines, height, alignment, w.scale);
    if (t == nullptr) return;
    w.report->missingCharacters += t->missing;
    // Wider than its box: the box cuts it.
    if (reportsCut && t->blockWidth > box.width() + 1) w.report->cutTexts.push_back(text);
    double x = box.x0;
    if (alignment == TextAlignment::Center) x += (box.width() - t->blockWidth) / 2;
    if (alignment == TextAlignment::Right) x += box.width() - t->blockWidth;
    const double y = top ? box.y0 : box.y0 + (box.height() - t->blockHeight) / 2;
    for (const auto& layer : t->layers) {
        drawMask(w.frame, clip.intersect(box.rounded()), layer.mask, static_cast<int>(std::lround(x)) - t->pad,
                 static_cast<int>(std::lround(y)) - t->pad, layer.color.value_or(color), alpha);
    }
}

// The image drawn into the box; a template image in the tint when one is given.
void drawImage(Walk& w, const PixelRect& clip, const Box& box, const std::shared_ptr<const Image>& image, double alpha,
               const Color* tint = nullptr) {
    if (!image) return;
    if (!readable(*image)) {
        if (image->pixelWidth() == 0 && !image->name().empty()) w.report->missingImages.push_back(image->name());
        return;
    }
    const PixelRect at = box.rounded();
    if (at.empty() || at.intersect(clip).empty()) return;
    const EdgeInsets& caps = image->capInsets();
    const Placement placement{
        Axis::of(at.x1 - at.x0, image->pixelWidth(), caps.left, caps.right, image->scale(), w.scale),
        Axis::of(at.y1 - at.y0, image->pixelHeight(), caps.top, caps.bottom, image->scale(), w.scale),
        image->isTemplate() ? tint : nullptr};
    if (static_cast<double>(at.x1 - at.x0) * (at.y1 - at.y0) > kMaxScaledPixels) {
        drawSampled(w.frame, clip, *image, at, placement, alpha);
        return;
    }
    const Scaled* s = w.caches->image(image, placement, w.scale);
    drawScaled(w.frame, clip, *s, at.x0, at.y0, alpha);
}

// A secure text shows one bullet a character.
std::string bullets(const std::u16string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] >= 0xDC00 && text[i] <= 0xDFFF && i > 0 && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF) continue;
        out += "\u2022";
    }
    return out;
}

// A field's placeholder is grey.
const Color kPlaceholderColor{0.78, 0.78, 0.8, 1};
// A field's text starts this far in from its left and right edges (points).
constexpr double kFieldInset = 2;

// The radii of the view's rounded corners in pixels, each at most half its shorter side.
Radii radiiOf(const View& view, const Box& box, double scale) {
    double r = view.cornerRadius() * scale;
    if (!(r > 0)) return {};
    r = std::min(r, std::min(box.width(), box.height()) / 2);
    const unsigned c = view.roundedCorners();
    return {c & kCornerTopLeft ? r : 0, c & kCornerTopRight ? r : 0, c & kCornerBottomLeft ? r : 0,
            c & kCornerBottomRight ? r : 0};
}

// The layer's shadow: the view's rounded box moved by the offset and blurred, a Gaussian
// of half the shadow radius across its edge.
void drawShadow(Walk& w, const View& view, const Box& box, const Radii& radii, const PixelRect& clip, double alpha) {
    const Shadow& shadow = view.shadow();
    const double a = std::clamp(shadow.opacity, 0.0, 1.0) * std::clamp(shadow.color.alpha, 0.0, 1.0) * alpha;
    if (!(a > 0)) return;
    const double sigma = std::max(shadow.radius * w.scale / 2, 0.5);
    const double dx = shadow.offset.x * w.scale, dy = shadow.offset.y * w.scale;
    const Box moved{box.x0 + dx, box.y0 + dy, box.x1 + dx, box.y1 + dy};
    const double reach = 3 * sigma;
    const PixelRect area = Box{moved.x0 - reach, moved.y0 - reach, moved.x1 + reach, moved.y1 + reach}
                               .pixels()
                               .intersect(clip)
                               .intersect({0, 0, w.frame.width, w.frame.height});
    if (area.empty()) return;
    const uint8_t c[3] = {toByte(shadow.color.red), toByte(shadow.color.green), toByte(shadow.color.blue)};
    const unsigned full = toByte(a);
    for (int y = area.y0; y < area.y1; ++y) {
        uint8_t* p = w.frame.at(area.x0, y);
        for (int x = area.x0; x < area.x1; ++x, p += 4) {
            const double d = distanceTo(x + 0.5, y + 0.5, moved, radii);
            const double cov = 0.5 * std::erfc(d / (sigma * std::sqrt(2.0)));
            if (cov * full < 0.5) continue;
            blend(p, c, static_cast<unsigned>(std::lround(full * std::min(cov, 1.0))));
        }
    }
}

// A spinner of twelve spokes whose brightest spoke goes round once a second: the
// indicator pulses while it animates.
void drawSpinner(Walk& w, const ActivityIndicator& indicator, const Box& box, const PixelRect& clip, double alpha) {
    constexpr int kSpokes = 12;
    const double cx = (box.x0 + box.x1) / 2, cy = (box.y0 + box.y1) / 2;
    const double outer = std::min({box.width(), box.height(), 37 * w.scale}) / 2;
    if (!(outer > 1)) return;
    const double inner = outer * 0.5, thick = std::max(outer * 0.16, 1.0);
    const double turn = std::fmod(std::max(w.seconds, 0.0), 1.0);
    const int lead = static_cast<int>(turn * kSpokes) % kSpokes;
    const PixelRect area = Box{cx - outer - 1, cy - outer - 1, cx + outer + 1, cy + outer + 1}
                               .pixels()
                               .intersect(clip)
                               .intersect({0, 0, w.frame.width, w.frame.height});
    const Color& color = indicator.color();
    const uint8_t c[3] = {toByte(color.red), toByte(color.green), toByte(color.blue)};
    for (int k = 0; k < kSpokes; ++k) {
        // The lead spoke full, the ones behind it fading to a quarter.
        const int behind = (lead - k + kSpokes) % kSpokes;
        const double spokeAlpha = std::clamp(color.alpha, 0.0, 1.0) * alpha * (1.0 - 0.75 * behind / (kSpokes - 1));
        const double angle = 2 * M_PI * k / kSpokes - M_PI / 2;
        const double ux = std::cos(angle), uy = std::sin(angle);
        const double ax = cx + ux * inner, ay = cy + uy * inner, bx = cx + ux * outer, by = cy + uy * outer;
        const unsigned full = toByte(spokeAlpha);
        for (int y = area.y0; y < area.y1; ++y) {
            uint8_t* p = w.frame.at(area.x0, y);
            for (int x = area.x0; x < area.x1; ++x, p += 4) {
                const double px = x + 0.5 - ax, py = y + 0.5 - ay;
                const double len2 = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
                const double t = std::clamp((px * (bx - ax) + py * (by - ay)) / len2, 0.0, 1.0);
                const double d = std::hypot(px - t * (bx - ax), py - t * (by - ay)) - thick / 2;
                const double cov = std::clamp(0.5 - d, 0.0, 1.0);
                if (cov > 0) blend(p, c, static_cast<unsigned>(std::lround(full * cov)));
            }
        }
    }
}

// What the view shows within its box: its own content over its background.
void drawContent(Walk& w, const View& view, const Box& box, const PixelRect& clip, double alpha) {
    const double s = w.scale;
    const PixelRect inside = clip.intersect(box.rounded());
    if (const auto* label = dynamic_cast<const Label*>(&view)) {
        drawText(w, clip, box, label->text(), label->font(), label->textColor(), label->textAlignment(),
                 label->numberOfLines(), false, alpha, label->textStyle(), true);
    } else if (const auto* field = dynamic_cast<const TextField*>(&view)) {
        const bool bold = field->fontName().find("Bold") != std::string::npos;
        const bool empty = field->text16().empty();
        const std::string text = empty                         ? field->placeholder()
                                 : field->isSecureTextEntry() ? bullets(field->text16())
                                                              : field->text();
        const Box inset{box.x0 + kFieldInset * s, box.y0, box.x1 - kFieldInset * s, box.y1};
        drawText(w, inside, inset, text, {field->fontSize(), bold}, empty ? kPlaceholderColor : field->textColor(),
                 TextAlignment::Left, 1, false, alpha);
    } else if (const auto* textView = dynamic_cast<const TextView*>(&view)) {
        const bool bold = textView->fontName().find("Bold") != std::string::npos;
        const SystemFont font{textView->fontSize(), bold};
        // The text within the view's insets and its lines' padding, scrolled up by the
        // view's offset; what leaves the view is cut off.
        const EdgeInsets& in = textView->textContainerInset();
        const double pad = TextView::kLineFragmentPadding;
        const Box inset{box.x0 + (in.left + pad) * s, box.y0 + (in.top - textView->contentOffset().y) * s,
                        box.x1 - (in.right + pad) * s, box.y1};
        const std::string text = textView->isSecureTextEntry() ? bullets(textView->text16()) : textView->text();
        drawText(w, inside, inset, text, font, textView->textColor(), TextAlignment::Left, 0, true, alpha,
                 textView->isSecureTextEntry() ? TextStyle{} : textView->textStyle());
        // A view that cannot hold one line within its insets cuts every line it shows.
        LaidOutText line;
        if (!text.empty() && Label::layOut("", font, HUGE_VAL, line) &&
            in.top + line.lineHeight + in.bottom > box.height() / s + kCutSlack) {
            w.report->cutTexts.push_back(text);
        }
    } else if (const auto* imageView = dynamic_cast<const ImageView*>(&view)) {
        const std::shared_ptr<const Image>& image = imageView->image();
        Box at = box;
        if (imageView->contentMode() == ImageView::ContentMode::ScaleAspectFit && image && readable(*image)) {
            // As large as fits whole at its own aspect, centred.
            const Size size = image->size();
            const double fit = std::min(box.width() / size.width, box.height() / size.height);
            const double iw = size.width * fit, ih = size.height * fit;
            const double x = box.x0 + (box.width() - iw) / 2, y = box.y0 + (box.height() - ih) / 2;
            at = {x, y, x + iw, y + ih};
        }
        drawImage(w, clip, at, image, alpha, &imageView->tintColor());
    } else if (const auto* button = dynamic_cast<const Button*>(&view)) {
        drawImage(w, clip, box, button->currentBackgroundImage(), alpha);
        // The button's box with the edge insets applied.
        const auto inset = [&box, s](const EdgeInsets& e) {
            return Box{box.x0 + e.left * s, box.y0 + e.top * s, box.x1 - e.right * s, box.y1 - e.bottom * s};
        };
        // The picture at its own size in the middle, shrunk to fit; the title over it.
        if (const std::shared_ptr<const Image> image = button->currentImage()) {
            const Box area = inset(button->imageEdgeInsets());
            const Size size = image->size();
            const double fit = std::min({1.0, size.width > 0 ? box.width() / (size.width * s) : 1.0,
                                         size.height > 0 ? box.height() / (size.height * s) : 1.0});
            const double iw = size.width * s * fit, ih = size.height * s * fit;
            const double x = area.x0 + (area.width() - iw) / 2, y = area.y0 + (area.height() - ih) / 2;
            drawImage(w, inside, {x, y, x + iw, y + ih}, image, alpha);
        }
        drawText(w, clip, inset(button->titleEdgeInsets()), button->currentTitle(), button->currentTitleFont(),
                 button->currentTitleColor(), TextAlignment::Center, 1, false, alpha, {}, true);
    }
}

// The view's own layer: shadow, background (a web view's page), content, border.
void drawView(Walk& w, const View& view, const Box& box, const PixelRect& clip, double alpha) {
    const Radii radii = radiiOf(view, box, w.scale);
    drawShadow(w, view, box, radii, clip, alpha);
    fill(w.frame, clip, box, radii, view.backgroundColor(), alpha);
    if (const auto* web = dynamic_cast<const WebView*>(&view)) {
        // The page's latest pixels fill the frame; white until it is first drawn.
        fill(w.frame, clip, box, radii, {1, 1, 1, 1}, alpha);
        drawImage(w, clip, box, web->pageImage(), alpha);
    }
    drawContent(w, view, box, clip, alpha);
    if (const auto* indicator = dynamic_cast<const ActivityIndicator*>(&view); indicator != nullptr && indicator->isAnimating()) {
        drawSpinner(w, *indicator, box, clip, alpha);
    }
    const double border = view.borderWidth() * w.scale;
    if (border > 0) {
        const Box inner{box.x0 + border, box.y0 + border, box.x1 - border, box.y1 - border};
        fill(w.frame, clip, box, radii, view.borderColor(), alpha, &inner, radii.inset(border));
    }
}

// The pixels of a box's four corners, kept before its subviews are drawn so that what
// they draw outside its rounded corners can be taken back.
class Corners {
public:
    Corners(const Frame& f, const PixelRect& clip, const Box& box, const Radii& radii)
        : m_kFrame(f), m_kBox(box), m_kRadii(radii) {
        const int r = static_cast<int>(std::ceil(radii.largest())) + 1;
        const PixelRect all = box.pixels().intersect(clip).intersect({0, 0, f.width, f.height});
        const PixelRect b = box.pixels();
        const PixelRect corners[4] = {{b.x0, b.y0, b.x0 + r, b.y0 + r},
                                      {b.x1 - r, b.y0, b.x1, b.y0 + r},
                                      {b.x0, b.y1 - r, b.x0 + r, b.y1},
                                      {b.x1 - r, b.y1 - r, b.x1, b.y1}};
        for (const PixelRect& c : corners) {
            const PixelRect area = c.intersect(all);
            if (area.empty()) continue;
            std::vector<uint8_t> saved;
            for (int y = area.y0; y < area.y1; ++y) saved.insert(saved.end(), f.at(area.x0, y), f.at(area.x1, y));
            m_vSaved.push_back({area, std::move(saved)});
        }
    }
    // Each pixel of the corners becomes what the subviews drew where the rounded box
    // covers it and what was there before where it does not.
    void restore() const {
        for (const auto& [area, saved] : m_vSaved) {
            const uint8_t* old = saved.data();
            for (int y = area.y0; y < area.y1; ++y) {
                uint8_t* p = m_kFrame.at(area.x0, y);
                for (int x = area.x0; x < area.x1; ++x, p += 4, old += 4) {
                    const double keep = coverage(x, y, m_kBox, m_kRadii);
                    for (int k = 0; k < 4; ++k) p[k] = static_cast<uint8_t>(std::lround(old[k] + (p[k] - old[k]) * keep));
                }
            }
        }
    }

private:
    Frame m_kFrame;
    Box m_kBox;
    Radii m_kRadii;
    std::vector<std::pair<PixelRect, std::vector<uint8_t>>> m_vSaved;
};

void visit(Walk& w, const View& view, Point origin, double alpha, PixelRect clip, bool turned = false);

// A turned or scaled view: it and its subviews drawn upright at their size into a layer
// of their own, then that layer turned and scaled (by k) about the view's centre onto
// the frame.
void visitTurned(Walk& w, const View& view, const Box& box, double k, double alpha, const PixelRect& clip) {
    const int width = static_cast<int>(std::ceil(box.width())), height = static_cast<int>(std::ceil(box.height()));
    if (width <= 0 || height <= 0 || static_cast<double>(width) * height > kMaxScaledPixels) return;
    std::vector<uint8_t> layer(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    Walk inner = w;
    inner.frame = {layer.data(), width, height};
    inner.base = nullptr;
    inner.started = true;
    // The layer holds the view at its origin: its frame's origin in points is taken off.
    const Point at{-view.frame().x, -view.frame().y};
    visit(inner, view, at, alpha, {0, 0, width, height}, true);
    // Each pixel of the frame that the turned layer covers takes its colour, sampled
    // between the layer's pixels. The layer holds colours already weighted by their alpha
    // (drawn over clear black), so they add over the frame.
    const double cx = (box.x0 + box.x1) / 2, cy = (box.y0 + box.y1) / 2;
    const double angle = std::isfinite(view.rotation()) ? view.rotation() : 0;
    const double cs = std::cos(angle), sn = std::sin(angle);
    const double hw = box.width() / 2 * k, hh = box.height() / 2 * k;
    const double ex = std::abs(hw * cs) + std::abs(hh * sn), ey = std::abs(hw * sn) + std::abs(hh * cs);
    const PixelRect area =
        Box{cx - ex - 1, cy - ey - 1, cx + ex + 1, cy + ey + 1}.pixels().intersect(clip).intersect(
            {0, 0, w.frame.width, w.frame.height});
    for (int y = area.y0; y < area.y1; ++y) {
        uint8_t* p = w.frame.at(area.x0, y);
        for (int x = area.x0; x < area.x1; ++x, p += 4) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            // Turned back by the angle and scaled back: where in the upright layer this
            // pixel lies.
            const double lx = (dx * cs + dy * sn) / k + box.width() / 2 - 0.5;
            const double ly = (-dx * sn + dy * cs) / k + box.height() / 2 - 0.5;
            if (lx < -1 || ly < -1 || lx > width || ly > height) continue;
            const int x0 = static_cast<int>(std::floor(lx)), y0 = static_cast<int>(std::floor(ly));
            const double tx = lx - x0, ty = ly - y0;
            double acc[4] = {0, 0, 0, 0};
            for (int k = 0; k < 4; ++k) {
                const int sx = x0 + (k & 1), sy = y0 + (k >> 1);
                if (sx < 0 || sy < 0 || sx >= width || sy >= height) continue;
                const double wgt = ((k & 1) ? tx : 1 - tx) * ((k >> 1) ? ty : 1 - ty);
                const uint8_t* q = &layer[(static_cast<size_t>(sy) * width + sx) * 4];
                for (int c = 0; c < 4; ++c) acc[c] += q[c] * wgt;
            }
            if (acc[3] < 0.5) continue;
            const double keep = 1 - acc[3] / 255;
            for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(std::lround(std::min(acc[c] + p[c] * keep, 255.0)));
            p[3] = static_cast<uint8_t>(std::lround(std::min(acc[3] + p[3] * keep, 255.0)));
        }
    }
}

void visit(Walk& w, const View& view, Point origin, double alpha, PixelRect clip, bool turned) {
    if (view.isHidden()) return;
    alpha *= std::clamp(view.alpha(), 0.0, 1.0);
    if (alpha <= 0) return;
    const Rect& f = view.frame();
    const Point at{origin.x + f.x, origin.y + f.y};
    const Box box{at.x * w.scale, at.y * w.scale, (at.x + f.width) * w.scale, (at.y + f.height) * w.scale};
    if (!w.started) {
        if (&view == w.base) {
            w.started = true;
        } else if (!w.base->isDescendantOf(view)) {
            return;  // behind the base, covered by its pixels
        }
    } else if (const double k = view.presentedScale(w.seconds); !turned && !(k > 0 && std::isfinite(k))) {
        return;  // scaled to nothing
    } else if (!turned && ((view.rotation() != 0 && std::isfinite(view.rotation())) || k != 1)) {
        // Its alpha is applied once, when the layer is drawn upright.
        visitTurned(w, view, box, k, alpha / std::clamp(view.alpha(), 0.0, 1.0), clip);
        return;
    } else {
        drawView(w, view, box, clip, alpha);
    }
    if (view.subviews().empty()) return;
    if (!view.clipsToBounds()) {
        for (const auto& sub : view.subviews()) visit(w, *sub, at, alpha, clip);
        return;
    }
    clip = clip.intersect(box.rounded());
    if (clip.empty()) return;
    const Radii radii = radiiOf(view, box, w.scale);
    if (radii.largest() <= 0) {
        for (const auto& sub : view.subviews()) visit(w, *sub, at, alpha, clip);
        return;
    }
    const Corners corners(w.frame, clip, box, radii);
    for (const auto& sub : view.subviews()) visit(w, *sub, at, alpha, clip);
    corners.restore();
}

}  // namespace

void ViewPainter::paint(const std::vector<const View*>& roots, const View* base, uint8_t* rgba, int width, int height,
                        double scale) {
    if (rgba == nullptr || width <= 0 || height <= 0 || !(scale > 0)) return;
    m_pCaches->checkFont();
    m_kReport = {};
    const double seconds =
        m_pClock ? std::chrono::duration<double>(m_pClock->now().time_since_epoch()).count() : View::animationTime();
    Walk w{{rgba, width, height}, scale, base, base == nullptr, m_pCaches.get(), &m_kReport, seconds};
    const PixelRect screen{0, 0, width, height};
    for (const View* root : roots) {
        if (root != nullptr) visit(w, *root, {0, 0}, 1.0, screen);
    }
}

}  // namespace oskit
