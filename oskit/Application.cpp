// The shared application (stands in for UIApplication); see Application.h.
#include "oskit/Application.h"

#include <cctype>

#include <nlohmann/json.hpp>

#include "oskit/EventLog.h"
#include "oskit/NotificationCenter.h"

namespace oskit {

Application& Application::shared() {
    static Application application;
    return application;
}

void Application::enterBackground() {
    State active = State::Active;
    if (m_eState.compare_exchange_strong(active, State::Inactive)) {
        NotificationCenter::defaultCenter().postNotification(kWillResignActiveNotification);
    }
    m_eState.store(State::Background);
    NotificationCenter::defaultCenter().postNotification(kDidEnterBackgroundNotification);
}

void Application::enterForeground() {
    m_eState.store(State::Inactive);
    NotificationCenter::defaultCenter().postNotification(kWillEnterForegroundNotification);
}

void Application::becomeActive() {
    m_eState.store(State::Active);
    NotificationCenter::defaultCenter().postNotification(kDidBecomeActiveNotification);
}

bool Application::openURL(const std::string& url) {
    {
        std::lock_guard<std::mutex> lock(m_kLock);
        m_vOpenedURLs.push_back(url);
    }
    // A URL's query and fragment may carry login or payment data (a payment client is
    // handed its order that way): the event log gets the URL without them.
    EventLog::shared().record("openURL", {{"url", url.substr(0, url.find_first_of("?#"))}});
    return true;
}

bool Application::canOpenURL(const std::string& url) const {
    const size_t colon = url.find("://");
    if (colon == std::string::npos) return false;
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme == "http" || scheme == "https";
}

std::vector<std::string> Application::openedURLs() const {
    std::lock_guard<std::mutex> lock(m_kLock);
    return m_vOpenedURLs;
}

}  // namespace oskit
