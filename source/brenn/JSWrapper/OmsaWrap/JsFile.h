#pragma once
// The native half of the script class "File": names a local path or a remote URL and
// holds the bytes once a file reader has loaded them. Script thread only.
#include <JavaScriptCore/JavaScript.h>

#include <cstdint>
#include <memory>
#include <string>

#include "brenn/JSWrapper/JSInterface/JSC/JSCConvert.h"
#include "brenn/JSWrapper/OmsaWrap/JsBlob.h"

namespace omsa {

class JsFile : public JsBlob {
public:
    // No path and no name.
    JsFile();
    // SetName(name).
    explicit JsFile(const char* name);
    // The script's constructor: a name that holds a zero character is refused (logged)
    // and leaves the file without a path or name.
    explicit JsFile(JsName name) : JsFile(name.m_pText) {}
    JsFile(JsName name, const char* type) : JsFile(name.m_pText, type) {}
    // SetName(name), then SetType(type).
    JsFile(const char* name, const char* type);
    ~JsFile() override;

    // Exports the script class "File" into the thread's script context.
    static void RegisterToJS();

    // Takes the path or URL apart:
    // - "http://" or "https://" (any case) and at least 8 bytes: a remote file; the path
    //   is the whole text, the name the last component before the first '?';
    // - otherwise a local file: a leading "file://" (any case, text of at least 8 bytes)
    //   is dropped, then the first character when the third is ':' ("/C:/x" is "C:/x");
    //   the path is the text before its first '?', the name its last component.
    // A null or empty text leaves no name (and the path as it was); so does a path that
    // ends in '/'.
    void SetName(const char* name);
    // The last-modified time becomes t seconds, or the current time in whole seconds
    // for 0.
    void UpdateTime(int64_t t);

    const std::string& getPath() const { return m_sPath; }
    bool isRemote() const { return m_nRemote != 0; }
    // The name, "" when there is none.
    const char* getName() const { return m_sName ? m_sName->c_str() : ""; }
    int64_t getLastModified() const { return m_nLastModified; }
    JSValueRef getLastModifiedDate();
    bool getEnableCache() { return m_bEnableCache; }
    void setEnableCache(bool on) { m_bEnableCache = on; }

    static const JSClassInfo JSCLSINFO;

private:
    int64_t m_nLastModified = 0;  // milliseconds since 1970
    std::string m_sPath;
    int32_t m_nRemote = 0;
    std::unique_ptr<std::string> m_sName;
    bool m_bEnableCache = true;
};

}  // namespace omsa
