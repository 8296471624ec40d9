/*
 * Messages wait in a queue that one reused alert view empties from the front: alert() starts it
 * when nothing shows, and each dismissal takes the next until none is left.
 */
#include "platform/OmsaAlert.h"

#include <nlohmann/json.hpp>

#include "common/util/Log.h"
#include "common/util/ShownText.h"
#include "oskit/EventLog.h"

void OmsaAlert::alert(const std::string& text) {
    m_vSaveInfo.push_back(omsa::shownText(text, kMaxTextBytes, "OmsaAlert"));
    if (!m_bShow) showAlert();
    if (m_vSaveInfo.size() >= kTooMany) LOGW(">>>>Too much alert");
}

void OmsaAlert::reset() {
    m_bShow = false;
    m_vSaveInfo.clear();
}

void OmsaAlert::showAlert() {
    if (!m_pAlert) m_pAlert = std::make_unique<oskit::AlertView>("alert", "", this, "OK");
    if (m_vSaveInfo.empty()) return;
    m_pAlert->setMessage(std::move(m_vSaveInfo.front()));
    m_vSaveInfo.pop_front();
    m_pAlert->show();
    oskit::EventLog::shared().record(
        "alert", {{"title", m_pAlert->title()}, {"message", m_pAlert->message()}, {"button", m_pAlert->buttonTitle()}});
}

void OmsaAlert::didDismissWithButtonIndex(oskit::AlertView& alert, int) {
    oskit::EventLog::shared().record("alert-dismiss", {{"message", alert.message()}});
    // Cleared before showAlert(), so that a mark set while the next alert comes up is not wiped
    // out.
    m_bShow = false;
    showAlert();
}
