/*
 * Keeps a text view's text and selection in UTF-16 units, links the view to the shared keyboard
 * and converts between UTF-8 and UTF-16. A user's change enters through userReplace, which asks
 * the delegate, edits through replaceRange, moves the caret and then reports the change. setText16
 * replaces the text without asking the delegate. Which view is being edited is known to the
 * keyboard alone, so the responder methods ask it and keep no flag here.
 */
#include "oskit/TextView.h"

#include <algorithm>
#include <utility>

#include "oskit/Keyboard.h"

namespace oskit {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void appendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        // U+1F600 less 0x10000 is 0xF600: its upper ten bits, 0x3D, give D83D and its lower ten,
        // 0x200, give DE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

// The keyboard is handed the view's bare address when editing begins, so it has to let go of it
// before the view is gone.
TextView::~TextView() { Keyboard::shared().forget(this); }

void TextView::setText16(std::u16string text) {
    m_sText = std::move(text);
    m_kSelection = {m_sText.size(), 0};
    textChanged();
}

void TextView::setSelectedRange(TextRange range) {
    range.location = std::min(range.location, m_sText.size());
    range.length = std::min(range.length, m_sText.size() - range.location);
    m_kSelection = range;
}

bool TextView::userReplace(TextRange range, const std::u16string& text) {
    std::shared_ptr<TextViewDelegate> d = delegate();
    // The delegate sees the range as the caller gave it; replaceRange cuts it to the text only
    // afterwards.
    if (d && !d->shouldChangeTextInRange(*this, range, text)) return false;
    replaceRange(range, text);
    // The location may have lain past the end: "ab" put at 10 into 4 units is appended, and the
    // caret stops at 6, not 12.
    m_kSelection = {std::min(range.location + text.size(), m_sText.size()), 0};
    if (d) d->textViewDidChange(*this);
    return true;
}

void TextView::editingBegan() {
    if (auto d = delegate()) d->textViewDidBeginEditing(*this);
}

void TextView::editingEnded() {
    if (auto d = delegate()) d->textViewDidEndEditing(*this);
}

void TextView::replaceRange(TextRange range, const std::u16string& text) {
    if (range.location > m_sText.size()) range.location = m_sText.size();
    // Compared with what remains after location, since location + length could overflow: {3, 10}
    // in 5 units becomes {3, 2}.
    if (range.length > m_sText.size() - range.location) range.length = m_sText.size() - range.location;
    m_sText.replace(range.location, range.length, text);
    // Runs before textChanged, so that it never meets a selection reaching past a shortened text.
    setSelectedRange(m_kSelection);  // still within the text
    textChanged();
}

bool TextView::isFirstResponder() const { return Keyboard::shared().firstResponder() == this; }

bool TextView::becomeFirstResponder() {
    // A view already being edited is not put to the delegate again.
    if (isFirstResponder()) return true;
    std::shared_ptr<TextViewDelegate> d = delegate();
    if (d && !d->textViewShouldBeginEditing(*this)) return false;
    Keyboard::shared().makeFirstResponder(this);
    return true;
}

void TextView::reloadInputViews() {
    if (isFirstResponder()) Keyboard::shared().reloadInputViews();
}

bool TextView::resignFirstResponder() {
    Keyboard::shared().resignFirstResponder(this);
    return true;
}

void TextView::touchesEnded(const TouchSet& touches, const TouchEvent&) {
    if (!isEnabled() || touches.empty()) return;
    // A finger that slid off the view before lifting does not start editing; only the first touch
    // is looked at.
    if (pointInside(locationOfTouch(*touches.front()))) becomeFirstResponder();
}

std::u16string TextView::utf8ToUtf16(const std::string& utf8) {
    std::u16string out;
    // Enough for any input: no sequence yields more units than it has bytes, four bytes making two
    // units.
    out.reserve(utf8.size());
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char lead = s[i];
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        size_t extra = 0;
        char32_t cp = 0;
        // The smallest value that needs this many bytes; a lower result is overlong, as C0 80,
        // which decodes to 0.
        char32_t least = 0;
        if ((lead & 0xE0) == 0xC0) {
            extra = 1, cp = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, cp = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, cp = lead & 0x07, least = 0x10000;
        } else {
            appendUtf16(out, kReplacement);  // a stray continuation byte or no lead byte
            ++i;
            continue;
        }
        size_t j = 1;
        // Stops at the first byte that is no continuation, leaving j as the number of bytes used:
        // E2 82 41 stops at 2, gives one U+FFFD, and the 41 is then read as "A".
        for (; j <= extra && i + j < n && (s[i + j] & 0xC0) == 0x80; ++j) cp = (cp << 6) | (s[i + j] & 0x3F);
        if (j <= extra || cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            // Cut short, overlong, beyond Unicode or a surrogate: one replacement for
            // the bytes looked at.
            appendUtf16(out, kReplacement);
            i += j;
            continue;
        }
        appendUtf16(out, cp);
        i += j;
    }
    return out;
}

std::string TextView::utf16ToUtf8(const std::u16string& utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        const char16_t unit = utf16[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is U+1F600.
            appendUtf8(out, 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (char32_t{utf16[i + 1]} - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            // Half a surrogate pair has no UTF-8 form, so an unpaired one turns into U+FFFD and
            // does not survive a round trip.
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

}  // namespace oskit
