#pragma once
// Stands in for UIPasteboard's general pasteboard: one text. On Linux it is kept in the
// process (no system clipboard is touched); each copy is written to the event log as
// "pasteboard" {"length"}, the text's length in bytes: what is copied (an account's
// name) stays out of the log. Main thread only.
#include <string>

namespace oskit {

class Pasteboard {
public:
    static Pasteboard& general();

    const std::string& string() const { return m_sText; }
    void setString(std::string text);
    // The same for a text the user wrote or an account's name: the event log gets only its length,
    // "pasteboard" {"length"} (UTF-8 bytes).
    void setPrivateString(std::string text);

private:
    Pasteboard() = default;
    std::string m_sText;
};

}  // namespace oskit
