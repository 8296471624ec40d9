// The shared application (stands in for UIApplication); see Application.h.
#include "oskit/Application.h"

#include <nlohmann/json.hpp>

#include "oskit/EventLog.h"

namespace oskit {

Application& Application::shared() {
    static Application application;
    return application;
}

bool Application::openURL(const std::string& url) {
    if (url.empty()) return false;
    {
        std::lock_guard<std::mutex> lock(m_kLock);
        m_vOpenedURLs.push_back(url);
    }
    EventLog::shared().record("openURL", {{"url", url}});
    return true;
}

std::vector<std::string> Application::openedURLs() const {
    std::lock_guard<std::mutex> lock(m_kLock);
    return m_vOpenedURLs;
}

}  // namespace oskit
