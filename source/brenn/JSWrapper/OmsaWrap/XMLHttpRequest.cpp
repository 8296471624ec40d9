/*
 * Starts GETs and POSTs for a script object and brings each answer back to the script functions it
 * holds. A request runs in three steps: setPostCB or postString stores the two functions, the
 * download manager runs the transfer, and the completion built by makeCompletion judges the result
 * on a download thread and posts it to the script thread. There deliverError or deliverBody calls
 * the stored function, provided the object is still alive. For getData and postData, setPostCB has
 * to come first, because they pass on the completion it built. Headers are accepted only after
 * _open has set state 1.
 */
#include "brenn/JSWrapper/OmsaWrap/XMLHttpRequest.h"

#include <cstring>
#include <utility>

#include "brenn/JCScriptRuntime.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCArrayBuffer.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCHolders.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCProxyClass.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCTlsData.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSClassMgr.h"
#include "common/IBrennThreadCmdMgr.h"
#include "common/JCBuffer.h"
#include "common/JCMemorySurvey.h"
#include "common/util/JCCommonMethod.h"
#include "common/util/Log.h"

namespace omsa {

const JSClassInfo XMLHttpRequest::JSCLSINFO = makeJSClassInfo("XMLHttpRequest");

namespace {

// The response type codes whose answers come as bytes.
constexpr int kArrayBufferCode = 4;
constexpr int kBlobCode = 5;

// Covers the printable separators that may not stand in a header name. Space and tab are missing
// here because isValidHeaderName already refuses every byte below 33.
bool isSeparator(unsigned char c) {
    switch (c) {
        case '"':
        case '(':
        case ')':
        case ',':
        case '/':
        case '[':
        case '\\':
        case ']':
        case '{':
        case '}':
            return true;
        default:
            return c >= ':' && c <= '@';  // : ; < = > ? @
    }
}

// The whole UTF-8 text of a script value's string form, U+0000 included; empty when the
// conversion throws.
std::string scriptText(JSValueRef value) {
    JSContextRef ctx = __TlsData::GetCurContext();
    if (!ctx || !value) return std::string();
    JSValueRef exception = nullptr;
    JSStringHolder str(JSValueToStringCopy(ctx, value, &exception));
    if (exception || !str) return std::string();
    // The buffer is sized for the worst case, and the written count includes the terminating zero.
    // For "é" three bytes are written (C3 A9 00), so the text is cut to two. A count of 0 gives an
    // empty text, where subtracting 1 would wrap around.
    std::string text(JSStringGetMaximumUTF8CStringSize(str.get()), '\0');
    const size_t written = JSStringGetUTF8CString(str.get(), text.data(), text.size());
    text.resize(written > 0 ? written - 1 : 0);
    return text;
}

// The download manager, when there is one; nothing here creates it.
JCDownloadMgr* downloadManager() { return gDownloadMgr.load(); }

}  // namespace

// The command manager is taken once, from the runtime current at construction, and kept. Without a
// runtime it stays null, and completions then drop their answers.
XMLHttpRequest::XMLHttpRequest()
    : m_pCmdMgr(JCScriptRuntime::current() ? JCScriptRuntime::current()->threadCmdMgr() : nullptr) {
    m_pClassInfo = &JSCLSINFO;
    JCMemorySurvey::GetInstance()->newClass(kSurveyName, kSurveySize, this, 0);
    // A flat kSurveySize is reported here, as to the survey above, whatever the object really
    // holds.
    AdjustAmountOfExternalAllocatedMemory(kSurveySize);
}

XMLHttpRequest::~XMLHttpRequest() {
    m_kOnComplete.Reset();
    m_kOnError.Reset();
    JCMemorySurvey::GetInstance()->releaseClass(kSurveyName, this);
}

// The members are added before finishImpl is called under the script name. The reset function is
// then handed to the thread's class manager.
void XMLHttpRequest::exportJS() {
    JSCClass<XMLHttpRequest>* binding = JSCClass<XMLHttpRequest>::getInstance();
    binding->addMethod("get_readyState", &XMLHttpRequest::get_readyState);
    binding->addMethod("get_status", &XMLHttpRequest::get_status);
    binding->addMethod("get_statusText", &XMLHttpRequest::get_statusText);
    binding->addMethod("get_responseURL", &XMLHttpRequest::get_responseURL);
    binding->addProperty("responseTypeCode", &XMLHttpRequest::getResponseTypeCode,
                         &XMLHttpRequest::setResponseTypeCode);
    binding->addProperty("timeout", &XMLHttpRequest::getTimeout, &XMLHttpRequest::setTimeout);
    binding->addMethod("_open", &XMLHttpRequest::_open);
    binding->addMethod("setRequestHeader", &XMLHttpRequest::setRequestHeader);
    binding->addMethod("abort", &XMLHttpRequest::abort);
    binding->addMethod("get_upload", &XMLHttpRequest::get_upload);
    binding->addMethod("set_onreadystatechange", &XMLHttpRequest::set_onreadystatechange);
    binding->addMethod("_changeState", &XMLHttpRequest::_changeState);
    binding->addMethod("setPostCB", &XMLHttpRequest::setPostCB);
    binding->addMethod("postString", &XMLHttpRequest::postString);
    binding->addMethod("postData", &XMLHttpRequest::postData);
    binding->addMethod("getData", &XMLHttpRequest::getData);
    binding->m_bIsGlobal = false;
    binding->finishImpl("_XMLHttpRequest");
    JSClassMgr::GetThreadInstance().push_back(&JSCClass<XMLHttpRequest>::reset);
}

// ---- State and headers ----

void XMLHttpRequest::_open(const char* method, const char* url, bool async) {
    const int before = m_nReadyState;
    // The state falls to 0 before the method is checked, so a refused method leaves the request
    // closed and setRequestHeader ignores its input until a later _open succeeds. The URL and
    // method of the previous opening stay as they were.
    m_nReadyState = 0;
    if (method == nullptr) return;
    // Lowercasing works in place, so it is done on a copy: "PoSt" is accepted and m_sMethod keeps
    // that spelling.
    std::string lower = method;
    OmsaStrlwr(lower.data());
    if (lower != "post" && lower != "get") return;
    m_sMethod = method;
    m_sUrl = url ? url : "";
    m_bAsync = async;
    m_nReadyState = 1;
    // The state is stored before the listener runs, so a listener that reads it back sees 1.
    // Opening a request that was already in state 1 replaces method and URL without a call.
    if (before != 1) m_kOnReadyStateChange.Call(1);
}

// Accepts bytes 33 to 126 except separators: "X-Id" passes, while "X:Id", "X Id", an empty name
// and null fail. The cast to unsigned char matters where char is signed, as bytes from 128 up
// would otherwise compare as negative numbers.
bool XMLHttpRequest::isValidHeaderName(const char* name) {
    if (name == nullptr || *name == '\0') return false;
    for (const char* p = name; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c < 33 || c > 126 || isSeparator(c)) return false;
    }
    return true;
}

bool XMLHttpRequest::isValidHeaderValue(const char* value) {
    if (value == nullptr) return false;
    const size_t length = std::strlen(value);
    // An empty value is acceptable, and returning here also keeps value[length - 1] below from
    // reading before the start of the string.
    if (length == 0) return true;
    auto blank = [](char c) { return c == '\t' || c == ' '; };
    if (blank(value[0]) || blank(value[length - 1])) return false;
    for (size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        // Refuses carriage return and line feed, so a value cannot break out of its "Name: value"
        // line. Bytes above 126 are refused too, which excludes UTF-8 text beyond ASCII.
        if (c != '\t' && (c < 32 || c > 126)) return false;
    }
    return true;
}

void XMLHttpRequest::setRequestHeader(const char* name, const char* value) {
    if (m_nReadyState != 1 || !isValidHeaderName(name) || !isValidHeaderValue(value)) return;
    // A repeated name replaces the earlier value instead of being joined to it. The map compares
    // names byte by byte, so "Accept" and "accept" are two entries and give two lines.
    m_mapHeaders[name] = value;
}

std::vector<std::string> XMLHttpRequest::headerLines() const {
    std::vector<std::string> lines;
    lines.reserve(m_mapHeaders.size());
    for (const auto& [name, value] : m_mapHeaders) lines.push_back(name + ": " + value);
    return lines;
}

void XMLHttpRequest::set_onreadystatechange(JSValueRef listener) { m_kOnReadyStateChange.set(0, this, listener); }

void XMLHttpRequest::_changeState(int state) {
    // Setting the current state again is silent; otherwise the new state is stored first, so the
    // listener already reads it.
    if (state == m_nReadyState) return;
    m_nReadyState = state;
    m_kOnReadyStateChange.Call(state);
}

// ---- Requests ----

void XMLHttpRequest::setPostCB(JSValueRef onComplete, JSValueRef onError) {
    m_kOnComplete.set(1, this, onComplete);
    m_kOnError.set(2, this, onError);
    // The completion fixes the answer's form now, so the response type code must be set before
    // this call. If the code is 0 here and becomes 4 afterwards, getData still delivers text.
    m_funcPostComplete = makeCompletion();
}

// Builds the function that turns a finished transfer into a script call. The values it needs, such
// as byteForm and the command manager, are copied into it, so later changes to the object do not
// affect a running request.
JCDownloadMgr::CompleteFunc XMLHttpRequest::makeCompletion() {
    const bool byteForm = m_nResponseTypeCode == kArrayBufferCode || m_nResponseTypeCode == kBlobCode;
    IBrennThreadCmdMgr* cmdMgr = m_pCmdMgr;
    XMLHttpRequest* self = this;
    // Runs on a download thread: it touches nothing of the object but what it carries;
    // the object itself is reached only on the script thread, while it lives.
    return [self, alive = m_kLiveToken.weak(), byteForm, cmdMgr](JCBuffer& data, const std::string&,
                                                                 const std::string&, int result, int status,
                                                                 const std::string&) {
        if (cmdMgr == nullptr) return;  // no script thread to answer on
        // One unsigned comparison accepts 200 to 300 inclusive: 300 gives 100 and passes, 301
        // gives 101 and fails. 199 wraps around to a huge number and fails as well, as does status
        // 0.
        if (result != 0 || static_cast<unsigned>(status) - 200u > 100u) {
            cmdMgr->postToJS(whileAlive(alive, [self, result, status] { self->deliverError(result, status); }));
            return;
        }
        // The body goes on to the script thread as the download's own block, taken over
        // without a copy (or copied, when the buffer does not own its bytes).
        const int length = data.m_pPtr != nullptr ? data.length() : 0;
        // The body is held by a shared_ptr so that the lambda capturing it can be copied, which a
        // captured unique_ptr would prevent.
        std::shared_ptr<Body> body = std::make_shared<Body>();
        body->length = length;
        if (length > 0 && data.isOwner()) {
            body->bytes.reset(data.release());
        } else {
            // The extra byte makes the block non-null even for an empty body, and make_unique sets
            // it to zero.
            body->bytes = std::make_unique<char[]>(static_cast<size_t>(length) + 1);
            if (length > 0) std::memcpy(body->bytes.get(), data.m_pPtr, static_cast<size_t>(length));
        }
        cmdMgr->postToJS(whileAlive(alive, [self, body = std::move(body), byteForm] {
            self->deliverBody(std::move(body->bytes), body->length, byteForm);
        }));
    };
}

void XMLHttpRequest::deliverError(int result, int status) { m_kOnError.Call(result, status); }

void XMLHttpRequest::deliverErrorCode(int result) { m_kOnError.Call(result); }

// Calls the completion function with a buffer and a text in the byte form, or with a text alone.
// The data pointer is taken before the block is released, because bytes.get() is null afterwards.
void XMLHttpRequest::deliverBody(std::unique_ptr<char[]> bytes, int length, bool byteForm) {
    const char* data = bytes.get();
    // The texts end at the first zero byte; a body without one is read whole.
    std::string whole;
    // Gives a zero-terminated text without reading past n bytes. When a zero lies within them the
    // block itself serves; otherwise the bytes are copied into whole, which must outlive the
    // script call that uses the pointer.
    auto textOf = [&whole](const char* from, int n) -> const char* {
        if (n <= 0) return "";
        if (std::memchr(from, 0, static_cast<size_t>(n)) != nullptr) return from;
        whole.assign(from, static_cast<size_t>(n));
        return whole.c_str();
    };
    if (byteForm) {
        // With the typed-array interface the buffer takes the block over (data stays valid
        // while the buffer lives, which the call below keeps); otherwise it gets a copy.
        JSObjectRef buffer = isSupportTypedArrayAPI() ? adoptJSAB(bytes.release(), length) : createJSAB(data, length);
        m_kOnComplete.Call(buffer, textOf(data, length));
        return;
    }
    int start = 0;
    // A UTF-8 byte order mark is dropped from the text form only. A body of EF BB BF 68 69 arrives
    // as "hi"; one holding just the mark has 0 bytes left and arrives as "".
    if (length > 2 && static_cast<unsigned char>(data[0]) == 0xEF && static_cast<unsigned char>(data[1]) == 0xBB &&
        static_cast<unsigned char>(data[2]) == 0xBF) {
        start = 3;
    }
    m_kOnComplete.Call(textOf(data + start, length - start));
}

void XMLHttpRequest::postNoManagerError() {
    if (m_pCmdMgr == nullptr) {
        // No script thread to post to: this is it, and the answer comes at once.
        deliverError(-1, 0);
        return;
    }
    m_pCmdMgr->postToJS(whileAlive(m_kLiveToken.weak(), [self = this] { self->deliverError(-1, 0); }));
}

void XMLHttpRequest::getData(const char* url) {
    JCDownloadMgr* manager = downloadManager();
    if (manager == nullptr) {
        postNoManagerError();
        return;
    }
    manager->download(url, 0, JCDownloadMgr::ProgressFunc(), m_funcPostComplete, 0, headerLines());
}

// Stores its functions in the same two handles as setPostCB, so answers still pending for this
// object go to the new pair. It builds its own completion and leaves m_funcPostComplete alone.
void XMLHttpRequest::postString(const char* url, JSValueRef body, JSValueRef onComplete, JSValueRef onError) {
    m_kOnComplete.set(1, this, onComplete);
    m_kOnError.set(2, this, onError);
    JCDownloadMgr* manager = downloadManager();
    if (manager == nullptr) {
        // The error function runs inside this call and gets -1 alone, whereas getData and postData
        // go through postNoManagerError with (-1, 0).
        deliverErrorCode(-1);
        return;
    }
    const std::string text = scriptText(body);
    manager->postData(url, text.data(), static_cast<int>(text.size()), makeCompletion());
}

void XMLHttpRequest::postData(const char* url, JSValueRef body) {
    JCDownloadMgr* manager = downloadManager();
    if (manager == nullptr) {
        postNoManagerError();
        return;
    }
    JSContextRef ctx = __TlsData::GetCurContext();
    // The text and bytes holders are declared outside the branches because data points into one of
    // them and must stay valid until the manager has been called.
    std::string text;
    JsArrayBufferData bytes(!isSupportTypedArrayAPI());
    const char* data = nullptr;
    int length = 0;
    if (ctx && body && JSValueIsString(ctx, body)) {
        text = scriptText(body);
        data = text.data();
        length = static_cast<int>(text.size());
    } else if (extractJSAB(body, bytes)) {
        data = bytes.m_pBuffer;
        length = bytes.m_nLen;
    } else {
        // A body that is neither a string nor buffer data is only logged: no request starts, and
        // neither stored function is called.
        LOGE("%s", kBadPostBodyLog);
        return;
    }
    const std::vector<std::string> headers = headerLines();
    if (length > 0) {
        manager->postData(url, data, length, m_funcPostComplete, headers);
    } else {
        // A browser sends an empty body as a POST, and its answer comes back as usual.
        manager->postEmpty(url, m_funcPostComplete, headers);
    }
}

}  // namespace omsa
