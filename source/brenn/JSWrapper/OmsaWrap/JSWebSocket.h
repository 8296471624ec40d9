#pragma once
// The script class "BrennWebSocket": a script object that owns one WebSocket client
// connection and calls the script's handlers for its events. The connection's events
// arrive on its service thread at the delegate (JSWebSocketDelegate), which posts them to
// the script thread; there they are delivered only while the script object lives.
//
// The object keeps a ready state of its own for the script: 0 for an object made without
// a URL, 3 when the URL could not be read as text, 1 from construction with a URL (while
// the connection is still being made), 2 from close() until the close delivery, and 1
// again after every close or error delivery. Handlers are called only in state 1, so a
// failed connection gives onerror("error") and then onclose("error"), and a close begun by
// close() gives no onclose.
#include <JavaScriptCore/JavaScript.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "brenn/JSWrapper/JSInterface/JSC/JSLiveToken.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSObjNode.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsObjBase.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsObjHandleJSC.h"

namespace omsa {

class IBrennThreadCmdMgr;
class JSWebSocketDelegate;
class WebSocket;

class JSWebSocket : public JsObjBase, public JSObjNode {
public:
    enum BinaryType : int32_t { BINARY_UNSET = 0, BINARY_BLOB = 1, BINARY_ARRAYBUFFER = 2 };

    // Without a URL: no connection; send and close do nothing.
    JSWebSocket();
    // Connects to url (UTF-8); null when the script's value could not be read as text.
    explicit JSWebSocket(const char* url);
    // Script thread, when the script engine finalises the object: the connection is
    // closed (status 1000) and the object goes at once; the wait for the peer's close
    // frame, at most a second, goes on on the connection's service thread, and the
    // connection is deleted once that has ended. Deliveries still queued find the object
    // gone.
    ~JSWebSocket() override;
    JSWebSocket(const JSWebSocket&) = delete;
    JSWebSocket& operator=(const JSWebSocket&) = delete;

    // Registers the class "BrennWebSocket" for the current script context.
    static void exportJS();
    // Script thread, at its end (from its reset list): closes the connections of every
    // socket of the thread that the script engine has not finalised yet (status 1001,
    // going away: all close frames go out at once), and waits for the peers' closes, of
    // these and of the closes still going on (the script's close(), finalised sockets),
    // at most a second in all; what is left then is dropped, so that no service thread
    // outlives the script thread and the engine. The objects themselves go when the
    // engine finalises them.
    static void closeAll();

    // ---- Script members ----
    JSValueRef getOnOpen() { return m_kOnOpenHandle.getFunction(); }
    void setOnOpen(JSValueRef value) { m_kOnOpenHandle.set(0, this, value); }
    JSValueRef getOnMessage() { return m_kOnMessageHandle.getFunction(); }
    void setOnMessage(JSValueRef value) { m_kOnMessageHandle.set(1, this, value); }
    JSValueRef getOnClose() { return m_kOnCloseHandle.getFunction(); }
    void setOnClose(JSValueRef value) { m_kOnCloseHandle.set(2, this, value); }
    JSValueRef getOnError() { return m_kOnErrorHandle.getFunction(); }
    void setOnError(JSValueRef value) { m_kOnErrorHandle.set(3, this, value); }
    // "arraybuffer", "blob" or "" (unset). Setting any other value changes nothing; the
    // type never changes how messages are delivered (binary ones as ArrayBuffers).
    std::string getBinaryType();
    void setBinaryType(JSValueRef value);
    // Milliseconds since the last close delivery; 0 before one and after an open.
    int getTimeGap();
    int getReadyState() { return m_nReadyState.load(); }
    void close();
    // A string as a text message, an ArrayBuffer or typed array as a binary one.
    void send(JSValueRef value);

    // ---- Deliveries (script thread) ----
    void onSocketOpenCallJSFunction();
    void onSocketMessageCallJSFunction(std::string& bytes, bool binary);
    void onSocketCloseCallJSFunction(int64_t closeTime);
    void onSocketErrorCallJSFunction();

    // Written on the service thread at an open (0), read on the script thread.
    std::atomic<int64_t> m_nCloseTime{0};
    std::atomic<int32_t> m_nReadyState{0};

    static const JSClassInfo JSCLSINFO;

private:
    void registerSize();

    JsObjHandleJSC m_kOnOpenHandle;
    JsObjHandleJSC m_kOnMessageHandle;
    JsObjHandleJSC m_kOnCloseHandle;
    JsObjHandleJSC m_kOnErrorHandle;
    JSLiveToken m_kLiveToken;
    std::unique_ptr<WebSocket> m_pSocket;
    std::unique_ptr<JSWebSocketDelegate> m_pDelegate;
    int32_t m_nBinaryType = BINARY_UNSET;
    IBrennThreadCmdMgr* m_pCmdPoster = nullptr;
};

}  // namespace omsa
