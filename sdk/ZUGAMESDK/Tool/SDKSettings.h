#pragma once
// The SDK's settings: the bundle's ZUGameSDK.json, each key with a built-in default that
// serves when the file or the key is missing or the value is unfit (a log line names the
// key, never the value). Keys:
//   "platformServer"      the platform server, "https://host[:port]" (http only for
//                         127.0.0.1, ::1 and localhost)
//   "platformCAFile"      a CA bundle to verify it with (empty: the system's)
//   "platformVerifyTLS"   false turns certificate and host checks off for the platform
//                         server only (development only)
//   "scrambleTable"       64 printable ASCII characters: the wire codec's table
//   "webViewURLKey"       the 9-character key of the web-view URL sign
//   "publisherServer"     the publisher's server, as "platformServer"
//   "publisherSignKey"    the signing key of its requests: 32 lower-case letters and digits
//   "pageSignKey"         the 12-character key of the user centre's task page sign
//   "chatPage"            the outside customer-service chat page of the account tab
//                         (https only)
//   "chatSysNum", "chatSourceId"  the two identifiers that page is opened with
//   "forumPage"           the platform's forum page that the menu ball opens, as
//                         "platformServer" (no default: no forum page)
//   "publisherName"       the publisher's name, as the agreement's title shows it
// Keys and tables are never logged. Read once, on first use; reload() reads the file
// again (tests, a bundle that changed). Any thread.
#include <mutex>
#include <string>

class SDKSettings {
public:
    static SDKSettings& shared();

    void reload();

    std::string platformServer() const;
    std::string platformCAFile() const;
    bool platformVerifyTLS() const;
    std::string scrambleTable() const;
    std::string webViewURLKey() const;
    std::string publisherServer() const;
    std::string publisherSignKey() const;
    std::string pageSignKey() const;
    std::string chatPage() const;
    std::string chatSysNum() const;
    std::string chatSourceId() const;
    std::string forumPage() const;
    std::string publisherName() const;

    // Whether requests may go to the server: https, or http to a loopback host, the host
    // read as libcurl reads it. False, with the log line's text in why, for any other.
    static bool isAllowedServer(const std::string& url, std::string& why);
    // Whether the URL's scheme, host and port are the platform server's (the only server
    // "platformVerifyTLS" applies to).
    static bool isPlatformServer(const std::string& url);

private:
    struct Values {
        std::string platformServer;
        std::string platformCAFile;
        bool platformVerifyTLS = true;
        std::string scrambleTable;
        std::string webViewURLKey;
        std::string publisherServer;
        std::string publisherSignKey;
        std::string pageSignKey;
        std::string chatPage;
        std::string chatSysNum;
        std::string chatSourceId;
        std::string forumPage;
        std::string publisherName;
    };
    SDKSettings() = default;
    const Values& valuesLocked() const;

    mutable std::mutex m_kLock;
    mutable bool m_bLoaded = false;  // guarded by m_kLock
    mutable Values m_kValues;        // guarded by m_kLock
};
