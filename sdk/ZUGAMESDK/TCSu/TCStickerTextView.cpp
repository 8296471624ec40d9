// The emoji bar's text view; see TCStickerTextView.h.
#include "sdk/ZUGAMESDK/TCSu/TCStickerTextView.h"

#include <algorithm>

#include "oskit/Pasteboard.h"

// Measures its own text to place a placeholder and to keep scrolling within bounds. One layout
// routine feeds the text's height and the caret's line, and from these come the largest offset and
// each scroll position. Edits arrive through the overridden text hooks, which refresh the
// placeholder and pull the offset back in range. Frame, insets, font size and line spacing all
// enter the measurements, so a change of size needs a new layoutSubviews.
TCStickerTextView::TCStickerTextView(const oskit::Rect& frame) : oskit::TextView(frame) {}

// The other methods reach the label through this accessor rather than the field, so none of them
// depends on which is called first.
const std::shared_ptr<oskit::Label>& TCStickerTextView::placeholderLabel() {
    if (!m_pPlaceholderLabel) {
        m_pPlaceholderLabel = std::make_shared<oskit::Label>();
        m_pPlaceholderLabel->setAccessibilityIdentifier("placeholderLabel");
        m_pPlaceholderLabel->setBackgroundColor({0, 0, 0, 0});
        m_pPlaceholderLabel->setFont({fontSize(), false});
        m_pPlaceholderLabel->setNumberOfLines(0);
        m_pPlaceholderLabel->setHidden(true);
        addSubview(m_pPlaceholderLabel);
    }
    return m_pPlaceholderLabel;
}

const std::string& TCStickerTextView::placeholder() { return placeholderLabel()->text(); }

void TCStickerTextView::setPlaceholder(const std::string& text) {
    placeholderLabel()->setText(text);
    refreshPlaceholder();
}

void TCStickerTextView::setPlaceholderColor(const oskit::Color& color) { placeholderLabel()->setTextColor(color); }

void TCStickerTextView::setSystemFont(double size) {
    // The label took its font size when it was made, so a later change has to be passed on to it
    // here.
    setFont(fontName(), size);
    placeholderLabel()->setFont({size, false});
}

std::u16string TCStickerTextView::plainText(oskit::TextRange range) const {
    const std::u16string& all = text16();
    const size_t from = std::min(range.location, all.size());
    // Clamping the length to what remains avoids adding location and length, which could overflow.
    // In a text of 10 units, location 8 with length 5 gives the last 2; a location past the end
    // gives an empty string.
    return all.substr(from, std::min(range.length, all.size() - from));
}

void TCStickerTextView::copy() {
    const std::u16string selected = plainText(selectedRange());
    // The player's own words: the event log gets their length only.
    if (!selected.empty()) oskit::Pasteboard::general().setPrivateString(utf16ToUtf8(selected));
}

void TCStickerTextView::cut() {
    copy();
    // Read before the edit, as the start is needed afterwards for the caret. The delegate is told
    // last and so sees the shortened text with the caret in place.
    const oskit::TextRange range = selectedRange();
    replaceRange(range, u"");
    setSelectedRange({range.location, 0});
    if (auto d = delegate()) d->textViewDidChange(*this);
}

bool TCStickerTextView::layOutText(oskit::LaidOutText& laid) const {
    const oskit::EdgeInsets& inset = textContainerInset();
    // The line padding counts on both sides. The floor of 1 keeps the width positive for a view at
    // a zero frame.
    const double width = std::max(1.0, frame().width - inset.left - inset.right - 2 * kLineFragmentPadding);
    return oskit::Label::layOut(text(), {fontSize(), false}, width, laid);
}

double TCStickerTextView::usedHeight(double lineSpacing) const {
    oskit::LaidOutText laid;
    if (!layOutText(laid)) return 0;
    const double lines = double(std::max<size_t>(1, laid.lines.size()));
    // Spacing goes between lines, not after the last: 3 lines of 20 with spacing 5 take 60 + 10 =
    // 70.
    return lines * laid.lineHeight + (lines - 1) * lineSpacing;
}

TCStickerTextView::CaretLine TCStickerTextView::caretLine(size_t location) const {
    oskit::LaidOutText laid;
    if (!layOutText(laid)) return {textContainerInset().top, textContainerInset().top};
    // The caret's code point: every unit but the second of a surrogate pair counts one.
    const std::u16string& units = text16();
    // Lines begin at code point positions while the caret counts UTF-16 units. For "a", an emoji
    // made of a surrogate pair and "b", a caret at unit 3 is at code point 2.
    size_t cp = 0;
    for (size_t i = 0; i < std::min(location, units.size()); ++i) {
        if (units[i] < 0xDC00 || units[i] > 0xDFFF) ++cp;
    }
    // The last line that starts at or before it: after a line break, the next line.
    size_t line = 0;
    while (line + 1 < laid.lines.size() && laid.lines[line + 1].begin <= cp) ++line;
    const double top = textContainerInset().top + double(line) * (laid.lineHeight + lineSpacing());
    return {top, top + laid.lineHeight};
}

double TCStickerTextView::maxContentOffsetY() const {
    const oskit::EdgeInsets& inset = textContainerInset();
    // A used height of 70 with insets of 8 above and below in a view of 60 gives 86 - 60 = 26.
    return std::max(0.0, inset.top + usedHeight(lineSpacing()) + inset.bottom - frame().height);
}

void TCStickerTextView::keepOffsetWithinText() {
    const double y = std::clamp(contentOffset().y, 0.0, maxContentOffsetY());
    if (y != contentOffset().y) setContentOffset({0, y});
}

void TCStickerTextView::scrollRangeToVisible(oskit::TextRange range) {
    const CaretLine caret = caretLine(range.location);
    double y = contentOffset().y;
    // A caret line from 58 to 78 in a view of 60 at offset 0 moves the offset to 18. The top is
    // tested second, so it wins when the line is taller than the view.
    if (caret.bottom > y + frame().height) y = caret.bottom - frame().height;
    if (caret.top < y) y = caret.top;
    setContentOffset({0, std::clamp(y, 0.0, maxContentOffsetY())});
}

bool TCStickerTextView::userReplace(oskit::TextRange range, const std::u16string& text) {
    // A refused edit leaves the scroll position alone.
    if (!oskit::TextView::userReplace(range, text)) return false;
    // After the text changed: a caret below what shows brings the text's end into view.
    if (caretLine(selectedRange().location).bottom > contentOffset().y + frame().height) {
        setContentOffset({0, maxContentOffsetY()});
    }
    return true;
}

// Deleting text can leave the offset beyond the new end, so it is clamped again after each change.
void TCStickerTextView::textChanged() {
    refreshPlaceholder();
    keepOffsetWithinText();
}

void TCStickerTextView::layoutSubviews() {
    const std::shared_ptr<oskit::Label>& label = placeholderLabel();
    const oskit::Size size =
        oskit::Label::boundingSize(label->text(), label->font(), std::max(0.0, frame().width - 8));
    // Where the caret stands in an empty text.
    double y = textContainerInset().top;
    if (m_bVerticalCenter) {
        y = std::max(0.0, (frame().height - size.height) / 2);
        const double used = usedHeight(0);
        // A text of 20 in a view of 40 gets a top inset of 10. The height depends on the left and
        // right insets but not on the top one, so repeating the layout gives the same result. A
        // taller text keeps the inset it had.
        if (used <= frame().height) {
            oskit::EdgeInsets inset = textContainerInset();
            inset.top = (frame().height - used) / 2;
            setTextContainerInset(inset);
        }
    }
    label->setFrame({textContainerInset().left + kLineFragmentPadding, y, size.width, size.height});
    refreshPlaceholder();
    // The view may have grown or shrunk around its text.
    keepOffsetWithinText();
}

void TCStickerTextView::refreshPlaceholder() {
    const std::shared_ptr<oskit::Label>& label = placeholderLabel();
    label->setHidden(!text16().empty() || label->text().empty());
}
