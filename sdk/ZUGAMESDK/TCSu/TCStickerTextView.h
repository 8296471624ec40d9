#pragma once
// The emoji bar's text view: a placeholder label that shows exactly while the text is
// empty and the placeholder is not, in the view's font; optional vertical centring of a
// short text; copy and cut of the selection as plain text. Its text is plain UTF-16
// text: an emoji is its own characters, so the plain text of a range is the range.
// There is no scrolling here, so keeping the caret in view is nothing to do. Main thread.
#include <memory>
#include <string>

#include "oskit/Button.h"
#include "oskit/Label.h"
#include "oskit/TextView.h"

class TCStickerTextView : public oskit::TextView {
public:
    // The room a text line keeps free on each side.
    static constexpr double kLineFragmentPadding = 5;

    explicit TCStickerTextView(const oskit::Rect& frame = {});
    const char* className() const override { return "TCStickerTextView"; }

    // Made on first use: a clear label in the view's font, hidden at first.
    const std::shared_ptr<oskit::Label>& placeholderLabel();
    const std::string& placeholder();
    void setPlaceholder(const std::string& text);
    void setPlaceholderColor(const oskit::Color& color);
    bool verticalCenter() const { return m_bVerticalCenter; }
    void setVerticalCenter(bool on) { m_bVerticalCenter = on; }
    // The insets of the text inside the view (8 above and below unless set).
    const oskit::EdgeInsets& textContainerInset() const { return m_kInset; }
    void setTextContainerInset(const oskit::EdgeInsets& inset) { m_kInset = inset; }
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
    // Places the placeholder (and, centring vertically, the text); then shows or hides it.
    void layoutSubviews();

protected:
    void textChanged() override { refreshPlaceholder(); }

private:
    void refreshPlaceholder();

    std::shared_ptr<oskit::Label> m_pPlaceholderLabel;
    bool m_bVerticalCenter = false;
    oskit::EdgeInsets m_kInset{8, 0, 8, 0};
};
