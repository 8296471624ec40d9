#pragma once
// The platform's start-up work: the SDK information request and the forced-update
// check. A reply naming an update page that passes the URL check shows the update
// notice over the key window. Main thread.
#include <optional>
#include <string>

class VURizInitUtil {
public:
    static VURizInitUtil& sharedInstance();

    // Sends the SDK information request; its "url" becomes updateUrl.
    void initDidFinishLaunchingWithOptions();
    // Adds a new update notice centred on the key window (each call adds one).
    void showAlterView();

    const std::optional<std::string>& updateUrl() const { return m_kUpdateUrl; }
    void setUpdateUrl(const std::optional<std::string>& url) { m_kUpdateUrl = url; }

private:
    VURizInitUtil() = default;
    std::optional<std::string> m_kUpdateUrl;
};
