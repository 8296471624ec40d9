#pragma once
// How a text falls into lines, shared by measuring (Label::boundingSize) and drawing
// (ViewPainter): the text as code points, and lines broken greedily over the glyphs'
// advances. A line takes words while they fit the width; a space that would overflow
// ends the line and vanishes, as do the spaces before a word that moves to the next
// line; a word wider than a line breaks between its characters; "\n" ends a line. A
// CJK character is a word of its own: a line may break before and after any of them.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "oskit/Color.h"

namespace oskit {

// The system font of a size (points) and weight.
struct SystemFont {
    double size = 17;
    bool bold = false;
    bool operator==(const SystemFont&) const = default;
};

// What an attributed text sets over a range of it, in UTF-16 units as NSRange counts:
// the font and the colour of those characters. Later runs win where runs overlap.
struct TextRun {
    size_t location = 0;
    size_t length = 0;
    std::optional<SystemFont> font;
    std::optional<Color> color;
};

// An attributed text's attributes: its runs, the space added between its lines (points)
// and a line struck through each line.
struct TextStyle {
    std::vector<TextRun> runs;
    double lineSpacing = 0;
    bool strikethrough = false;
    bool empty() const { return runs.empty() && lineSpacing == 0 && !strikethrough; }
};

// UTF-8 to code points; a byte that starts no valid sequence counts as U+FFFD.
std::u32string codePoints(const std::string& text);

struct TextLine {
    size_t begin = 0;  // the first code point the line shows
    size_t end = 0;    // one past its last word's last code point
    double width = 0;  // from begin to end
};

// A text laid out in a font: its code points with their advances and the run each
// takes its font and colour from, its lines, and the line metrics (the largest of the
// fonts it uses), in points.
struct LaidOutText {
    std::u32string text;
    std::vector<double> advance;
    std::vector<int> runOf;  // per code point: the index of its run, -1 for none
    std::vector<TextLine> lines;
    double ascender = 0;    // from a line's top to its baseline
    double lineHeight = 0;  // from a line's top to the next one's, the spacing included
    double lineSpacing = 0; // the spacing within lineHeight, after each line
    std::u32string missing; // the characters no font of the chain has, in text order
};

// The lines of cps, whose advances (kerning included) are advance[i]; at least one line.
std::vector<TextLine> breakLines(const std::u32string& cps, const std::vector<double>& advance, double maxWidth);

}  // namespace oskit
