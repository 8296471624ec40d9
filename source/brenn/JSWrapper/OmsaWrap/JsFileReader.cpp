/*
 * Loads the bytes a File names and reports to script through event handlers. startRead begins a
 * read and either calls readNow, when sync is set, or hangs callbacks on a JCFileRes. Both ways
 * lead to deliver, which inflates packed data, copies it into the JsFile and calls finish; finish
 * runs the load or error handler, then loadend, and puts the reader back to EMPTY. Because a
 * handler may start another read, each read takes a number from m_nReadSerial, and code resuming
 * after a handler or callback compares it before touching the state.
 */
#include "brenn/JSWrapper/OmsaWrap/JsFileReader.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "brenn/JCScriptRuntime.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCArrayBuffer.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCHolders.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCProxyClass.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCThrow.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSClassMgr.h"
#include "brenn/JSWrapper/OmsaWrap/JsFile.h"
#include "common/JCBuffer.h"
#include "common/JCFileRes.h"
#include "common/JCFileResManager.h"
#include "common/JCMemorySurvey.h"
#include "common/util/JCCommonMethod.h"
#include "common/util/JCCompress.h"
#include "common/util/JCTime.h"
#include "common/util/Log.h"

namespace omsa {

namespace {

constexpr const char* kSurveyName = "JsFileReader";
constexpr int kSurveySize = 86;

constexpr const char* kNotFoundError = "NotFoundError";
constexpr const char* kUnknownError = "UnknownError";
constexpr const char* kNotReadableError = "NotReadableError";
// The first block of inflated output; it doubles as the stream goes on.
constexpr size_t kInflateStep = size_t{1} << 20;
constexpr const char* kNotUTF8Prefix = "严重错误 iOS does not support non utf8 format files url=";

// Null when there is no current runtime or it has no manager; both callers turn that into a
// NotFoundError.
JCFileResManager* fileResManager() {
    JCScriptRuntime* runtime = JCScriptRuntime::current();
    return runtime ? runtime->fileResManager() : nullptr;
}

}  // namespace

const JSClassInfo JsFileReader::JSCLSINFO = makeJSClassInfo("JsFileReader");

// NotCompressed leaves out untouched and tells deliver to use the bytes as they came. Failed means
// a header was recognised but the content could not be inflated, and out is then empty.
JsFileReader::Inflate JsFileReader::inflateCompressed(const char* data, int length, std::vector<char>& out) {
    int headerLength = 0;
    const int announced = getKelvradUncompressSize(reinterpret_cast<const unsigned char*>(data), length, headerLength);
    if (headerLength == 0) return Inflate::NotCompressed;
    out.clear();
    // The announced size is read from the data itself, so it is bounded before any memory is taken
    // for it.
    if (announced <= 0 || announced > kMaxInflatedSize) return Inflate::Failed;
    const size_t limit = static_cast<size_t>(announced);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return Inflate::Failed;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data + headerLength));
    stream.avail_in = static_cast<uInt>(length - headerLength);
    // Starts with at most 1 MiB, so a large announced size costs nothing until output really
    // arrives. For 3 MiB announced the buffer goes 1, 2, then 3 MiB.
    out.resize(std::min(limit, kInflateStep));
    size_t produced = 0;
    int rc = Z_OK;
    for (;;) {
        // The output may grow up to the announced size and no further. At that size a
        // call without room still reads the stream's end, and fails when more follows.
        if (produced == out.size() && out.size() < limit) out.resize(std::min(limit, out.size() * 2));
        // Set again on each pass, since the resize above may have moved the buffer.
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        stream.avail_out = static_cast<uInt>(out.size() - produced);
        rc = inflate(&stream, Z_NO_FLUSH);
        produced = out.size() - stream.avail_out;
        // Z_OK means progress was made and more may follow. Cut-off input, or output still waiting
        // at the size limit, gives Z_BUF_ERROR for lack of progress, so the loop ends in those
        // cases too.
        if (rc != Z_OK) break;
    }
    inflateEnd(&stream);
    // Partial output is discarded: a stream counts as inflated once zlib has seen its end and
    // checked its sum.
    if (rc != Z_STREAM_END) {
        out.clear();
        return Inflate::Failed;
    }
    // A stream may end below the announced size; the result then takes the real length.
    out.resize(produced);
    return Inflate::Inflated;
}

JsFileReader::JsFileReader() {
    m_pClassInfo = &JSCLSINFO;
    JCMemorySurvey::GetInstance()->newClass(kSurveyName, kSurveySize, this, 0);
    AdjustAmountOfExternalAllocatedMemory(kSurveySize);
}

JsFileReader::~JsFileReader() { JCMemorySurvey::GetInstance()->releaseClass(kSurveyName, this); }

void JsFileReader::RegisterToJS() {
    JSCClass<JsFileReader>* binding = JSCClass<JsFileReader>::getInstance();
    binding->addFixedProperty("EMPTY", static_cast<int>(EMPTY));
    binding->addFixedProperty("LOADING", static_cast<int>(LOADING));
    binding->addFixedProperty("DONE", static_cast<int>(DONE));
    binding->addProperty("readyState", &JsFileReader::getReadyState, nullptr);
    binding->addProperty("error", &JsFileReader::getError, nullptr);
    binding->addProperty("result", &JsFileReader::getResult, nullptr);
    binding->addProperty("onloadstart", &JsFileReader::getOnLoadStart, &JsFileReader::setOnLoadStart);
    binding->addProperty("onprogress", &JsFileReader::getOnProgress, &JsFileReader::setOnProgress);
    binding->addProperty("onload", &JsFileReader::getOnLoad, &JsFileReader::setOnLoad);
    binding->addProperty("onabort", &JsFileReader::getOnAbort, &JsFileReader::setOnAbort);
    binding->addProperty("onerror", &JsFileReader::getOnError, &JsFileReader::setOnError);
    binding->addProperty("onloadend", &JsFileReader::getOnLoadEnd, &JsFileReader::setOnLoadEnd);
    binding->addProperty("sync", &JsFileReader::getSync, &JsFileReader::setSync);
    binding->addProperty("responseType", &JsFileReader::getResponseType, &JsFileReader::setResponseType);
    binding->addMethod("abort", &JsFileReader::abort);
    binding->addMethod("readAsArrayBuffer", &JsFileReader::readAsArrayBuffer);
    binding->addMethod("readAsText", &JsFileReader::readAsText);
    binding->addMethod("readAsDataURL", &JsFileReader::readAsDataURL);
    binding->addMethod("setIgnoreError", &JsFileReader::setIgnoreError);
    binding->addMethod("getErrorCode", &JsFileReader::getErrorCode);
    binding->addMethod("getHttpCode", &JsFileReader::getHttpCode);
    binding->addMethod("getSVIP", &JsFileReader::getSVIP);
    binding->addMethod("setConnTimeout", &JsFileReader::setConnTimeout);
    binding->addMethod("setOptTimeout", &JsFileReader::setOptTimeout);
    binding->m_bIsGlobal = false;
    binding->finishImpl("FileReader");
    JSClassMgr::GetThreadInstance().push_back(&JSCClass<JsFileReader>::reset);
}

// A handler property that was not set reads as null in script.
JSValueRef JsFileReader::handleValue(const JsObjHandleJSC& handle) {
    JSValueRef value = handle.getFunction();
    return value ? value : JSValueMakeNull(__TlsData::GetCurContext());
}

JSValueRef JsFileReader::getResult() {
    JSContextRef ctx = __TlsData::GetCurContext();
    // The result can be read while the load and loadend handlers run. Once finish has put the
    // state back to EMPTY and dropped the File, it is undefined again.
    if (m_nReadyState != DONE) return JSValueMakeUndefined(ctx);
    if (m_pFile == nullptr || m_pFile->getSize() == 0 || m_pFile->getData() == nullptr) return JSValueMakeNull(ctx);
    // Sizes are passed on as int, so 2147483647 bytes is the most that can be returned.
    if (m_pFile->getSize() >= (int64_t{1} << 31)) {
        LOGE("文件太大，无法返回！%s", m_pFile->getPath().c_str());
        return JSValueMakeNull(ctx);
    }
    const int size = static_cast<int>(m_pFile->getSize());
    if (m_nReadMode == READ_ARRAYBUFFER || m_nResponseType == 1) return createJSAB(m_pFile->getData(), size);
    // The text goes out as a C string, so it depends on the zero byte deliver writes behind the
    // data.
    return toJsValue(static_cast<const char*>(m_pFile->getData()));
}

void JsFileReader::abort() { __JsThrow::Throw(__JsThrow::CurrentCallSlot(), "abort not impl"); }

void JsFileReader::readAsDataURL(JSValueRef file) { m_kFileHandle.set(0, this, file); }

void JsFileReader::startRead(JSValueRef fileValue, uint32_t mode) {
    JsFile* file = __TransferToCpp<JsFile*>::ToCpp(fileValue);
    if (file == nullptr) {
        // No state has changed yet: a read already under way goes on, and no handler is called.
        LOGE("JsFileReader::read the argument is not a File");
        return;
    }
    // Taking a new number makes the callbacks of an earlier read stale; they return without effect
    // when they arrive.
    const uint32_t serial = ++m_nReadSerial;
    m_nReadMode = mode;
    // m_pFile is a bare pointer, and the handle set next holds the script value it came from. The
    // two are set together here and let go together in finish.
    m_pFile = file;
    m_kFileHandle.set(0, this, fileValue);
    m_nReadyState = LOADING;
    m_kOnLoadStart.Call();
    // The handler may have started another read, which owns the reader now.
    if (serial != m_nReadSerial) return;

    const std::string url = file->isRemote() ? file->getPath() : "file:///" + file->getPath();
    if (m_bSync) {
        readNow(url);
        return;
    }
    JCFileResManager* manager = fileResManager();
    if (manager == nullptr) {
        LOGE("JsFileReader::read no file resources for %s", url.c_str());
        finish(false, kNotFoundError);
        return;
    }
    JCFileRes* res = manager->getRes(url, m_nConnTimeout, m_nOptTimeout, m_bIgnoreError);
    // An existing resource takes this reader's setting as well.
    res->m_bIgnoreError = m_bIgnoreError;
    // The resource may call back after this reader is gone. The lambdas hold the bare this, so
    // they test the token before they use it.
    std::weak_ptr<int> token = m_kToken.weak();
    res->setOnReadyCB([this, file, serial, token](JCResStateDispatcher* d) {
        if (token.lock()) onResReady(static_cast<JCFileRes*>(d), file, serial);
    });
    res->setOnErrorCB([this, serial, token](JCResStateDispatcher* d, int code) {
        if (token.lock()) onResError(static_cast<JCFileRes*>(d), code, serial);
    });
}

void JsFileReader::readNow(const std::string& url) {
    JCFileResManager* manager = fileResManager();
    JCBuffer bytes;
    // A synchronous read takes what loadFromCache can give at once, and the handlers run before
    // startRead returns. Empty data is reported as not found.
    if (manager == nullptr || !manager->getRes(url, m_nConnTimeout, m_nOptTimeout)->loadFromCache(bytes, false) ||
        bytes.length() == 0) {
        finish(false, kNotFoundError);
        return;
    }
    // bytes is local, which is enough because deliver copies the data into the File before it
    // returns.
    deliver(bytes.m_pPtr, bytes.length(), m_pFile);
}

void JsFileReader::onResReady(JCFileRes* res, JsFile* file, uint32_t serial) {
    // The File belongs to this read only while the read is the reader's latest: a later
    // read has let go of it.
    if (serial != m_nReadSerial || file != m_pFile || m_nReadyState != LOADING) return;
    // A resource that is ready but has no bytes gives the same error as in readNow.
    if (res->m_spData == nullptr || res->m_nLen <= 0) {
        finish(false, kNotFoundError);
        return;
    }
    deliver(res->m_spData.get(), res->m_nLen, file);
}

void JsFileReader::onResError(JCFileRes* res, int code, uint32_t serial) {
    if (serial != m_nReadSerial || m_nReadyState != LOADING) return;
    // These are stored before finish runs, since the error handler may ask for the codes or start
    // another read.
    m_sSVIP = res->m_strSvIP;
    m_nErrorCode = code;
    m_nHttpCode = res->m_nHttpCode;
    // This name goes to the handler as its argument. The error property holds NotReadableError for
    // each failure.
    finish(false, code == 1 ? kNotFoundError : kUnknownError);
}

void JsFileReader::deliver(const char* data, int length, JsFile* file) {
    // After inflating, data points into this vector, so it has to live until the copy into the
    // File is done.
    std::vector<char> inflated;
    const double start = tmGetCurms();
    switch (inflateCompressed(data, length, inflated)) {
        case Inflate::NotCompressed:
            break;
        case Inflate::Failed:
            // Without a name the error handler receives an empty string.
            finish(false, nullptr);
            return;
        case Inflate::Inflated:
            LOGI("OmsaUncompress time=%d fileName=%s", static_cast<int>(tmGetCurms() - start), file->getName());
            data = inflated.data();
            length = static_cast<int>(inflated.size());
            break;
    }

    if (m_nReadMode == READ_ARRAYBUFFER) {
        file->Allocate(length);
        if (length > 0) std::memcpy(file->getData(), data, static_cast<size_t>(length));
    } else {
        // Text that is not UTF-8 is logged but still delivered.
        if (!IsTextUTF8(data, length)) {
            // The line stays within its buffer: a long name is cut.
            const std::string name = cutUTF8(file->getName(), kLogLineSize - 1 - std::strlen(kNotUTF8Prefix));
            LOGE("%s%s", kNotUTF8Prefix, name.c_str());
        }
        // Every leading byte-order mark goes.
        while (length > 2 && static_cast<unsigned char>(data[0]) == 0xEF &&
               static_cast<unsigned char>(data[1]) == 0xBB && static_cast<unsigned char>(data[2]) == 0xBF) {
            // The length shrinks with the pointer: 8 bytes with two marks go to 5, then 2, where
            // the length test stops the loop before a third byte is read.
            data += 3;
            length -= 3;
        }
        // One byte more than the text, for the terminator: "abc" allocates 4 bytes, writes the
        // zero at index 3, and the size is then set back to 3 so script does not see it.
        file->Allocate(static_cast<int64_t>(length) + 1);
        if (length > 0) std::memcpy(file->getData(), data, static_cast<size_t>(length));
        file->getData()[length] = '\0';
        file->setSize(length);
    }
    // Frees the inflated copy before script runs. data may point into it, so it must not be used
    // from here on.
    inflated = {};
    finish(true, nullptr);
}

void JsFileReader::finish(bool ok, const char* name) {
    // The handlers run script, which may drop the last reference to this reader: its
    // script object is kept until the read has ended.
    JSProtectedValue keepAlive(getJsThis());
    // Remembered before any handler runs; a changed number afterwards shows that a handler has
    // started a new read.
    const uint32_t serial = m_nReadSerial;
    if (ok) {
        m_pError = nullptr;
        // The state and error are set before the handler is called, so it sees DONE and can read
        // the result.
        m_nReadyState = DONE;
        m_pFile->UpdateTime(0);
        m_kOnLoad.Call();
    } else {
        // Drops whatever an earlier read left in the File, so stale bytes do not appear as the
        // result of a failed one.
        m_pFile->close();
        m_pError = kNotReadableError;
        m_nReadyState = DONE;
        m_kOnError.Call(name ? name : "");
    }
    // A read started by a handler owns the reader from here on.
    if (serial != m_nReadSerial) return;
    m_kOnLoadEnd.Call();
    if (serial != m_nReadSerial) return;
    // Reached when no handler started a read. Clearing these any earlier would take the result and
    // the error away from the loadend handler.
    m_pError = nullptr;
    m_nReadyState = EMPTY;
    m_kFileHandle.Reset();
    m_pFile = nullptr;
}

}  // namespace omsa
