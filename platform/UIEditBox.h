#pragma once
// The native edit box's text view: a text view with the settings its input filter reads
// (number-only, forbid-edit, multi-line, a maximum length, a pattern the typed text must
// match) and a copy of its text that any thread may read. The main thread owns the view
// and keeps the copy current on every change of the text, whoever makes it; the script
// thread reads the copy when the script reads the box's value.
#include <cstddef>
#include <memory>
#include <regex>
#include <string>

#include "common/util/JCLocked.h"
#include "oskit/TextView.h"

class UIEditBox : public oskit::TextView {
public:
    // Patterns and the texts they are searched in are bounded: the expression engine
    // recurses as it goes, so a long text would run the main thread out of stack.
    static constexpr size_t kMaxPatternLength = 1024;
    static constexpr size_t kMaxCheckedLength = 1024;

    UIEditBox() = default;

    void setNumberOnly(bool on) { m_bNumberOnly = on; }
    bool getNumberOnly() const { return m_bNumberOnly; }
    void setForbidEdit(bool on) { m_bForbidEdit = on; }
    bool getForbidEdit() const { return m_bForbidEdit; }
    void setMultiAble(bool on) { m_bIsMultiAble = on; }
    bool getMultiAble() const { return m_bIsMultiAble; }
    // -1: no limit.
    void SetMaxLength(int length) { m_nMaxLength = length; }
    int GetMaxLength() const { return m_nMaxLength; }

    // Keeps the pattern and compiles it as an ECMAScript expression that ignores case. A
    // pattern that does not compile, or one longer than kMaxPatternLength characters,
    // leaves no expression (logged), and the pattern check then lets everything pass.
    void setRegular(const std::string& pattern);
    const std::string& getRegular() const { return m_sRegular; }
    bool hasExpression() const { return m_pRegular != nullptr; }
    // Whether the expression matches somewhere in the text (a search, not anchored);
    // true without an expression. A text of more than kMaxCheckedLength UTF-16 units is
    // not searched and fails (logged).
    bool IsInputValid(const std::u16string& text) const;

    // Any thread: the text as UTF-8, as the main thread last left it.
    std::string textCopy() const { return m_kTextCopy.get(); }

protected:
    void textChanged() override { m_kTextCopy.set(text()); }

private:
    bool m_bNumberOnly = false;
    bool m_bForbidEdit = false;
    bool m_bIsMultiAble = false;
    int m_nMaxLength = -1;
    std::string m_sRegular;
    std::unique_ptr<std::wregex> m_pRegular;
    omsa::JCLocked<std::string> m_kTextCopy;
};
