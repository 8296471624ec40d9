#pragma once
// The script class "AppCache": creating one gives the engine its on-disk resource cache.
// The object makes a server file cache under the writable root's "appCache" directory,
// hooks the cache's URL translation into a script function, installs the cache in the
// script runtime's file-resource manager (the newest AppCache's cache replaces the one
// before) and, given the game's URL, selects that application's directory. Its members
// expose the cache's file table, resource ids, cached texts, the list of cached
// applications and the writing of one cached file; a few are inert.
//
// The file-resource manager owns the cache. An AppCache whose cache has been replaced by
// a newer one acts as if no cache were installed (false, "", nothing done), and an
// AppCache that goes takes its translation hook with it. Everything runs on the script
// thread.
#include <JavaScriptCore/JavaScript.h>

#include <memory>
#include <string>

#include "brenn/JSWrapper/JSInterface/JSC/JSObjNode.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsObjBase.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsObjHandleJSC.h"

namespace omsa {

class JCFileResManager;
class JCServerFileCache;

class JsAppCache : public JsObjBase, public JSObjNode {
public:
    static constexpr const char* kSurveyName = "AppCache";
    static constexpr int kSurveySize = 153;
    static constexpr int kExternalSize = 1024;
    static constexpr const char* kNoCacheDataLog = "JsAppCache::loadCachedURL Error, no cache data.";

    JsAppCache();
    // appUrl: the application whose directory the cache uses.
    explicit JsAppCache(const char* appUrl);
    ~JsAppCache() override;

    // Registers the members and publishes the class as "AppCache".
    static void exportJS();

    // ---- Script members, in registration order ----
    int getCacheSize() { return 0; }
    void update(const char*, int, JSValueRef, JSValueRef) {}
    const char* url2Local(const char*) { return ""; }
    bool getEnableCache() { return m_bEnableCache; }
    void setEnableCache(bool enable) { m_bEnableCache = enable; }
    std::string getResourceID(const char* name);
    void setResourceID(const char* name, const char* value);
    void saveFileTable(const char* text);
    void setFileTable(const char* text);
    // Hands the text and the separator (the number's low byte) to the cache's table of
    // URL paths to cache paths.
    void setUrlTransTable(const char* text, int separator);
    // Stores the function that translates a URL before the cache hashes it.
    void transUrlToCachedUrl(JSValueRef function);
    // The cached text of a URL without a leading UTF-8 byte-order mark; "" (logged)
    // when the cache has no data for it.
    std::string loadCachedURL(const char* url);
    std::string getCachePath();
    // Whether the application's "filetable.txt" holds at least one byte.
    bool isFileTableValid();
    // One object {path, url} per application directory beside the current one; url is
    // the application's recorded URL, or null.
    JSValueRef getAppList();
    int getAppSize(const char*) { return 0; }
    // Clears the current application's cached files, whatever the URL; false.
    bool delAppCache(const char* url);
    void delCurAppCache();
    void delAllCache() {}
    // Writes data as the cached file of id: with force at once, otherwise only when the
    // file table expects this checksum (0: the data's own checksum). False when nothing
    // was written.
    bool updateFile(double id, double checksum, JSValueRef data, bool force);
    // The CRC-32 of the text's UTF-8 bytes as a signed 32-bit number; 0 for null.
    int hashstr(const char* text);

    // The translation hook installed into the cache: the script function's result for
    // url as text (valid until the next string conversion on this thread), or null for
    // no translation.
    static const char* GlobalTransUrl(void* userData, const char* url);

    static const JSClassInfo JSCLSINFO;

private:
    // The cache while it is the one installed in the manager; null once a newer AppCache
    // replaced it (or when there is no manager).
    std::shared_ptr<JCServerFileCache> installedCache() const;
    void createCache();

    std::weak_ptr<JCServerFileCache> m_pCache;
    JCFileResManager* m_pResManager = nullptr;
    JsObjHandleJSC m_kTransUrlHandle;
    bool m_bEnableCache = true;
    bool m_bSurveyed = false;
};

}  // namespace omsa
