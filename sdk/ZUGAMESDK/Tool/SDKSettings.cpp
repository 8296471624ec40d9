// The SDK's settings from the bundle; see SDKSettings.h.
#include "sdk/ZUGAMESDK/Tool/SDKSettings.h"

#include <nlohmann/json.hpp>

#include "oskit/Home.h"
#include "oskit/JsonFile.h"
#include "oskit/WebURL.h"
#include "sdk/ZUGAMESDK/Tool/SDKLog.h"

namespace {

// Loads the bundle's settings file into one Values record and hands out copies of its fields. The
// accessors made by SDK_SETTING take the lock and call valuesLocked(), which reads the file on
// first use and passes each text through the check for its key; an unfit one falls back to its
// built-in value without affecting the others. reload() only marks the record as stale, so the
// next accessor does the reading. The two static checks judge a URL by its parsed parts.
const char* const kDefaultPlatformServer = "https://platform.zugame.invalid";
const char* const kDefaultPublisherServer = "https://publisher.zugame.invalid";
// The table both ends of the wire share unless the bundle names another.
const char* const kDefaultScrambleTable = "k7Qe2LmZ9xWc4RtYb8NvU1pHs6DgJa3FzKo5IqEr0ClTnMyBwSuXhV_iGjPfdAO-";
const char* const kDefaultWebViewURLKey = "tc9Wq2mXe";
// 32 lower-case letters and digits, shared with the publisher's server.
const char* const kDefaultPublisherSignKey = "zu7ske3vn1qbr8ap5mx2wc9tdy4hg6lf";
const char* const kDefaultPageSignKey = "pg4Lm8Tz2WcY";
const char* const kDefaultChatPage = "https://chat.zugame.invalid/chat/index.html";
const char* const kDefaultChatSysNum = "zugame";
const char* const kDefaultChatSourceId = "1";
const char* const kDefaultPublisherName = "ZUGAME";

// Space to tilde pass; control characters and every byte of a multi-byte UTF-8 character fail, so
// for a text that passes, size() is also its number of characters. The empty text passes, which is
// why the callers test the size as well.
bool printableAscii(const std::string& s) {
    for (unsigned char c : s) {
        if (c < 0x20 || c > 0x7e) return false;
    }
    return true;
}

// The text under key, or fallback when the file lacks it or it fails fit.
std::string textSetting(const nlohmann::json& file, const char* key, const char* fallback,
                        bool (*fit)(const std::string&)) {
    auto it = file.find(key);
    // A missing key is normal and stays silent; only a value that is there but unfit gets a log
    // line.
    if (it == file.end()) return fallback;
    // The type is tested first because get_ref throws on a value that is not a text.
    if (!it->is_string() || !fit(it->get_ref<const std::string&>())) {
        SDKLOG("ZUGameSDK.json: \"%s\" is not usable: the built-in value is used", key);
        return fallback;
    }
    return it->get<std::string>();
}


bool signKey(const std::string& s) {
    if (s.size() != 32) return false;
    for (char c : s) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}
bool anyPath(const std::string&) { return true; }
bool anyText(const std::string& s) { return !s.empty(); }
bool table(const std::string& s) { return s.size() == 64 && printableAscii(s); }
bool webKey(const std::string& s) { return s.size() == 9 && printableAscii(s); }
bool pageKey(const std::string& s) { return s.size() == 12 && printableAscii(s); }
bool server(const std::string& s) { return s.rfind("https://", 0) == 0 || s.rfind("http://", 0) == 0; }
bool httpsPage(const std::string& s) { return s.rfind("https://", 0) == 0 && s.size() > 8 && printableAscii(s); }
bool identifier(const std::string& s) { return !s.empty() && printableAscii(s); }

}  // namespace

SDKSettings& SDKSettings::shared() {
    static SDKSettings settings;
    return settings;
}

void SDKSettings::reload() {
    std::lock_guard<std::mutex> lock(m_kLock);
    // The old values stay in place until the next accessor reads the file. Texts already handed
    // out are copies and do not change.
    m_bLoaded = false;
}

// The caller must hold m_kLock, which is not recursive: locking it again here would deadlock. The
// returned reference is good only while the lock is held.
const SDKSettings::Values& SDKSettings::valuesLocked() const {
    if (m_bLoaded) return m_kValues;
    // Set before the reading, so a damaged file is read and logged once, not at every access,
    // until reload().
    m_bLoaded = true;
    const std::string path = oskit::Bundle::main().resourcePath() + "/ZUGameSDK.json";
    oskit::JsonFile::Read read = oskit::JsonFile::readObject(path);
    if (read.status == oskit::JsonFile::Read::Unreadable || read.status == oskit::JsonFile::Read::Damaged) {
        SDKLOG("ZUGameSDK.json: %s cannot be used (%s): the built-in settings are used", path.c_str(),
               read.error.c_str());
    }
    const nlohmann::json file = std::move(read.object);
    Values v;
    v.platformServer = textSetting(file, "platformServer", kDefaultPlatformServer, server);
    while (!v.platformServer.empty() && v.platformServer.back() == '/') v.platformServer.pop_back();
    v.platformCAFile = textSetting(file, "platformCAFile", "", anyPath);
    auto verify = file.find("platformVerifyTLS");
    // Only a JSON boolean counts. A text "false" or the number 0 leaves verification on, without a
    // log line.
    if (verify != file.end() && verify->is_boolean()) v.platformVerifyTLS = verify->get<bool>();
    v.scrambleTable = textSetting(file, "scrambleTable", kDefaultScrambleTable, table);
    v.webViewURLKey = textSetting(file, "webViewURLKey", kDefaultWebViewURLKey, webKey);
    v.publisherServer = textSetting(file, "publisherServer", kDefaultPublisherServer, server);
    while (!v.publisherServer.empty() && v.publisherServer.back() == '/') v.publisherServer.pop_back();
    v.publisherSignKey = textSetting(file, "publisherSignKey", kDefaultPublisherSignKey, signKey);
    v.pageSignKey = textSetting(file, "pageSignKey", kDefaultPageSignKey, pageKey);
    v.chatPage = textSetting(file, "chatPage", kDefaultChatPage, httpsPage);
    v.chatSysNum = textSetting(file, "chatSysNum", kDefaultChatSysNum, identifier);
    v.chatSourceId = textSetting(file, "chatSourceId", kDefaultChatSourceId, identifier);
    v.forumPage = textSetting(file, "forumPage", "", server);
    v.publisherName = textSetting(file, "publisherName", kDefaultPublisherName, anyText);
    m_kValues = v;
    return m_kValues;
}

// The return value is copied before the guard releases the lock, so no caller holds a reference
// into m_kValues while another thread reloads it.
#define SDK_SETTING(type, name)                         \
    type SDKSettings::name() const {                    \
        std::lock_guard<std::mutex> lock(m_kLock);      \
        return valuesLocked().name;                     \
    }
SDK_SETTING(std::string, platformServer)
SDK_SETTING(std::string, platformCAFile)
SDK_SETTING(bool, platformVerifyTLS)
SDK_SETTING(std::string, scrambleTable)
SDK_SETTING(std::string, webViewURLKey)
SDK_SETTING(std::string, publisherServer)
SDK_SETTING(std::string, publisherSignKey)
SDK_SETTING(std::string, pageSignKey)
SDK_SETTING(std::string, chatPage)
SDK_SETTING(std::string, chatSysNum)
SDK_SETTING(std::string, chatSourceId)
SDK_SETTING(std::string, forumPage)
SDK_SETTING(std::string, publisherName)
#undef SDK_SETTING

bool SDKSettings::isAllowedServer(const std::string& url, std::string& why) {
    oskit::WebURL parsed;
    if (!oskit::WebURL::parse(url, parsed)) {
        why = "the platform server is neither https nor http: the request is not sent";
        return false;
    }
    // The reason is written only on refusal; on success why keeps what it held.
    if (parsed.scheme == "https" || parsed.isLoopback()) return true;
    why = "the platform server " + parsed.host + " is plain http: only loopback may be, the request is not sent";
    return false;
}

bool SDKSettings::isPlatformServer(const std::string& url) {
    // False when either URL cannot be parsed. It asks the shared settings through an accessor that
    // locks, so it must not be called with m_kLock held.
    oskit::WebURL target, platform;
    return oskit::WebURL::parse(url, target) && oskit::WebURL::parse(shared().platformServer(), platform) &&
           target.sameOrigin(platform);
}
