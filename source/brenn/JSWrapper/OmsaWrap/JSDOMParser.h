#pragma once
// The native half of the script class "_DOMParser": parses XML text, or the file of a
// URL loaded through the engine's file resources, into an "_XmlDocument". Script thread
// only; a load's answer comes back to it posted, and is dropped when the parser was
// collected in the meantime (its liveness token).
//
// The parser holds its latest document: until the script has the document's object the
// parser owns it (and deletes it when a new parse replaces it or the parser goes);
// afterwards it keeps the document's script object alive, so that "getResult" always
// hands out a live document.
#include <JavaScriptCore/JavaScript.h>

#include <memory>
#include <string>

#include "brenn/JSWrapper/JSInterface/JSC/JSLiveToken.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSObjNode.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsObjBase.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsObjHandleJSC.h"

namespace omsa {

class JCResStateDispatcher;
class JSXmlDocument;

class JSDOMParser : public JsObjBase, public JSObjNode {
public:
    JSDOMParser();
    ~JSDOMParser() override;

    // Exports the script class "_DOMParser" into the thread's script context.
    static void exportJS();

    // A new document of the text (the value's string form; the type is not used); its
    // script object.
    JSValueRef parseFromString(JSValueRef text, const char* type);
    // Loads the URL and parses it: then onload(), or onerror(code) with the resource's
    // error code (-1 for an empty file).
    void setSrc(const char* url);
    std::string getSrc() { return m_sSrc; }
    JSValueRef getOnload();
    void SetOnload(JSValueRef fn) { m_kOnload.set(0, this, fn); }
    JSValueRef getOnError();
    void SetOnError(JSValueRef fn) { m_kOnError.set(1, this, fn); }
    // The script's "getResult": the latest document's script object, null before any
    // parse.
    JSValueRef getXml();

    // The posted answers of a load, on the script thread; nothing once token is gone.
    void onLoadedCallJSFunction(std::string& text, std::weak_ptr<int> token);
    void onErrorCallJSFunction(int code, std::weak_ptr<int> token);

    JSXmlDocument* document() const { return m_pDocument; }

    static const JSClassInfo JSCLSINFO;

private:
    // Makes doc the parser's document, letting go of the one before.
    void setDocument(JSXmlDocument* doc);
    // The document's script object, made on the first request.
    JSValueRef documentObject();

    JSLiveToken m_kToken;
    std::string m_sSrc;
    JsObjHandleJSC m_kOnload;
    JsObjHandleJSC m_kOnError;
    JSXmlDocument* m_pDocument = nullptr;
    // Set once the document has its script object, which the handle then holds.
    bool m_bDocumentWrapped = false;
    JsObjHandleJSC m_kDocument;
};

// The file resource's answers for a parser's load, bound to the parser and its token;
// each posts the parser's answer to the script thread.
void JSDOM_onDownloadOK(JSDOMParser* parser, JCResStateDispatcher* res, std::weak_ptr<int> token);
void JSDOM_onDownloadError(JSDOMParser* parser, JCResStateDispatcher* res, int code, std::weak_ptr<int> token);

}  // namespace omsa
