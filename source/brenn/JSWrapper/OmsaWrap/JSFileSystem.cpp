/*
 * Gives scripts synchronous file operations that answer with a boolean, a script value or null.
 * Filesystem errors are collected in std::error_code and turned into those answers; lstatSync
 * alone also raises a script exception. Writes go through the shared storage quota and removals
 * announce their path to it beforehand, so a new operation that changes the disk has to do the
 * same to keep it informed.
 */
#include "brenn/JSWrapper/OmsaWrap/JSFileSystem.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "brenn/JCStorageQuota.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCArrayBuffer.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCConvert.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCHolders.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCThrow.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCTlsData.h"
#include "common/JCBuffer.h"
#include "common/fileSystem/JCFileSystem.h"

namespace omsa {

namespace fs = std::filesystem;

namespace {

void setProperty(JSContextRef ctx, JSObjectRef object, const char* name, JSValueRef value) {
    JSStringHolder jsName(name);
    JSObjectSetProperty(ctx, object, jsName.get(), value, kJSPropertyAttributeNone, nullptr);
}

// Whole seconds since the epoch of a file time.
long long toEpochSeconds(fs::file_time_type time) {
    // The epoch of file_clock is up to the implementation, hence the conversion to system time
    // first. Floor rounds downwards even before 1970: -0.5 s becomes -1, not 0.
    auto sys = std::chrono::file_clock::to_sys(time);
    return std::chrono::floor<std::chrono::seconds>(sys).time_since_epoch().count();
}

// Removes the tree under a directory; false when the path is no directory or any part
// of the tree stays.
bool removeTree(const char* path) {
    if (path == nullptr) return false;
    std::error_code ec;
    // A link is not followed: the tree it points at is not this path's to remove.
    if (!fs::is_directory(fs::symlink_status(path, ec))) return false;
    // Announced while the tree still exists, and whether or not the removal then succeeds.
    JCStorageQuota::shared().removing(path);
    fs::remove_all(path, ec);
    // The left side reads ec before symlink_status can overwrite it. Looking at the path itself,
    // not its target, makes a leftover dangling link count as still there.
    return !ec && !fs::exists(fs::symlink_status(path, ec));
}

}  // namespace

bool JSFileSystem::exists(JsName name) {
    const char* path = name.m_pText;
    if (path == nullptr) return false;
    std::error_code ec;
    // Follows links, so a link whose target is missing gives false.
    return fs::exists(fs::status(path, ec));
}

bool JSFileSystem::mkdir(JsName name) {
    const char* path = name.m_pText;
    if (path == nullptr) return false;
    std::error_code ec;
    // Missing parents are created too. The result is true only if a directory was made, so calling
    // this for an existing one gives false.
    return fs::create_directories(path, ec) && !ec;
}

bool JSFileSystem::rm(JsName name) {
    const char* path = name.m_pText;
    if (path == nullptr) return false;
    JCStorageQuota::shared().removing(path);
    std::error_code ec;
    // Also removes an empty directory, and a link rather than its target. A path that does not
    // exist gives false.
    return fs::remove(path, ec) && !ec;
}

// The three extra arguments are ignored: the removal is finished on return and no callback is
// called.
bool JSFileSystem::rmDir(JsName path, JSValueRef, JSValueRef, JSValueRef) { return removeTree(path.m_pText); }

bool JSFileSystem::rmDirSync(JsName path) { return removeTree(path.m_pText); }

JSValueRef JSFileSystem::readdirSync(JsName name) {
    const char* path = name.m_pText;
    JSContextRef ctx = __TlsData::GetCurContext();
    if (path == nullptr) return JSValueMakeNull(ctx);
    std::error_code ec;
    fs::directory_iterator iter(path, ec);
    if (ec) return JSValueMakeNull(ctx);
    std::vector<std::string> names;
    // A failing increment sets ec and makes the iterator equal to end, so the loop stops as if
    // finished. The check after it tells the two apart and drops a partial list. The names come
    // unsorted, without "." and "..".
    for (const fs::directory_iterator end; iter != end; iter.increment(ec)) {
        names.push_back(iter->path().filename().string());
    }
    if (ec) return JSValueMakeNull(ctx);
    JSObjectRef array = __JsArray<std::string>::ToJsArray(names);
    return array ? static_cast<JSValueRef>(array) : JSValueMakeNull(ctx);
}

JSValueRef JSFileSystem::lstatSync(JsName name) {
    const char* path = name.m_pText;
    JSContextRef ctx = __TlsData::GetCurContext();
    if (path == nullptr) return JSValueMakeNull(ctx);
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    // Tested before ec is consulted, because a missing path may set ec as well: missing gives
    // null, other failures throw. status follows links, so a link is described by its target.
    if (status.type() == fs::file_type::not_found) return JSValueMakeNull(ctx);

    const bool isDirectory = fs::is_directory(status);
    uintmax_t size = 0;
    fs::file_time_type mtime{};
    bool failed = static_cast<bool>(ec);
    if (!failed) {
        mtime = fs::last_write_time(path, ec);
        failed = static_cast<bool>(ec);
    }
    // file_size is not portable for directories, so they keep size 0.
    if (!failed && !isDirectory) {
        size = fs::file_size(path, ec);
        failed = static_cast<bool>(ec);
    }
    if (failed) {
        __JsThrow::Throw(__JsThrow::GetInstance(), "lstatSync error!");
        return JSValueMakeNull(ctx);
    }

    JSObjectRef result = JSObjectMake(ctx, nullptr, nullptr);
    setProperty(ctx, result, "isDirectory", JSValueMakeBoolean(ctx, isDirectory));
    setProperty(ctx, result, "isFile", JSValueMakeBoolean(ctx, fs::is_regular_file(status)));
    setProperty(ctx, result, "size", JSValueMakeNumber(ctx, static_cast<double>(size)));
    // Script dates count milliseconds. The fraction is already gone: a file changed at 12.9 s
    // gives 12, then 12000.
    JSValueRef date = __TransferToJs<long long>::ToJsDate(toEpochSeconds(mtime) * 1000);
    setProperty(ctx, result, "mtime", date ? date : JSValueMakeNull(ctx));
    return result;
}

bool JSFileSystem::JSWriteFileSync(JsName name, JSValueRef data) {
    const char* path = name.m_pText;
    if (path == nullptr) return false;
    JsArrayBufferData bytes(!isSupportTypedArrayAPI());
    // Binary data is tried first. An empty buffer is refused and the file left untouched, while an
    // empty string further down goes on to the write with length 0.
    if (extractJSAB(data, bytes)) {
        if (bytes.m_nLen < 1) return false;
        // The lambda captures locals by reference, so it must run before write returns and must
        // not be stored.
        return JCStorageQuota::shared().write("fs_writeFileSync", path, static_cast<uint64_t>(bytes.m_nLen),
                                              [&] { return writeFileSync1(path, bytes.m_pBuffer, bytes.m_nLen, 0); });
    }
    JSContextRef ctx = __TlsData::GetCurContext();
    // Numbers, objects and other values are not converted to text; they give false.
    if (data == nullptr || !JSValueIsString(ctx, data)) return false;
    // The length comes from the conversion, so a string holding U+0000 is written whole.
    JSStringHolder str(JSValueToStringCopy(ctx, data, nullptr));
    size_t length = 0;
    char* text = JsCharToC(str.get(), &length);
    if (text == nullptr) return false;
    return JCStorageQuota::shared().write("fs_writeFileSync", path, length,
                                          [&] { return writeFileSync1(path, text, static_cast<int>(length), 0); });
}

JSValueRef JSFileSystem::readBinFileSync(JsName name) {
    const char* path = name.m_pText;
    JCBuffer buf;
    // A failed read answers null and, unlike lstatSync, throws nothing here.
    if (!readFileSync(path, buf, 0)) return JSValueMakeNull(__TlsData::GetCurContext());
    return createJSAB(buf.m_pPtr, buf.length());
}

}  // namespace omsa
