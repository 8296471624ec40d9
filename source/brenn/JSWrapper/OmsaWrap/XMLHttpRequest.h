#pragma once
// The native half of the script's HTTP requests, the constructible script class
// "_XMLHttpRequest". It keeps a ready state, the request headers and the script's
// completion and error functions, and starts GETs and POSTs through the download
// manager. The browser's request object is the script's own wrapper over these
// primitives: this class sets no status, keeps no response and cannot abort.
//
// The object lives on the script thread. A transfer ends on a download thread, which
// copies the body and judges the outcome, then posts the answer to the script thread;
// there it reaches the functions stored at that moment, and only while the object
// lives: a request whose object was collected in the meantime runs to its end unheard.
#include <JavaScriptCore/JavaScript.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "brenn/JSWrapper/JSInterface/JSC/JSLiveToken.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSObjNode.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsObjBase.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsObjHandleJSC.h"
#include "common/downloadMgr/JCDownloadMgr.h"

namespace omsa {

class IBrennThreadCmdMgr;

class XMLHttpRequest : public JsObjBase, public JSObjNode {
public:
    // The size reported to the memory survey under kSurveyName.
    static constexpr int kSurveySize = 100000;
    static constexpr const char* kSurveyName = "XMLHttpRequest";
    static constexpr const char* kStatusText = "not implement";
    static constexpr const char* kBadPostBodyLog =
        "XMLHttpRequest::JsPostData postData failed!! param 2 is not a valid type!";

    XMLHttpRequest();
    ~XMLHttpRequest() override;

    // Registers the members and publishes the class as "_XMLHttpRequest".
    static void exportJS();

    // ---- Script members, in registration order ----
    int get_readyState() { return m_nReadyState; }
    // The ready state: the object keeps no HTTP status.
    int get_status() { return m_nReadyState; }
    const char* get_statusText() { return kStatusText; }
    const char* get_responseURL() { return m_sUrl.c_str(); }
    int getResponseTypeCode() { return m_nResponseTypeCode; }
    void setResponseTypeCode(int code) { m_nResponseTypeCode = code; }
    int getTimeout() { return m_nTimeout; }
    void setTimeout(int timeout) { m_nTimeout = timeout; }
    // GET or POST in any letter case opens the request (state 1; the listener hears of
    // the step from 0 to 1 only); any other method leaves the state at 0.
    void _open(const char* method, const char* url, bool async);
    // Keeps name: value for this and later requests of the object, while the request is
    // open and both are acceptable in a header line; anything else is ignored.
    void setRequestHeader(const char* name, const char* value);
    void abort() {}
    bool get_upload() { return false; }
    void set_onreadystatechange(JSValueRef listener);
    // Sets the ready state; a change is told to the listener.
    void _changeState(int state);
    // Stores both functions and fixes the answer's form (bytes for codes 4 and 5) for the
    // requests getData and postData start from now on.
    void setPostCB(JSValueRef onComplete, JSValueRef onError);
    // POSTs the text (an empty one goes out as a GET) without the header lines.
    void postString(const char* url, JSValueRef body, JSValueRef onComplete, JSValueRef onError);
    // POSTs a string's UTF-8 text or the bytes of an ArrayBuffer or typed array with the
    // header lines; an empty body goes out as an empty POST.
    void postData(const char* url, JSValueRef body);
    // GETs the URL with the header lines.
    void getData(const char* url);

    // The request headers as lines "Name: value", in byte order of the names.
    std::vector<std::string> headerLines() const;

    // Header names are tokens; values hold tab and 32..126 only, neither starting nor
    // ending with blank space.
    static bool isValidHeaderName(const char* name);
    static bool isValidHeaderValue(const char* value);

    static const JSClassInfo JSCLSINFO;

private:
    // The download manager's completion for one request, run on a download thread.
    JCDownloadMgr::CompleteFunc makeCompletion();
    // Script thread: the error function with (result, status), or with -1 alone.
    void deliverError(int result, int status);
    void deliverErrorCode(int result);
    // A body on its way from a download thread to the script thread.
    struct Body {
        std::unique_ptr<char[]> bytes;
        int length = 0;
    };
    // Script thread: the completion function with the body's length bytes.
    void deliverBody(std::unique_ptr<char[]> bytes, int length, bool byteForm);
    // Posts the error (-1, 0) to the script thread: there is no download manager.
    void postNoManagerError();

    int m_nReadyState = 0;
    std::string m_sMethod;
    std::string m_sUrl;
    bool m_bAsync = true;
    std::map<std::string, std::string> m_mapHeaders;
    int m_nResponseTypeCode = 0;
    JCDownloadMgr::CompleteFunc m_funcPostComplete;
    int m_nTimeout = 0;
    JsObjHandleJSC m_kOnReadyStateChange;
    JsObjHandleJSC m_kOnComplete;
    JsObjHandleJSC m_kOnError;
    JSLiveToken m_kLiveToken;
    IBrennThreadCmdMgr* m_pCmdMgr;
};

}  // namespace omsa
