#pragma once
// Stands in for UILabel, and for measuring a text in the system font as NSString's
// boundingRectWithSize: does. On Linux the system font is the chain Font.h names (DejaVu
// Sans, then a CJK font for what it lacks); the bold face of its Latin font is the file
// beside it with "-Bold" before the extension (DejaVu Sans Bold), and a fallback font
// without a bold file is thickened. Each character takes the first font of the chain
// that has it. Text is measured with FreeType at the size in points (scale 1): glyph
// advances with kerning, lines broken between words and around CJK characters to fit
// the width (a word wider than the width between characters) and at line breaks, one
// line height of the Latin font (ascender to descender and line gap) a line. The label draws nothing itself: it
// keeps its text and looks, and ViewPainter draws them where the screen is read.
#include <cstdint>
#include <string>
#include <vector>

#include "oskit/Color.h"
#include "oskit/Image.h"
#include "oskit/TextLayout.h"
#include "oskit/View.h"

namespace oskit {

enum class TextAlignment { Left, Center, Right };

struct GlyphBitmap {
    int left = 0;  // from the pen to the bitmap's left edge, pixels
    int top = 0;   // from the baseline up to the bitmap's top edge
    int width = 0;
    int height = 0;
    std::vector<uint8_t> alpha;
};

class Label : public View {
public:
    explicit Label(const Rect& frame = {}) : View(frame) { setUserInteractionEnabled(false); }
    const char* className() const override { return "Label"; }

    const std::string& text() const { return m_sText; }
    void setText(std::string text) { m_sText = std::move(text); }
    const SystemFont& font() const { return m_kFont; }
    void setFont(const SystemFont& font) { m_kFont = font; }
    const Color& textColor() const { return m_kTextColor; }
    void setTextColor(const Color& color) { m_kTextColor = color; }
    TextAlignment textAlignment() const { return m_eAlignment; }
    void setTextAlignment(TextAlignment alignment) { m_eAlignment = alignment; }
    // 0: as many lines as the text needs.
    int numberOfLines() const { return m_nLines; }
    void setNumberOfLines(int lines) { m_nLines = lines; }
    // A line struck through each line of the text, as an attributed text sets it.
    bool isStrikethrough() const { return m_kStyle.strikethrough; }
    void setStrikethrough(bool on) { m_kStyle.strikethrough = on; }
    // The attributed text's runs and line spacing (TextLayout.h).
    const TextStyle& textStyle() const { return m_kStyle; }
    void setTextRuns(std::vector<TextRun> runs) { m_kStyle.runs = std::move(runs); }
    void setLineSpacing(double spacing) { m_kStyle.lineSpacing = spacing; }

    // How many lines of the text show: as many as it needs at the frame's width, at most
    // numberOfLines (when not 0); 0 for an empty text. Dumps give it.
    virtual int linesShown() const;

    // The size the text takes in the font within maxWidth points and unlimited height,
    // each side rounded up to a whole point; 0 by 0 for an empty text or a font file
    // that cannot be read. Any thread.
    static Size boundingSize(const std::string& text, const SystemFont& font, double maxWidth,
                             const TextStyle& style = {});
    // The text laid out in the font, its runs in theirs, within maxWidth points
    // (TextLayout.h); false for a font file that cannot be read or a size that is not
    // positive. Any thread.
    static bool layOut(const std::string& text, const SystemFont& font, double maxWidth, LaidOutText& out,
                       const TextStyle& style = {});
    // The glyph of cp in the system font of that weight at size pixels, as 8-bit coverage
    // rows from the top; false when it cannot be had. Any thread.
    static bool renderGlyph(char32_t cp, const SystemFont& font, GlyphBitmap& out);
    // The Latin font file of the system font in that weight, and the whole chain.
    static std::string fontFile(bool bold);
    static std::vector<std::string> fontFiles(bool bold);
    // Whether a font of the chain has a glyph for cp (a control character needs none).
    static bool hasGlyph(char32_t cp);

private:
    std::string m_sText;
    SystemFont m_kFont;
    Color m_kTextColor{0, 0, 0, 1};
    TextAlignment m_eAlignment = TextAlignment::Left;
    int m_nLines = 1;
    TextStyle m_kStyle;
};

}  // namespace oskit
