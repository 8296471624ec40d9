#pragma once
// Draws the visible views of a view tree over a frame of pixels, as a person sees the
// screen: UIKit's compositing of the layers above the game's GL view, done simply on the
// CPU. The frame is 8-bit RGBA, rows from the top (what GlView::snapshotRGBA reads); the
// views are in points and drawn at the scale given (pixels a point).
//
// Each view, back to front: its background colour (a web view's page: its latest pixels
// over white), what it
// shows (an image view's image and a button's background picture scaled to their frames,
// or the image view's whole at its own aspect, centred, when its content mode says so;
// the button's picture at its size in the middle, the text of labels, buttons, fields and text
// views in the system font with its size, weight, colour, alignment and lines, secure
// text as bullets, an empty field's placeholder grey), then its border; all with its
// corner radius. Alpha multiplies down the tree; a view that clips to its bounds cuts
// its subviews to them, rounded corners too. Hidden views and what they hold are not
// drawn. Edges are smoothed; text is drawn with FreeType's grey glyphs. Images and texts
// larger than 4096 x 4096 pixels are not kept: such an image is sampled where it shows,
// such a text is not drawn.
//
// The painter reads the views and owns none of them. It keeps what it made of them, so
// that a frame like the one before decodes and rasterises nothing: glyph bitmaps, laid
// out texts and images scaled to their frames (each cache bounded, emptied when full).
// Main thread (the views' thread).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "oskit/Clock.h"
#include "oskit/View.h"

namespace oskit {

// What a paint could not draw as asked: the characters of its texts that no font of the
// system chain has (each drew as the Latin font's missing-glyph box), the pictures its
// views named that were not found (the empty image that carries the name), and the
// texts of labels and button titles that their boxes cut (wider than the box, or more
// than half a line taller when they wrap), and those of text views too short to hold one
// line within their insets.
struct PaintReport {
    std::u32string missingCharacters;
    std::vector<std::string> missingImages;
    std::vector<std::string> cutTexts;
};

class ViewPainter {
public:
    ViewPainter();
    ~ViewPainter();
    ViewPainter(const ViewPainter&) = delete;
    ViewPainter& operator=(const ViewPainter&) = delete;

    // Draws the roots (back to front) and their subviews over rgba, width by height
    // pixels. A root's frame places it on the screen. base, when given, is the view whose
    // pixels the frame already holds (the GL view): it and whatever lies behind it are
    // not drawn, its ancestors lend their alpha and clipping, and the views in front of it
    // are drawn over it.
    void paint(const std::vector<const View*>& roots, const View* base, uint8_t* rgba, int width, int height,
               double scale);

    // The clock whose time turns the activity spinners: the main run loop's unless set
    // (the steady clock without a main loop).
    void setClock(std::shared_ptr<Clock> clock) { m_pClock = std::move(clock); }

    // What the last paint could not draw.
    const PaintReport& lastReport() const { return m_kReport; }

    // What the painter keeps between frames (ViewPainter.cpp).
    struct Caches;

private:
    std::unique_ptr<Caches> m_pCaches;
    PaintReport m_kReport;
    std::shared_ptr<Clock> m_pClock;
};

}  // namespace oskit
