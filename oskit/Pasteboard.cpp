// The general pasteboard (stands in for UIPasteboard); see Pasteboard.h.
#include "oskit/Pasteboard.h"

#include <nlohmann/json.hpp>

#include "oskit/EventLog.h"

namespace oskit {

Pasteboard& Pasteboard::general() {
    static Pasteboard board;
    return board;
}

void Pasteboard::setString(std::string text) {
    m_sText = std::move(text);
    EventLog::shared().record("pasteboard", {{"text", m_sText}});
}

void Pasteboard::setPrivateString(std::string text) {
    m_sText = std::move(text);
    EventLog::shared().record("pasteboard", {{"length", m_sText.size()}});
}

}  // namespace oskit
