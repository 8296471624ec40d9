#pragma once
// Stands in for UILabel, and for measuring a text in the system font as NSString's
// boundingRectWithSize: does. On Linux the system font is the file Font.h names (DejaVu
// Sans unless set otherwise) and its bold face the file beside it with "-Bold" before
// the extension (DejaVu Sans Bold); text is measured with FreeType at the size in
// points (scale 1): glyph advances with kerning, lines broken between words to fit the
// width (a word wider than the width between characters) and at line breaks, one line
// height (ascender to descender and line gap) a line. Nothing is drawn: the label keeps
// its text and looks for the reader.
#include <string>

#include "oskit/Color.h"
#include "oskit/Image.h"
#include "oskit/View.h"

namespace oskit {

struct SystemFont {
    double size = 17;
    bool bold = false;
};

enum class TextAlignment { Left, Center, Right };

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

    // The size the text takes in the font within maxWidth points and unlimited height,
    // each side rounded up to a whole point; 0 by 0 for an empty text or a font file
    // that cannot be read. Any thread.
    static Size boundingSize(const std::string& text, const SystemFont& font, double maxWidth);
    // The font file of the system font in that weight.
    static std::string fontFile(bool bold);

private:
    std::string m_sText;
    SystemFont m_kFont;
    Color m_kTextColor{0, 0, 0, 1};
    TextAlignment m_eAlignment = TextAlignment::Left;
    int m_nLines = 1;
};

}  // namespace oskit
