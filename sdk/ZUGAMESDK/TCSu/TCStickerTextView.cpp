// The emoji bar's text view; see TCStickerTextView.h.
#include "sdk/ZUGAMESDK/TCSu/TCStickerTextView.h"

#include <algorithm>

#include "oskit/Pasteboard.h"

TCStickerTextView::TCStickerTextView(const oskit::Rect& frame) : oskit::TextView(frame) {}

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
    setFont(fontName(), size);
    placeholderLabel()->setFont({size, false});
}

std::u16string TCStickerTextView::plainText(oskit::TextRange range) const {
    const std::u16string& all = text16();
    const size_t from = std::min(range.location, all.size());
    return all.substr(from, std::min(range.length, all.size() - from));
}

void TCStickerTextView::copy() {
    const std::u16string selected = plainText(selectedRange());
    // The player's own words: the event log gets their length only.
    if (!selected.empty()) oskit::Pasteboard::general().setPrivateString(utf16ToUtf8(selected));
}

void TCStickerTextView::cut() {
    copy();
    const oskit::TextRange range = selectedRange();
    replaceRange(range, u"");
    setSelectedRange({range.location, 0});
    if (auto d = delegate()) d->textViewDidChange(*this);
}

double TCStickerTextView::usedHeight(double lineSpacing) const {
    oskit::LaidOutText laid;
    const double width = std::max(1.0, frame().width - m_kInset.left - m_kInset.right - 2 * kLineFragmentPadding);
    if (!oskit::Label::layOut(text(), {fontSize(), false}, width, laid)) return 0;
    const double lines = double(std::max<size_t>(1, laid.lines.size()));
    return lines * laid.lineHeight + (lines - 1) * lineSpacing;
}

void TCStickerTextView::layoutSubviews() {
    const std::shared_ptr<oskit::Label>& label = placeholderLabel();
    const oskit::Size size =
        oskit::Label::boundingSize(label->text(), label->font(), std::max(0.0, frame().width - 8));
    // Where the caret stands in an empty text.
    double y = m_kInset.top;
    if (m_bVerticalCenter) {
        y = std::max(0.0, (frame().height - size.height) / 2);
        const double used = usedHeight(0);
        if (used <= frame().height) m_kInset.top = (frame().height - used) / 2;
    }
    label->setFrame({m_kInset.left + kLineFragmentPadding, y, size.width, size.height});
    refreshPlaceholder();
}

void TCStickerTextView::refreshPlaceholder() {
    const std::shared_ptr<oskit::Label>& label = placeholderLabel();
    label->setHidden(!text16().empty() || label->text().empty());
}
