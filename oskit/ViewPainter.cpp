// Drawing the view tree over a frame; see ViewPainter.h.
#include "oskit/ViewPainter.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>

#include "oskit/Button.h"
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

// A text view's text starts this far in from its top and left edges (points).
constexpr double kTextViewInsetTop = 8;
constexpr double kTextViewInsetLeft = 5;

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

// How much of the pixel at (x, y) lies inside the box with corners of radius r.
double coverage(int x, int y, const Box& b, double r) {
    double c = span(x, b.x0, b.x1) * span(y, b.y0, b.y1);
    if (r <= 0 || c <= 0) return c;
    const double px = x + 0.5, py = y + 0.5;
    const double cx = px < b.x0 + r ? b.x0 + r : px > b.x1 - r ? b.x1 - r : px;
    const double cy = py < b.y0 + r ? b.y0 + r : py > b.y1 - r ? b.y1 - r : py;
    if (cx == px || cy == py) return c;
    const double d = std::hypot(px - cx, py - cy);
    return std::min(c, std::clamp(r - d + 0.5, 0.0, 1.0));
}

// Fills the box (corners of radius r) with the colour at alpha, within clip; with an
// inner box, only the ring between the two (a border).
void fill(const Frame& f, const PixelRect& clip, const Box& b, double r, const Color& color, double alpha,
          const Box* inner = nullptr, double innerRadius = 0) {
    const double a = std::clamp(color.alpha * alpha, 0.0, 1.0);
    if (a <= 0) return;
    const PixelRect area = b.pixels().intersect(clip).intersect({0, 0, f.width, f.height});
    if (area.empty()) return;
    const uint8_t c[3] = {toByte(color.red), toByte(color.green), toByte(color.blue)};
    const unsigned full = toByte(a);
    // Rows and columns wholly inside, away from the corners: one coverage for all.
    const double band = std::max(r, 0.0);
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

// The image's colour at pixel (x, y) of a copy scaled to width by height pixels: bilinear
// between pixel centres, colours weighted by their alpha so that clear pixels lend none.
void sample(const Image& image, int width, int height, int x, int y, uint8_t out[4]) {
    const int iw = image.pixelWidth(), ih = image.pixelHeight();
    const std::vector<uint8_t>& src = image.rgba();
    const double fx = std::clamp((x + 0.5) * iw / width - 0.5, 0.0, iw - 1.0);
    const double fy = std::clamp((y + 0.5) * ih / height - 0.5, 0.0, ih - 1.0);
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
    for (int k = 0; k < 3; ++k) out[k] = acc[3] > 0 ? static_cast<uint8_t>(std::lround(std::min(acc[k] / acc[3], 255.0))) : 0;
    out[3] = static_cast<uint8_t>(std::lround(std::min(acc[3], 255.0)));
}

bool readable(const Image& image) {
    return image.pixelWidth() > 0 && image.pixelHeight() > 0 &&
           image.rgba().size() >= static_cast<size_t>(image.pixelWidth()) * static_cast<size_t>(image.pixelHeight()) * 4;
}

// The image scaled to width by height pixels.
Scaled scale(const Image& image, int width, int height) {
    Scaled out{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * static_cast<size_t>(height) * 4)};
    uint8_t* d = out.rgba.data();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, d += 4) sample(image, width, height, x, y, d);
    return out;
}

// The image scaled to the rectangle, sampled pixel by pixel where it shows: for images
// too large to keep scaled.
void drawSampled(const Frame& f, const PixelRect& clip, const Image& image, const PixelRect& at, double alpha) {
    const unsigned k = toByte(alpha);
    const PixelRect area = at.intersect(clip).intersect({0, 0, f.width, f.height});
    if (k == 0 || area.empty()) return;
    const int width = at.x1 - at.x0, height = at.y1 - at.y0;
    uint8_t c[4];
    for (int py = area.y0; py < area.y1; ++py) {
        uint8_t* p = f.at(area.x0, py);
        for (int px = area.x0; px < area.x1; ++px, p += 4) {
            sample(image, width, height, px - at.x0, py - at.y0, c);
            blend(p, c, k == 255 ? c[3] : (c[3] * k + 127) / 255);
        }
    }
}

}  // namespace

// ---- What the painter keeps between frames ----

struct ViewPainter::Caches {
    // A text drawn into a mask: its block of lines starts at (pad, pad).
    struct Text {
        Mask mask;
        int pad = 0;
        double blockWidth = 0;   // pixels
        double blockHeight = 0;  // pixels
    };
    struct ScaledImage {
        std::weak_ptr<const Image> image;
        Scaled pixels;
    };

    std::string fontFile;  // the system font the glyphs and texts were made with
    std::map<std::tuple<bool, long, char32_t>, GlyphBitmap> glyphs;
    std::unordered_map<std::string, Text> texts;
    std::map<std::tuple<const Image*, int, int>, ScaledImage> images;

    // Another system font makes every glyph and text anew.
    void checkFont() {
        std::string file = Font::systemFontFile();
        if (file == fontFile) return;
        fontFile = std::move(file);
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
    // all), its lines aligned within their block, rasterised at the scale.
    const Text* text(const std::string& s, const SystemFont& font, double wrap, int maxLines, TextAlignment alignment,
                     double scale) {
        std::string key = s;
        key += '\0';
        key += std::to_string(font.size) + ' ' + (font.bold ? 'b' : 'r') + ' ' + std::to_string(wrap) + ' ' +
               std::to_string(maxLines) + ' ' + std::to_string(static_cast<int>(alignment)) + ' ' + std::to_string(scale);
        if (auto it = texts.find(key); it != texts.end()) return &it->second;
        LaidOutText laid;
        if (!Label::layOut(s, font, wrap > 0 ? wrap : HUGE_VAL, laid)) return nullptr;
        size_t count = laid.lines.size();
        if (maxLines > 0) count = std::min(count, static_cast<size_t>(maxLines));
        double widest = 0;
        for (size_t i = 0; i < count; ++i) widest = std::max(widest, laid.lines[i].width);
        Text t;
        t.blockWidth = widest * scale;
        t.blockHeight = static_cast<double>(count) * laid.lineHeight * scale;
        const double pad = std::ceil(font.size * scale / 2);
        if ((t.blockWidth + 2 * pad) * (t.blockHeight + 2 * pad) > kMaxScaledPixels) return nullptr;
        t.pad = static_cast<int>(pad);
        t.mask.width = static_cast<int>(std::ceil(t.blockWidth)) + 2 * t.pad;
        t.mask.height = static_cast<int>(std::ceil(t.blockHeight)) + 2 * t.pad;
        t.mask.alpha.assign(static_cast<size_t>(t.mask.width) * static_cast<size_t>(t.mask.height), 0);
        const long pixelSize = std::lround(font.size * scale * 64);
        for (size_t li = 0; li < count; ++li) {
            const TextLine& line = laid.lines[li];
            double pen = alignment == TextAlignment::Center  ? (widest - line.width) / 2
                         : alignment == TextAlignment::Right ? widest - line.width
                                                             : 0;
            const int baseline = t.pad + static_cast<int>(std::lround((li * laid.lineHeight + laid.ascender) * scale));
            for (size_t i = line.begin; i < line.end; ++i) {
                const GlyphBitmap* g = glyph(font.bold, pixelSize, laid.text[i]);
                if (g != nullptr) {
                    const int gx = t.pad + static_cast<int>(std::lround(pen * scale)) + g->left;
                    const int gy = baseline - g->top;
                    for (int y = 0; y < g->height; ++y) {
                        const int my = gy + y;
                        if (my < 0 || my >= t.mask.height) continue;
                        for (int x = 0; x < g->width; ++x) {
                            const int mx = gx + x;
                            if (mx < 0 || mx >= t.mask.width) continue;
                            uint8_t& m = t.mask.alpha[static_cast<size_t>(my) * t.mask.width + mx];
                            m = std::max(m, g->alpha[static_cast<size_t>(y) * g->width + x]);
                        }
                    }
                }
                pen += laid.advance[i];
            }
        }
        if (texts.size() >= kMaxTexts) texts.clear();
        return &texts.emplace(std::move(key), std::move(t)).first->second;
    }

    // The image scaled to width by height pixels.
    const Scaled* image(const std::shared_ptr<const Image>& image, int width, int height) {
        const auto key = std::make_tuple(image.get(), width, height);
        if (auto it = images.find(key); it != images.end()) {
            // The same address may now hold another image.
            if (it->second.image.lock() == image) return &it->second.pixels;
            images.erase(it);
        }
        if (images.size() >= kMaxImages) images.clear();
        return &images.emplace(key, ScaledImage{image, scale(*image, width, height)}).first->second.pixels;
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
};

}  // namespace

ViewPainter::ViewPainter() : m_pCaches(std::make_unique<Caches>()) {}

ViewPainter::~ViewPainter() = default;

namespace {

// Text placed in a box: horizontally as aligned, vertically centred (or at the top).
void drawText(Walk& w, const PixelRect& clip, const Box& box, const std::string& text, const SystemFont& font,
              const Color& color, TextAlignment alignment, int lines, bool top, double alpha) {
    if (text.empty()) return;
    const double wrap = lines == 1 ? 0 : box.width() / w.scale;
    const auto* t = w.caches->text(text, font, wrap, lines, alignment, w.scale);
    if (t == nullptr) return;
    double x = box.x0;
    if (alignment == TextAlignment::Center) x += (box.width() - t->blockWidth) / 2;
    if (alignment == TextAlignment::Right) x += box.width() - t->blockWidth;
    const double y = top ? box.y0 : box.y0 + (box.height() - t->blockHeight) / 2;
    drawMask(w.frame, clip.intersect(box.rounded()), t->mask, static_cast<int>(std::lround(x)) - t->pad,
             static_cast<int>(std::lround(y)) - t->pad, color, alpha);
}

void drawImage(Walk& w, const PixelRect& clip, const Box& box, const std::shared_ptr<const Image>& image, double alpha) {
    if (!image || !readable(*image)) return;
    const PixelRect at = box.rounded();
    if (at.empty() || at.intersect(clip).empty()) return;
    if (static_cast<double>(at.x1 - at.x0) * (at.y1 - at.y0) > kMaxScaledPixels) {
        drawSampled(w.frame, clip, *image, at, alpha);
        return;
    }
    const Scaled* s = w.caches->image(image, at.x1 - at.x0, at.y1 - at.y0);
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

// The view's corner radius in pixels, at most half its shorter side.
double radiusOf(const View& view, const Box& box, double scale) {
    const double r = view.cornerRadius() * scale;
    if (!(r > 0)) return 0;
    return std::min(r, std::min(box.width(), box.height()) / 2);
}

// What the view shows within its box: its own content over its background.
void drawContent(Walk& w, const View& view, const Box& box, const PixelRect& clip, double alpha) {
    const double s = w.scale;
    const PixelRect inside = clip.intersect(box.rounded());
    if (const auto* label = dynamic_cast<const Label*>(&view)) {
        drawText(w, clip, box, label->text(), label->font(), label->textColor(), label->textAlignment(),
                 label->numberOfLines(), false, alpha);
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
        const Box inset{box.x0 + kTextViewInsetLeft * s, box.y0 + kTextViewInsetTop * s, box.x1 - kTextViewInsetLeft * s,
                        box.y1};
        drawText(w, inside, inset, textView->isSecureTextEntry() ? bullets(textView->text16()) : textView->text(),
                 {textView->fontSize(), bold}, textView->textColor(), TextAlignment::Left, 0, true, alpha);
    } else if (const auto* imageView = dynamic_cast<const ImageView*>(&view)) {
        drawImage(w, clip, box, imageView->image(), alpha);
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
                 button->currentTitleColor(), TextAlignment::Center, 1, false, alpha);
    }
}

// The view's own layer: background (a web view's page), content, border.
void drawView(Walk& w, const View& view, const Box& box, const PixelRect& clip, double alpha) {
    const double radius = radiusOf(view, box, w.scale);
    fill(w.frame, clip, box, radius, view.backgroundColor(), alpha);
    if (const auto* web = dynamic_cast<const WebView*>(&view)) {
        // The page's latest pixels fill the frame; white until it is first drawn.
        fill(w.frame, clip, box, radius, {1, 1, 1, 1}, alpha);
        drawImage(w, clip, box, web->pageImage(), alpha);
    }
    drawContent(w, view, box, clip, alpha);
    const double border = view.borderWidth() * w.scale;
    if (border > 0) {
        const Box inner{box.x0 + border, box.y0 + border, box.x1 - border, box.y1 - border};
        fill(w.frame, clip, box, radius, view.borderColor(), alpha, &inner, std::max(0.0, radius - border));
    }
}

// The pixels of a box's four corners, kept before its subviews are drawn so that what
// they draw outside its rounded corners can be taken back.
class Corners {
public:
    Corners(const Frame& f, const PixelRect& clip, const Box& box, double radius) : m_kFrame(f), m_kBox(box), m_dRadius(radius) {
        const int r = static_cast<int>(std::ceil(radius)) + 1;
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
                    const double keep = coverage(x, y, m_kBox, m_dRadius);
                    for (int k = 0; k < 4; ++k) p[k] = static_cast<uint8_t>(std::lround(old[k] + (p[k] - old[k]) * keep));
                }
            }
        }
    }

private:
    Frame m_kFrame;
    Box m_kBox;
    double m_dRadius;
    std::vector<std::pair<PixelRect, std::vector<uint8_t>>> m_vSaved;
};

void visit(Walk& w, const View& view, Point origin, double alpha, PixelRect clip) {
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
    const double radius = radiusOf(view, box, w.scale);
    if (radius <= 0) {
        for (const auto& sub : view.subviews()) visit(w, *sub, at, alpha, clip);
        return;
    }
    const Corners corners(w.frame, clip, box, radius);
    for (const auto& sub : view.subviews()) visit(w, *sub, at, alpha, clip);
    corners.restore();
}

}  // namespace

void ViewPainter::paint(const std::vector<const View*>& roots, const View* base, uint8_t* rgba, int width, int height,
                        double scale) {
    if (rgba == nullptr || width <= 0 || height <= 0 || !(scale > 0)) return;
    m_pCaches->checkFont();
    Walk w{{rgba, width, height}, scale, base, base == nullptr, m_pCaches.get()};
    const PixelRect screen{0, 0, width, height};
    for (const View* root : roots) {
        if (root != nullptr) visit(w, *root, {0, 0}, 1.0, screen);
    }
}

}  // namespace oskit
