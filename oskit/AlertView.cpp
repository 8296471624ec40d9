// Alerts that print and are recorded (stand in for UIAlertView); see AlertView.h.
#include "oskit/AlertView.h"

#include <unistd.h>

namespace oskit {

namespace {
std::mutex g_lock;
std::vector<std::string> g_shown;  // guarded by g_lock
}  // namespace

AlertView::AlertView(std::string title, std::string message, AlertViewDelegate* delegate, std::string buttonTitle)
    : m_sTitle(std::move(title)), m_sMessage(std::move(message)), m_pDelegate(delegate), m_sButton(std::move(buttonTitle)) {}

void AlertView::show() {
    // Showing an alert that is on screen already puts its current message up again.
    m_bVisible = true;
    // One write, so the line never mixes with log lines of other threads.
    const std::string line = "[ALERT] " + m_sMessage + "\n";
    size_t done = 0;
    while (done < line.size()) {
        ssize_t w = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
        if (w <= 0) break;
        done += static_cast<size_t>(w);
    }
    {
        std::lock_guard<std::mutex> lock(g_lock);
        g_shown.push_back(m_sMessage);
    }
    if (m_pDelegate) m_pDelegate->willPresentAlertView(*this);
}

void AlertView::dismissWithClickedButtonIndex(int index) {
    if (!m_bVisible) return;
    m_bVisible = false;
    if (m_pDelegate) m_pDelegate->didDismissWithButtonIndex(*this, index);
}

std::vector<std::string> AlertView::shownMessages() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_shown;
}

void AlertView::clearShownMessages() {
    std::lock_guard<std::mutex> lock(g_lock);
    g_shown.clear();
}

}  // namespace oskit
