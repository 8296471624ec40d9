// One-line text fields (stands in for UITextField); see TextField.h.
#include "oskit/TextField.h"

#include "oskit/Keyboard.h"

namespace oskit {

TextField::TextField(const Rect& frame) : TextView(frame) { setBackgroundColor({0, 0, 0, 0}); }

bool TextField::isClearButtonShown() const {
    if (text16().empty()) return false;
    return m_eClear == ClearButtonMode::Always || (m_eClear == ClearButtonMode::WhileEditing && isFirstResponder());
}

bool TextField::tapClearButton() {
    if (!isClearButtonShown()) return false;
    // The range covers the whole text in UTF-16 units, so clearing passes through the delegate's
    // question and the actions like typing.
    return userReplace({0, text16().size()}, u"");
}

bool TextField::userReplace(TextRange range, const std::u16string& text) {
    std::shared_ptr<TextFieldDelegate> d = fieldDelegate();
    // Only a lone "\n" counts as the return key; longer text that contains one goes on to the
    // delegate as an ordinary change.
    if (text == u"\n") {
        // The return key: asked, never inserted.
        if (d) d->textFieldShouldReturn(*this);
        return false;
    }
    if (d && !d->shouldChangeCharactersInRange(*this, range, text)) return false;
    replaceRange(range, text);
    setSelectedRange({range.location + text.size(), 0});
    // Run from a copy, so that an action that adds another does not upset the loop; the new one
    // first runs at the next change.
    const std::vector<Action> actions = m_vChanged;
    for (const Action& action : actions) action(*this);
    return true;
}

void TextField::editingBegan() {
    if (auto d = fieldDelegate()) d->textFieldDidBeginEditing(*this);
}

void TextField::editingEnded() {
    if (auto d = fieldDelegate()) d->textFieldDidEndEditing(*this);
}

}  // namespace oskit
