#pragma once
// The platform's start-up work: the process's shared URL cache (4 MiB in memory, 32 MiB
// on disk in "nsurlcache" under the home's caches, which the web pages' loads use), the
// SDK information request and the forced-update check. A reply naming an update page
// that passes the URL check shows the update notice over the key window. Main thread.
#include <cstddef>
#include <optional>
#include <string>

class VURizInitUtil {
public:
    static VURizInitUtil& sharedInstance();

    static constexpr size_t kURLCacheMemoryBytes = 4194304;
    static constexpr size_t kURLCacheDiskBytes = 33554432;

    // Installs a new shared URL cache, then sends the SDK information request; its "url"
    // becomes updateUrl.
    void initDidFinishLaunchingWithOptions();
    // Adds a new update notice centred on the key window (each call adds one).
    void showAlterView();

    const std::optional<std::string>& updateUrl() const { return m_kUpdateUrl; }
    void setUpdateUrl(const std::optional<std::string>& url) { m_kUpdateUrl = url; }

private:
    VURizInitUtil() = default;
    std::optional<std::string> m_kUpdateUrl;
};
