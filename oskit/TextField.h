#pragma once
// Stands in for UITextField: a one-line text view with a placeholder, secure entry, a
// clear button and UITextFieldDelegate's questions. On Linux it is typed into through
// the keyboard model (Keyboard.h) like a text view: the delegate's
// shouldChangeCharactersInRange decides each change, and a "\n" typed on its own is the
// return key: textFieldShouldReturn is asked and nothing is inserted. A tap makes an
// enabled field the first responder. Nothing is drawn by the field; dumps and events
// give a secure field's text length, never its text. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "oskit/TextView.h"

namespace oskit {

class TextField;

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool shouldChangeCharactersInRange(TextField&, TextRange, const std::u16string&) { return true; }
    virtual bool textFieldShouldReturn(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    virtual void textFieldDidEndEditing(TextField&) {}
};

enum class ClearButtonMode { Never, WhileEditing, Always };

class TextField : public TextView {
public:
    using Action = std::function<void(TextField&)>;

    explicit TextField(const Rect& frame = {});
    const char* className() const override { return "TextField"; }

    const std::string& placeholder() const { return m_sPlaceholder; }
    void setPlaceholder(std::string placeholder) { m_sPlaceholder = std::move(placeholder); }
    ClearButtonMode clearButtonMode() const { return m_eClear; }
    void setClearButtonMode(ClearButtonMode mode) { m_eClear = mode; }
    // Whether the clear button shows now: the mode allows it and there is text.
    bool isClearButtonShown() const;
    // A tap on the clear button: the whole text goes, as the user's change (the delegate
    // is asked). False when the button is not shown or the delegate refused.
    bool tapClearButton();

    // Held weakly, as UIKit holds delegates.
    std::shared_ptr<TextFieldDelegate> fieldDelegate() const { return m_pDelegate.lock(); }
    void setFieldDelegate(const std::shared_ptr<TextFieldDelegate>& delegate) { m_pDelegate = delegate; }
    // UIControlEventEditingChanged: after each change the user made.
    void addEditingChangedAction(Action action) { m_vChanged.push_back(std::move(action)); }

    bool userReplace(TextRange range, const std::u16string& text) override;
    void editingBegan() override;
    void editingEnded() override;

private:
    std::string m_sPlaceholder;
    ClearButtonMode m_eClear = ClearButtonMode::Never;
    std::weak_ptr<TextFieldDelegate> m_pDelegate;
    std::vector<Action> m_vChanged;
};

}  // namespace oskit
