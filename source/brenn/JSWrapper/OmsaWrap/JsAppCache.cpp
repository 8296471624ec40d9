/*
 * Gives scripts an on-disk store of server files by building a JCServerFileCache and installing it
 * in the current runtime's file-resource manager. Most members that touch the cache look it up
 * again through installedCache() and forward to it, so an object whose cache was replaced goes
 * quiet instead of failing. One call runs the other way: the cache calls GlobalTransUrl with this
 * object as user data, and a script function may then rewrite the URL. The destructor withdraws
 * that hook. updateFile checks a file's checksum against the cache's table before writing, unless
 * it is forced.
 */
#include "brenn/JSWrapper/OmsaWrap/JsAppCache.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <system_error>
#include <vector>

#include "brenn/JCProcessPaths.h"
#include "brenn/JCScriptRuntime.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCArrayBuffer.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCConvert.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCHolders.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCProxyClass.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCTlsData.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSClassMgr.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsStrBuff.h"
#include "common/JCBuffer.h"
#include "common/JCFileRes.h"
#include "common/JCFileResManager.h"
#include "common/JCMemorySurvey.h"
#include "common/fileSystem/JCCachedFileSys.h"
#include "common/fileSystem/JCFileSystem.h"
#include "common/fileSystem/JCServerFileCache.h"
#include "common/util/Log.h"

namespace omsa {

const JSClassInfo JsAppCache::JSCLSINFO = makeJSClassInfo("JsAppCache");

namespace {

namespace fs = std::filesystem;

constexpr const char* kFileTableName = "filetable.txt";
constexpr const char* kSourceIdDir = "sourceid";
constexpr const char* kAppUrlName = "appurl";

// A script number as an unsigned 32-bit value, as the script's own >>> 0 gives it: file
// ids and checksums may arrive as negative numbers (hashstr's results) or above 2^31.
uint32_t toUint32(double d) {
    // NaN and the infinities become 0. This also keeps the cast below defined, since C++ leaves
    // the conversion of an out-of-range double undefined.
    if (!std::isfinite(d)) return 0;
    // fmod keeps the sign of its first operand, hence the correction on the next line: -1 stays -1
    // here and becomes 4294967295, while 4294967298.5 is cut to 4294967298 and gives 2.
    double m = std::fmod(std::trunc(d), 4294967296.0);
    if (m < 0) m += 4294967296.0;
    return static_cast<uint32_t>(m);
}

// The property gets no attributes, so script can change, list and delete it. The null exception
// slot means a failed set goes unreported.
void setStringProperty(JSContextRef ctx, JSObjectRef object, const char* name, JSValueRef value) {
    JSStringHolder key(name);
    JSObjectSetProperty(ctx, object, key.get(), value, kJSPropertyAttributeNone, nullptr);
}

JSValueRef makeString(JSContextRef, const std::string& text) { return ToJSValue(text); }

}  // namespace

// Makes the cache but no survey entry; m_bSurveyed stays false, so the destructor releases none.
JsAppCache::JsAppCache() {
    m_pClassInfo = &JSCLSINFO;
    createCache();
}

// The delegated constructor has to run first, because switchToApp is reached through
// installedCache(), which needs the cache already in the manager. Without a manager no application
// is selected, yet the object is still surveyed.
JsAppCache::JsAppCache(const char* appUrl) : JsAppCache() {
    if (std::shared_ptr<JCServerFileCache> cache = installedCache()) cache->switchToApp(appUrl);
    AdjustAmountOfExternalAllocatedMemory(kSurveySize);
    JCMemorySurvey::GetInstance()->newClass(kSurveyName, kSurveySize, this, 0);
    m_bSurveyed = true;
}

// Goes to m_pCache directly instead of installedCache(): a cache already replaced in the manager
// may still be alive and still hold the hook. If the weak pointer has expired there is nothing to
// unhook.
JsAppCache::~JsAppCache() {
    // The cache may outlive this object (installed, or held by a load): it must not call
    // the hook with an object that is gone.
    if (std::shared_ptr<JCServerFileCache> cache = m_pCache.lock()) cache->clearTransUrlFunc(this);
    m_kTransUrlHandle.Reset();
    if (m_bSurveyed) JCMemorySurvey::GetInstance()->releaseClass(kSurveyName, this);
}

// The local shared_ptr is the sole owner until setFileCache takes it, and m_pCache is weak.
// Without a runtime or manager the cache therefore dies on return and installedCache() gives null
// from then on.
void JsAppCache::createCache() {
    AdjustAmountOfExternalAllocatedMemory(kExternalSize);
    auto cache = std::make_shared<JCServerFileCache>(gAssetRootPath);
    // The hook and the directory are set before setFileCache publishes the cache, so whoever takes
    // it from the manager finds both in place.
    cache->setTransUrlFunc(&JsAppCache::GlobalTransUrl, this);
    cache->setCachePath(joinPath(gRedistPath, "appCache").c_str());
    JCScriptRuntime* runtime = JCScriptRuntime::current();
    if (runtime != nullptr && runtime->fileResManager() != nullptr) {
        m_pResManager = runtime->fileResManager();
        // The cache installed before goes (once no load still uses it).
        m_pResManager->setFileCache(cache);
    }
    m_pCache = cache;
}

// The returned shared_ptr keeps the cache alive for the length of the caller's work, even if
// another one is installed meanwhile. The comparison with getFileCache() is needed because a
// replaced cache can still be locked while a load holds it.
std::shared_ptr<JCServerFileCache> JsAppCache::installedCache() const {
    std::shared_ptr<JCServerFileCache> cache = m_pCache.lock();
    if (!cache || m_pResManager == nullptr || m_pResManager->getFileCache() != cache) return nullptr;
    return cache;
}

// The quoted names are what scripts depend on: a C++ member can be renamed freely, a string
// cannot. cacheSize is registered without a setter.
void JsAppCache::exportJS() {
    JSCClass<JsAppCache>* binding = JSCClass<JsAppCache>::getInstance();
    binding->addProperty("cacheSize", &JsAppCache::getCacheSize, nullptr);
    binding->addMethod("update", &JsAppCache::update);
    binding->addMethod("url2Local", &JsAppCache::url2Local);
    binding->addProperty("enableCache", &JsAppCache::getEnableCache, &JsAppCache::setEnableCache);
    binding->addMethod("getResourceID", &JsAppCache::getResourceID);
    binding->addMethod("setResourceID", &JsAppCache::setResourceID);
    binding->addMethod("saveFileTable", &JsAppCache::saveFileTable);
    binding->addMethod("setFileTable", &JsAppCache::setFileTable);
    binding->addMethod("setUrlTransTable", &JsAppCache::setUrlTransTable);
    binding->addMethod("transUrlToCachedUrl", &JsAppCache::transUrlToCachedUrl);
    binding->addMethod("loadCachedURL", &JsAppCache::loadCachedURL);
    binding->addMethod("getCachePath", &JsAppCache::getCachePath);
    binding->addMethod("isFileTableValid", &JsAppCache::isFileTableValid);
    binding->addMethod("getAppList", &JsAppCache::getAppList);
    binding->addMethod("getAppSize", &JsAppCache::getAppSize);
    binding->addMethod("delAppCache", &JsAppCache::delAppCache);
    binding->addMethod("delCurAppCache", &JsAppCache::delCurAppCache);
    binding->addMethod("delAllCache", &JsAppCache::delAllCache);
    binding->addMethod("updateFile", &JsAppCache::updateFile);
    binding->addMethod("hashstr", &JsAppCache::hashstr);
    // This is the one constructor registered, so an object made by script goes through the appUrl
    // form and is surveyed.
    binding->getConstructors().add(new JSCConstructor1<JsAppCache, const char*>());
    binding->m_bIsGlobal = false;
    binding->finishImpl("AppCache");
    JSClassMgr::GetThreadInstance().push_back(&JSCClass<JsAppCache>::reset);
}

// ---- Resource ids and tables ----

std::string JsAppCache::getResourceID(const char* name) {
    // An empty string is also the answer when no cache is installed, so a caller cannot tell that
    // case from an empty id.
    std::shared_ptr<JCServerFileCache> cache = installedCache();
    return cache ? cache->getResourceID(name) : std::string();
}

void JsAppCache::setResourceID(const char* name, const char* value) {
    if (std::shared_ptr<JCServerFileCache> cache = installedCache()) cache->setResourceID(name, value);
}

void JsAppCache::saveFileTable(const char* text) {
    if (std::shared_ptr<JCServerFileCache> cache = installedCache()) cache->saveFileTable(text);
}

void JsAppCache::setFileTable(const char* text) {
    // A null text is dropped here, which leaves the table in use as it was.
    if (text == nullptr) return;
    if (std::shared_ptr<JCServerFileCache> cache = installedCache()) cache->setFileTables(text);
}

// A separator of 317 (0x13D) is masked to 0x3D, the character '='.
void JsAppCache::setUrlTransTable(const char* text, int separator) {
    if (std::shared_ptr<JCServerFileCache> cache = installedCache())
        cache->setUrlTransTable(text, static_cast<char>(separator & 0xFF));
}

// GlobalTransUrl tests the handle with IsFunction() before each use, so the function can be
// replaced at any time and takes effect from the next URL.
void JsAppCache::transUrlToCachedUrl(JSValueRef function) { m_kTransUrlHandle.set(0, this, function); }

// Static because the cache is given a plain function pointer; the object comes back as userData,
// the this passed to setTransUrlFunc. The cast below relies on that pairing.
const char* JsAppCache::GlobalTransUrl(void* userData, const char* url) {
    // Only the script thread runs script; a load asked for elsewhere hashes the URL as it is.
    if (userData == nullptr || url == nullptr || __TlsData::GetCurContext() == nullptr) return nullptr;
    auto* self = static_cast<JsAppCache*>(userData);
    if (!self->m_kTransUrlHandle.IsFunction()) return nullptr;
    // The object is not touched after the call: its wrapper, the call's this, may be
    // collected once the call has returned.
    JSValueRef result = self->callJsFunc(self->m_kTransUrlHandle.getFunction(), url);
    // A script function that returns nothing yields undefined. That counts as no translation here
    // and is not converted into text.
    JSContextRef ctx = __TlsData::GetCurContext();
    if (result == nullptr || JSValueIsUndefined(ctx, result) || JSValueIsNull(ctx, result)) return nullptr;
    // The pool's entry is handed back at once; the caller copies the text before the next
    // conversion could reuse it.
    JsStrBuffScope pool;
    return JsCharToC(result);
}

// ---- Cached data ----

std::string JsAppCache::loadCachedURL(const char* url) {
    // A non-null result also proves that m_pResManager is set, which the getRes call below relies
    // on.
    std::shared_ptr<JCServerFileCache> cache = installedCache();
    if (cache && url != nullptr) {
        JCFileRes* res = m_pResManager->getRes(url, 0, 0);
        JCBuffer data;
        if (res != nullptr && res->loadFromCache(data, true) && data.m_pPtr != nullptr && data.length() > 0) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(data.m_pPtr);
            const int length = data.length();
            // The length is tested before the three bytes are read. A file of just the mark gives
            // an empty string without the log line, unlike a missing one. Both returns pass an
            // explicit length, so zero bytes inside the data are kept.
            if (length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
                return std::string(data.m_pPtr + 3, static_cast<size_t>(length - 3));
            return std::string(data.m_pPtr, static_cast<size_t>(length));
        }
    }
    LOGE("%s", kNoCacheDataLog);
    return std::string();
}

std::string JsAppCache::getCachePath() {
    std::shared_ptr<JCServerFileCache> cache = installedCache();
    return cache ? cache->getAppPath() : std::string();
}

bool JsAppCache::isFileTableValid() {
    // Looks at the file on disk, not at the table the cache has loaded. The content is not parsed,
    // so one byte of anything is enough.
    std::shared_ptr<JCServerFileCache> cache = installedCache();
    if (!cache) return false;
    JCBuffer table;
    const std::string path = cache->getAppPath() + "/" + kFileTableName;
    return readFileSync(path.c_str(), table, 0) && table.length() >= 1;
}

JSValueRef JsAppCache::getAppList() {
    JSContextRef ctx = __TlsData::GetCurContext();
    std::vector<JSValueRef> apps;
    if (std::shared_ptr<JCServerFileCache> cache = installedCache()) {
        // With an application path of /r/appCache/a the walk covers /r/appCache, so the current
        // application's own directory is listed too.
        const fs::path root = fs::path(cache->getAppPath()).parent_path();
        std::error_code ec;
        // The error_code forms keep the walk from throwing: a missing root gives an empty list,
        // and a failed step ends the loop with the entries gathered so far.
        for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
            // A separate code for the type test, so an entry that cannot be examined is skipped
            // without ending the walk.
            std::error_code typeError;
            if (!it->is_directory(typeError)) continue;
            const std::string name = it->path().filename().string();
            // The URL is read from sourceid/appurl inside the application's directory. A missing
            // or empty file leaves the text empty, which becomes null below.
            const std::string url = readFileSync1((it->path() / kSourceIdDir / kAppUrlName).c_str(), nullptr);
            JSObjectRef app = JSObjectMake(ctx, nullptr, nullptr);
            setStringProperty(ctx, app, "path", makeString(ctx, name));
            setStringProperty(ctx, app, "url", url.empty() ? JSValueMakeNull(ctx) : makeString(ctx, url));
            apps.push_back(app);
        }
    }
    JSValueRef exception = nullptr;
    // An empty list passes a null pointer with count 0 and still gives an array. Script sees null
    // instead of an array if JavaScriptCore reports an exception.
    JSObjectRef array = JSObjectMakeArray(ctx, apps.size(), apps.empty() ? nullptr : apps.data(), &exception);
    return exception ? JSValueMakeNull(ctx) : array;
}

bool JsAppCache::delAppCache(const char*) {
    delCurAppCache();
    return false;
}

void JsAppCache::delCurAppCache() {
    if (std::shared_ptr<JCServerFileCache> cache = installedCache()) cache->clearAllCachedFile();
}

bool JsAppCache::updateFile(double idValue, double checksumValue, JSValueRef data, bool force) {
    JsArrayBufferData bytes(!isSupportTypedArrayAPI());
    // Data that is no array buffer, or an empty one, is refused before the cache is looked up.
    if (!extractJSAB(data, bytes) || bytes.m_pBuffer == nullptr || bytes.m_nLen < 1) return false;
    std::shared_ptr<JCServerFileCache> cache = installedCache();
    if (!cache) return false;
    // Ids and checksums are compared as unsigned: the -1 that hashstr can return becomes
    // 0xFFFFFFFF.
    const uint32_t id = toUint32(idValue);
    uint32_t checksum = toUint32(checksumValue);
    // With 0 the sum is computed from the bytes, so the comparison below tests the data itself. A
    // non-zero sum is taken as the caller states it, and the bytes are not hashed here.
    if (checksum == 0) checksum = JCCachedFileSys::getChkSum(bytes.m_pBuffer, bytes.m_nLen);
    // Exceptions thrown while writing end here as a logged false. They must not unwind through the
    // script engine's frames that called this method.
    try {
        JCCachedFileSys& files = cache->getCachedFileSys();
        // A forced write skips the table, so an id the table does not list can be written as well.
        // updateAFile reports failure by an empty result, hence the negation.
        if (force) return !files.updateAFile(id, bytes.m_pBuffer, bytes.m_nLen, checksum, true, 0, false).empty();
        uint32_t expected = 0;
        if (!cache->getFileInfo(id, expected)) {
            LOGE("updateFile error, not in table:%x", id);
            return false;
        }
        // A sum that differs from the table's leaves the cached file unwritten and logs both
        // values.
        if (expected != checksum) {
            LOGE("updateFileErr:S:%x R:%x", expected, checksum);
            return false;
        }
        return !files.updateAFile(id, bytes.m_pBuffer, bytes.m_nLen, checksum, false, 0, false).empty();
    } catch (const std::exception& e) {
        LOGE("JsAppCache::updateFile the cached file %08x was not written: %s", id, e.what());
    } catch (...) {
        LOGE("JsAppCache::updateFile the cached file %08x was not written", id);
    }
    return false;
}

// The cast keeps the 32 bits and changes the sign: 0xFFFFFFFF comes out as -1. updateFile's
// toUint32 turns it back into the same id.
int JsAppCache::hashstr(const char* text) { return static_cast<int32_t>(JCCachedFileSys::hashRaw(text)); }

}  // namespace omsa
