#pragma once
// The emoji bar's text view: a placeholder label that shows exactly while the text is
// empty and the placeholder is not, in the view's font; optional vertical centring of a
// short text; copy and cut of the selection as plain text; the caret kept in view. Its
// text is plain UTF-16 text: an emoji is its own characters, so the plain text of a
// range is the range. The text is laid out in lines of the font's line height with the
// line spacing between them, inside the text container's insets; taller than the view,
// it scrolls (the content offset), never past its end. Main thread.
#include <memory>
#include <string>

#include "oskit/Button.h"
#include "oskit/Label.h"
#include "oskit/TextView.h"

class TCStickerTextView : public oskit::TextView {
public:
    explicit TCStickerTextView(const oskit::Rect& frame = {});
    const char* className() const override { return "TCStickerTextView"; }

    // Made on first use: a clear label in the view's font, hidden at first.
    const std::shared_ptr<oskit::Label>& placeholderLabel();
    const std::string& placeholder();
    void setPlaceholder(const std::string& text);
    void setPlaceholderColor(const oskit::Color& color);
    bool verticalCenter() const { return m_bVerticalCenter; }
    void setVerticalCenter(bool on) { m_bVerticalCenter = on; }
    // The font, which the placeholder follows.
    void setSystemFont(double size);

    // The plain text of the range (clamped to the text).
    std::u16string plainText(oskit::TextRange range) const;
    // The selection's plain text goes to the general pasteboard when it is not empty.
    void copy();
    // As copy; then the selection is removed, the caret put at its start and the
    // delegate told of the change.
    void cut();

    // The height the text takes at the view's width: lines of the font's line height
    // with lineSpacing between them; one line for an empty text.
    double usedHeight(double lineSpacing) const;
    // Where the caret at location (UTF-16 units) stands, top and bottom of its line, in
    // the scrolled text (the insets' top included).
    struct CaretLine {
        double top = 0;
        double bottom = 0;
    };
    CaretLine caretLine(size_t location) const;
    // The largest content offset: the text with its insets less the view's height, 0
    // for a text that fits.
    double maxContentOffsetY() const;
    // Scrolls the least that shows the caret's line at the range's start.
    void scrollRangeToVisible(oskit::TextRange range);
    // The user's edit; once made, a caret at the selection's start below what shows
    // scrolls the view to its end.
    bool userReplace(oskit::TextRange range, const std::u16string& text) override;
    // Places the placeholder (and, centring vertically, the text); then shows or hides it.
    void layoutSubviews();

protected:
    void textChanged() override;

private:
    void refreshPlaceholder();
    // The content offset no further than the text's end.
    void keepOffsetWithinText();
    // The text laid out at the width its lines take; false when it cannot be.
    bool layOutText(oskit::LaidOutText& laid) const;

    std::shared_ptr<oskit::Label> m_pPlaceholderLabel;
    bool m_bVerticalCenter = false;
};
