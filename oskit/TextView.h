#pragma once
// Stands in for UITextView: a view holding editable text with its font, colours, secure
// entry and capitalisation settings, that can become the first responder and so receive
// what the keyboard types. On Linux the view draws nothing itself (ViewPainter does, where the
// screen is read) and no system keyboard exists: the
// keyboard model (Keyboard.h) types into the first responder as a user would, asking the
// delegate first, as UIKit does. The text is kept in UTF-16 code units, the units that
// the delegate's ranges count. The selection (a caret where its length is 0) follows
// typing: it ends up after what was typed. The text scrolls inside the view by its
// content offset, which the painter draws it moved up by; the view itself does not lay
// its text out, so a subclass that does says where the offset goes. There is no undo or
// input method composition. Main thread only.
#include <cstddef>
#include <memory>
#include <string>

#include "oskit/Color.h"
#include "oskit/Image.h"
#include "oskit/TextLayout.h"
#include "oskit/View.h"

namespace oskit {

// A range of UTF-16 code units.
struct TextRange {
    size_t location = 0;
    size_t length = 0;
};

class TextView;

// UITextViewDelegate: what the text view asks and tells while the user edits.
class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    // Whether the view may become the first responder and begin editing.
    virtual bool textViewShouldBeginEditing(TextView&) { return true; }
    // Whether the user's replacement of range by text may happen.
    virtual bool shouldChangeTextInRange(TextView&, TextRange, const std::u16string&) { return true; }
    virtual void textViewDidBeginEditing(TextView&) {}
    virtual void textViewDidEndEditing(TextView&) {}
    // After a change the user made (not after setText).
    virtual void textViewDidChange(TextView&) {}
};

enum class Autocapitalization { None, Words, Sentences, AllCharacters };

class TextView : public View {
public:
    // White unless given another background colour.
    explicit TextView(const Rect& frame = {}) : View(frame) { setBackgroundColor({1, 1, 1, 1}); }
    const char* className() const override { return "TextView"; }
    // A text view that goes away stops being the first responder, telling no one of it
    // (Keyboard::forget): what it would tell may be going with it.
    ~TextView() override;

    // The text as UTF-8 (unpaired surrogates become U+FFFD) and as UTF-16 units.
    std::string text() const { return utf16ToUtf8(m_sText); }
    const std::u16string& text16() const { return m_sText; }
    // Replaces the whole text; malformed UTF-8 becomes U+FFFD. The delegate is not told.
    void setText(const std::string& utf8) { setText16(utf8ToUtf16(utf8)); }
    void setText16(std::u16string text);
    // The user's edit, as the keyboard applies it once the delegate let it: the range
    // (within the text) is replaced by text.
    void replaceRange(TextRange range, const std::u16string& text);
    // The user's edit from the keyboard: the delegate is asked, an accepted change is made
    // (the selection then after the inserted text) and told. False when refused.
    virtual bool userReplace(TextRange range, const std::u16string& text);
    // The keyboard tells the view that it became, or stopped being, the first responder.
    virtual void editingBegan();
    virtual void editingEnded();

    // How far the text is scrolled up inside the view (UITextView's content offset, in
    // points); 0 at first. Kept as set, as a scroll view keeps it.
    Point contentOffset() const { return m_kContentOffset; }
    void setContentOffset(Point offset) { m_kContentOffset = offset; }

    // In UTF-16 units, within the text; setText puts a caret at the end.
    TextRange selectedRange() const { return m_kSelection; }
    void setSelectedRange(TextRange range);

    const std::string& fontName() const { return m_sFontName; }
    double fontSize() const { return m_dFontSize; }
    void setFont(const std::string& name, double size) {
        m_sFontName = name;
        m_dFontSize = size;
    }
    const Color& textColor() const { return m_kTextColor; }
    void setTextColor(const Color& color) { m_kTextColor = color; }
    // The attributed text's runs (links drawn in their colour) and line spacing; an edit
    // keeps them as they are.
    const TextStyle& textStyle() const { return m_kStyle; }
    void setTextRuns(std::vector<TextRun> runs) { m_kStyle.runs = std::move(runs); }
    double lineSpacing() const { return m_kStyle.lineSpacing; }
    void setLineSpacing(double spacing) { m_kStyle.lineSpacing = spacing; }
    // How far the text lies inside the view's edges (UITextView's textContainerInset): 8
    // above and below unless set. Its lines keep kLineFragmentPadding more free on the
    // left and the right. The painter draws the text there.
    static constexpr double kLineFragmentPadding = 5;
    const EdgeInsets& textContainerInset() const { return m_kInset; }
    void setTextContainerInset(const EdgeInsets& inset) { m_kInset = inset; }
    bool isSecureTextEntry() const { return m_bSecure; }
    void setSecureTextEntry(bool secure) { m_bSecure = secure; }
    Autocapitalization autocapitalizationType() const { return m_eCapitalization; }
    void setAutocapitalizationType(Autocapitalization type) { m_eCapitalization = type; }

    // Held weakly, as UIKit holds delegates.
    std::shared_ptr<TextViewDelegate> delegate() const { return m_pDelegate.lock(); }
    void setDelegate(const std::shared_ptr<TextViewDelegate>& delegate) { m_pDelegate = delegate; }

    // Becoming the first responder asks the delegate first (false when it refuses), then
    // ends the editing of the one before (its delegate is told) and begins this one's;
    // resigning ends it and answers true (resigning a view that is not the first
    // responder changes nothing).
    bool isFirstResponder() const;
    bool becomeFirstResponder();
    bool resignFirstResponder();

    // UITextView's inputView: a keyboard of the application's own, shown along the
    // bottom of the screen in place of the system keyboard while this view is the first
    // responder (Keyboard.h); null for the system keyboard. A change while this view is
    // the first responder takes effect at reloadInputViews.
    const std::shared_ptr<View>& inputView() const { return m_pInputView; }
    void setInputView(std::shared_ptr<View> view) { m_pInputView = std::move(view); }
    void reloadInputViews();
    // A tap (a touch lifted inside) makes an enabled text view the first responder.
    void touchesEnded(const TouchSet& touches, const TouchEvent& event) override;

    // UTF-8 and UTF-16 both ways; malformed input becomes U+FFFD.
    static std::u16string utf8ToUtf16(const std::string& utf8);
    static std::string utf16ToUtf8(const std::u16string& utf16);

protected:
    // After every change of the text, whoever made it.
    virtual void textChanged() {}

private:
    std::u16string m_sText;
    TextRange m_kSelection;
    std::string m_sFontName = "Helvetica";
    double m_dFontSize = 12;
    Color m_kTextColor{0, 0, 0, 1};
    TextStyle m_kStyle;
    EdgeInsets m_kInset{8, 0, 8, 0};
    bool m_bSecure = false;
    Autocapitalization m_eCapitalization = Autocapitalization::Sentences;
    std::weak_ptr<TextViewDelegate> m_pDelegate;
    std::shared_ptr<View> m_pInputView;
    Point m_kContentOffset;
};

}  // namespace oskit
