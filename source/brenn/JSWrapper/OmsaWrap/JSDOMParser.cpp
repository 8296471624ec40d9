/*
 * Turns XML text or a loaded file into a document and gives the script a single object for it.
 * parseFromString does this at once; setting src asks the file resources for the URL, and their
 * ready or error callback posts an answer to the script thread, where the document is built and
 * onload or onerror runs. Both paths go through setDocument, and documentObject makes the script
 * object on demand; the flag they share tells whether the parser still has to delete the document.
 * Posted answers carry a weak token that shows whether the parser still exists.
 */
#include "brenn/JSWrapper/OmsaWrap/JSDOMParser.h"

#include <utility>

#include "brenn/JCScriptRuntime.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCHolders.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCProxyClass.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSClassMgr.h"
#include "brenn/JSWrapper/OmsaWrap/JSXmlDocument.h"
#include "common/IBrennThreadCmdMgr.h"
#include "common/JCFileRes.h"
#include "common/JCFileResManager.h"
#include "common/JCMemorySurvey.h"
#include "common/util/JCMaskCredentials.h"
#include "common/util/Log.h"

namespace omsa {

namespace {

constexpr const char* kSurveyName = "DOMParser";
constexpr int kSurveySize = 640000;

// Runs fn on the script thread after what is queued there; at once without a runtime.
void postToScript(std::function<void()> fn) {
    JCScriptRuntime* runtime = JCScriptRuntime::current();
    if (runtime != nullptr && runtime->threadCmdMgr() != nullptr) {
        runtime->threadCmdMgr()->postToJS(fn);
    } else {
        fn();
    }
}

}  // namespace

const JSClassInfo JSDOMParser::JSCLSINFO = makeJSClassInfo("JSDOMParser");

JSDOMParser::JSDOMParser() {
    m_pClassInfo = &JSCLSINFO;
    AdjustAmountOfExternalAllocatedMemory(kSurveySize);
    JCMemorySurvey::GetInstance()->newClass(kSurveyName, kSurveySize, this, 0);
}

JSDOMParser::~JSDOMParser() {
    JCMemorySurvey::GetInstance()->releaseClass(kSurveyName, this);
    // A document the script has no object of dies with the parser.
    if (!m_bDocumentWrapped) delete m_pDocument;
}

void JSDOMParser::exportJS() {
    JSCClass<JSDOMParser>* binding = JSCClass<JSDOMParser>::getInstance();
    binding->addMethod("parseFromString", &JSDOMParser::parseFromString);
    binding->addProperty("src", &JSDOMParser::getSrc, &JSDOMParser::setSrc);
    binding->addProperty("onload", &JSDOMParser::getOnload, &JSDOMParser::SetOnload);
    binding->addProperty("onerror", &JSDOMParser::getOnError, &JSDOMParser::SetOnError);
    binding->addMethod("getResult", &JSDOMParser::getXml);
    binding->m_bIsGlobal = false;
    binding->finishImpl("_DOMParser");
    JSClassMgr::GetThreadInstance().push_back(&JSCClass<JSDOMParser>::reset);
}

void JSDOMParser::setDocument(JSXmlDocument* doc) {
    // The flag still describes the old document here, so this has to run before it is cleared
    // below. Deleting a wrapped document would leave its script object pointing at freed memory.
    if (!m_bDocumentWrapped) delete m_pDocument;
    // A wrapped document lives on through its script object, if the script keeps it.
    m_kDocument.Reset();
    m_bDocumentWrapped = false;
    m_pDocument = doc;
}

JSValueRef JSDOMParser::documentObject() {
    if (m_pDocument == nullptr) return JSValueMakeNull(__TlsData::GetCurContext());
    if (!m_bDocumentWrapped) {
        m_bDocumentWrapped = true;
        // Wrapping happens once per document, so parseFromString and later getResult calls hand
        // out the same object. The handle uses index 2 because onload and onerror are set with 0
        // and 1.
        m_kDocument.set(2, this, JSCClass<JSXmlDocument>::getInstance()->transferObjPtrToJS(m_pDocument));
    }
    return m_kDocument.getFunction();
}

JSValueRef JSDOMParser::parseFromString(JSValueRef text, const char*) {
    auto* doc = new JSXmlDocument();
    // The parser takes the document over before parsing. No parse result is examined, so the
    // script gets a document object whatever the text was.
    setDocument(doc);
    // The text is converted once, into a string the document takes over.
    std::string utf8;
    JsValueToUTF8(text, utf8);
    doc->parseText(std::move(utf8));
    return documentObject();
}

JSValueRef JSDOMParser::getXml() { return documentObject(); }

JSValueRef JSDOMParser::getOnload() {
    JSValueRef fn = m_kOnload.getFunction();
    return fn ? fn : JSValueMakeNull(__TlsData::GetCurContext());
}

JSValueRef JSDOMParser::getOnError() {
    JSValueRef fn = m_kOnError.getFunction();
    return fn ? fn : JSValueMakeNull(__TlsData::GetCurContext());
}

void JSDOMParser::setSrc(const char* url) {
    m_sSrc = url ? url : "";
    JCScriptRuntime* runtime = JCScriptRuntime::current();
    JCFileResManager* manager = runtime ? runtime->fileResManager() : nullptr;
    // Without a manager the call ends with the log line; neither handler is called.
    if (manager == nullptr) {
        LOGE("JSDOMParser::setSrc no file resources for %s", urlForLog(m_sSrc.c_str()).c_str());
        return;
    }
    JCFileRes* res = manager->getRes(m_sSrc, 0, 0);
    // A weak reference, so a pending load does not keep the parser alive; it expires when the
    // parser is destroyed.
    std::weak_ptr<int> token = m_kToken.weak();
    res->setOnReadyCB([this, token](JCResStateDispatcher* d) { JSDOM_onDownloadOK(this, d, token); });
    res->setOnErrorCB(
        [this, token](JCResStateDispatcher* d, int code) { JSDOM_onDownloadError(this, d, code, token); });
}

void JSDOM_onDownloadOK(JSDOMParser* parser, JCResStateDispatcher* res, std::weak_ptr<int> token) {
    auto* file = static_cast<JCFileRes*>(res);
    if (file->m_spData == nullptr || file->m_nLen <= 0) {
        postToScript([parser, token] { parser->onErrorCallJSFunction(-1, token); });
        return;
    }
    // Copied with its explicit length, so the bytes need no terminator and the posted call does
    // not depend on the resource's buffer. The lambda is mutable because the handler takes the
    // text by non-const reference and moves from it.
    std::string text(file->m_spData.get(), static_cast<size_t>(file->m_nLen));
    postToScript([parser, token, text = std::move(text)]() mutable { parser->onLoadedCallJSFunction(text, token); });
}

void JSDOM_onDownloadError(JSDOMParser* parser, JCResStateDispatcher*, int code, std::weak_ptr<int> token) {
    postToScript([parser, token, code] { parser->onErrorCallJSFunction(code, token); });
}

void JSDOMParser::onLoadedCallJSFunction(std::string& text, std::weak_ptr<int> token) {
    // Must stay ahead of every member access: once the token is gone, this points at a deleted
    // parser.
    if (!token.lock()) return;
    // onload runs script that may drop the last reference to the parser.
    JSProtectedValue keepAlive(getJsThis());
    LOGI("download xml file seccuss! %s\n", urlForLog(m_sSrc.c_str()).c_str());
    auto* doc = new JSXmlDocument();
    // The new document is in place and parsed before onload runs, so a handler calling getResult
    // receives this one and not its predecessor.
    setDocument(doc);
    doc->parseText(std::move(text));
    m_kOnload.Call();
}

void JSDOMParser::onErrorCallJSFunction(int code, std::weak_ptr<int> token) {
    if (!token.lock()) return;
    JSProtectedValue keepAlive(getJsThis());
    // The document is left alone on an error, so getResult still returns the one from the last
    // successful load or parse, or null.
    m_kOnError.Call(code);
}

}  // namespace omsa
