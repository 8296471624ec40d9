#pragma once
// The native half of the script class "FileReader": loads a "File" through the engine's
// file resources (cache, bundle or network), inflates the engine's compressed-data
// form, checks and cleans text, stores the bytes in the File and reports the outcome
// through browser-like events: onloadstart, then onload or onerror, then onloadend,
// after which the reader is idle again (ready state 0, result undefined).
//
// Script thread only. The reader owns a liveness token: a reader collected before its
// resource answers hears nothing. Only the latest read of a reader reports: a read
// started while another is pending takes the reader over, and the earlier one's
// answer is dropped.
#include <JavaScriptCore/JavaScript.h>

#include <cstdint>
#include <string>
#include <vector>

#include "brenn/JSWrapper/JSInterface/JSC/JSLiveToken.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSObjNode.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsObjBase.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsObjHandleJSC.h"

namespace omsa {

class JCFileRes;
class JsFile;

class JsFileReader : public JsObjBase, public JSObjNode {
public:
    enum { EMPTY = 0, LOADING = 1, DONE = 2 };
    enum { READ_TEXT = 0, READ_ARRAYBUFFER = 1 };

    // The largest inflated size the compressed-data form may announce.
    static constexpr int64_t kMaxInflatedSize = int64_t{1} << 30;
    // The non-UTF-8 error line is cut to fit this many bytes (terminator included).
    static constexpr size_t kLogLineSize = 1024;

    // What inflateCompressed made of a block.
    enum class Inflate { NotCompressed, Inflated, Failed };

    JsFileReader();
    ~JsFileReader() override;

    // A block of the engine's compressed form ("KelvradCompress=true", the inflated size,
    // a zlib stream) inflated into out: Inflated. NotCompressed (out untouched) for a
    // block without the form's tag. Failed when the announced size is not within 1 byte
    // to 1 GB or the stream does not inflate completely within it; a stream that ends
    // short of the announced size gives what it holds. out grows with the output, so a
    // block that announces more than it holds costs no more than it holds.
    static Inflate inflateCompressed(const char* data, int length, std::vector<char>& out);

    // Exports the script class "FileReader" into the thread's script context.
    static void RegisterToJS();

    // ---- Properties ----
    int getReadyState() { return static_cast<int>(m_nReadyState); }
    // The error name, "" when there is none.
    const char* getError() { return m_pError ? m_pError : ""; }
    // Undefined unless the ready state is DONE; null without loaded bytes; otherwise an
    // ArrayBuffer (binary reads, or text reads with responseType 1) or the text.
    JSValueRef getResult();
    JSValueRef getOnLoadStart() { return handleValue(m_kOnLoadStart); }
    void setOnLoadStart(JSValueRef fn) { m_kOnLoadStart.set(1, this, fn); }
    JSValueRef getOnProgress() { return handleValue(m_kOnProgress); }
    void setOnProgress(JSValueRef fn) { m_kOnProgress.set(2, this, fn); }
    JSValueRef getOnLoad() { return handleValue(m_kOnLoad); }
    void setOnLoad(JSValueRef fn) { m_kOnLoad.set(3, this, fn); }
    JSValueRef getOnAbort() { return handleValue(m_kOnAbort); }
    void setOnAbort(JSValueRef fn) { m_kOnAbort.set(4, this, fn); }
    JSValueRef getOnError() { return handleValue(m_kOnError); }
    void setOnError(JSValueRef fn) { m_kOnError.set(5, this, fn); }
    JSValueRef getOnLoadEnd() { return handleValue(m_kOnLoadEnd); }
    void setOnLoadEnd(JSValueRef fn) { m_kOnLoadEnd.set(6, this, fn); }
    bool getSync() { return m_bSync; }
    void setSync(bool sync) { m_bSync = sync; }
    unsigned int getResponseType() { return m_nResponseType; }
    void setResponseType(unsigned int type) { m_nResponseType = type; }

    // ---- Methods ----
    // Throws "abort not impl".
    void abort();
    void readAsArrayBuffer(JSValueRef file) { startRead(file, READ_ARRAYBUFFER); }
    void readAsText(JSValueRef file) { startRead(file, READ_TEXT); }
    // Keeps the File and does nothing else.
    void readAsDataURL(JSValueRef file);
    // Set: the resource does not log its own download errors.
    void setIgnoreError(bool ignore) { m_bIgnoreError = ignore; }
    // The resource error of the last failed load (a curl result, or 1 for a local file
    // that cannot be read), its HTTP status and its server address.
    int getErrorCode() { return m_nErrorCode; }
    int getHttpCode() { return m_nHttpCode; }
    std::string getSVIP() { return m_sSVIP; }
    // Seconds; 0 keeps the resource's own.
    void setConnTimeout(int seconds) { m_nConnTimeout = seconds; }
    void setOptTimeout(int seconds) { m_nOptTimeout = seconds; }

    static const JSClassInfo JSCLSINFO;

private:
    static JSValueRef handleValue(const JsObjHandleJSC& handle);

    // readAsText and readAsArrayBuffer.
    void startRead(JSValueRef fileValue, uint32_t mode);
    // A synchronous read (sync set): the local copy from the cache, bundle or disk.
    void readNow(const std::string& url);
    // The resource's answers, on the script thread; serial names the read they belong to.
    void onResReady(JCFileRes* res, JsFile* file, uint32_t serial);
    void onResError(JCFileRes* res, int code, uint32_t serial);
    // Inflates, checks and stores the loaded bytes in the File, then finishes.
    void deliver(const char* data, int length, JsFile* file);
    // Ends the read: onload, or onerror with the name (null: an empty text), then
    // onloadend; the reader is idle afterwards.
    void finish(bool ok, const char* name);

    JsFile* m_pFile = nullptr;
    JsObjHandleJSC m_kFileHandle;  // keeps the File's script object alive while reading
    JsObjHandleJSC m_kOnLoadStart;
    JsObjHandleJSC m_kOnProgress;
    JsObjHandleJSC m_kOnLoad;
    JsObjHandleJSC m_kOnAbort;
    JsObjHandleJSC m_kOnError;
    JsObjHandleJSC m_kOnLoadEnd;
    const char* m_pError = nullptr;
    uint32_t m_nReadyState = EMPTY;
    uint32_t m_nReadMode = READ_TEXT;
    JSLiveToken m_kToken;
    bool m_bSync = false;
    uint32_t m_nResponseType = 0;
    bool m_bIgnoreError = false;
    int32_t m_nErrorCode = 0;
    int32_t m_nHttpCode = 0;
    std::string m_sSVIP;
    int32_t m_nConnTimeout = 0;
    int32_t m_nOptTimeout = 0;
    // Counts the reads started; the answers of any but the latest are dropped.
    uint32_t m_nReadSerial = 0;
};

}  // namespace omsa
