#include "brenn/JSWrapper/OmsaWrap/JSWebSocket.h"

#include <chrono>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "brenn/JCScriptRuntime.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCArrayBuffer.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCHolders.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCProxyClass.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCTlsData.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSClassMgr.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsStrBuff.h"
#include "brenn/JSWrapper/OmsaWrap/JSWebSocketDelegate.h"
#include "brenn/webSocket/WebSocket.h"
#include "brenn/webSocket/WsMessageJoiner.h"
#include "common/JCMemorySurvey.h"
#include "common/util/JCTime.h"
#include "common/util/Log.h"

namespace omsa {

const JSClassInfo JSWebSocket::JSCLSINFO = makeJSClassInfo("JSWebSocket");

namespace {

constexpr const char* kSurveyName = "webSocket";
constexpr int kSurveySize = 1024;
constexpr int kReady = 1;
constexpr int kClosing = 2;
constexpr int kNoUrl = 3;

// The sockets of the calling script thread that have a connection.
thread_local std::unordered_set<JSWebSocket*> tls_liveSockets;
// The connections of this thread's finalised sockets whose closes go on: each service
// thread waits for its peer's close frame (at most a second) and ends by itself; the
// connection is deleted here once it has.
thread_local std::vector<std::unique_ptr<WebSocket>> tls_closingSockets;

// Deletes the closing connections whose service threads have ended.
void deleteEndedClosings() {
    std::erase_if(tls_closingSockets, [](const std::unique_ptr<WebSocket>& socket) { return socket->joinIfEnded(); });
}

IBrennThreadCmdMgr* scriptPoster() {
    JCScriptRuntime* runtime = JCScriptRuntime::current();
    return runtime != nullptr ? runtime->threadCmdMgr() : nullptr;
}

// A script string of UTF-8 bytes that were checked when the message arrived; every
// character is kept, a U+0000 too.
JSValueRef makeScriptString(const std::string& bytes) {
    std::u16string text;
    if (!decodeUtf8(bytes.data(), bytes.size(), &text)) text.clear();
    JSStringHolder string(JSStringCreateWithCharacters(reinterpret_cast<const JSChar*>(text.data()), text.size()));
    return JSValueMakeString(__TlsData::GetCurContext(), string.get());
}

}  // namespace

JSWebSocket::JSWebSocket() : m_pCmdPoster(scriptPoster()) {
    m_pClassInfo = &JSCLSINFO;
    registerSize();
}

JSWebSocket::JSWebSocket(const char* url) : m_pCmdPoster(scriptPoster()) {
    m_pClassInfo = &JSCLSINFO;
    registerSize();
    m_pSocket = std::make_unique<WebSocket>();
    m_pDelegate = std::make_unique<JSWebSocketDelegate>(this, m_kLiveToken.weak(), m_pCmdPoster);
    LOGI("new JSWebSocket::this=%p deletgate=%p", static_cast<void*>(this), static_cast<void*>(m_pDelegate.get()));
    if (url == nullptr) {
        m_nReadyState.store(kNoUrl);
        return;
    }
    deleteEndedClosings();
    m_pSocket->init(*m_pDelegate, url, nullptr);
    tls_liveSockets.insert(this);
    m_nReadyState.store(kReady);
}

JSWebSocket::~JSWebSocket() {
    LOGI("release JSWebSocket this=%p deletgate=%p", static_cast<void*>(this), static_cast<void*>(m_pDelegate.get()));
    tls_liveSockets.erase(this);
    deleteEndedClosings();
    if (m_pSocket) {
        m_pSocket->clearDelegate();
        m_pSocket->close();
        // The close goes on without this object; the connection is kept until its service
        // thread has ended, so that the finaliser never waits for a peer.
        if (!m_pSocket->joinIfEnded()) tls_closingSockets.push_back(std::move(m_pSocket));
        m_pSocket.reset();
    }
    m_pDelegate.reset();
    JCMemorySurvey::GetInstance()->releaseClass(kSurveyName, this);
}

void JSWebSocket::registerSize() {
    JCMemorySurvey::GetInstance()->newClass(kSurveyName, kSurveySize, this, 0);
    AdjustAmountOfExternalAllocatedMemory(kSurveySize);
}

void JSWebSocket::exportJS() {
    JSCClass<JSWebSocket>* binding = JSCClass<JSWebSocket>::getInstance();
    binding->addProperty("onopen", &JSWebSocket::getOnOpen, &JSWebSocket::setOnOpen);
    binding->addProperty("_onmessage", &JSWebSocket::getOnMessage, &JSWebSocket::setOnMessage);
    binding->addProperty("onclose", &JSWebSocket::getOnClose, &JSWebSocket::setOnClose);
    binding->addProperty("onerror", &JSWebSocket::getOnError, &JSWebSocket::setOnError);
    binding->addProperty("binaryType", &JSWebSocket::getBinaryType, &JSWebSocket::setBinaryType);
    binding->addProperty("timegap", &JSWebSocket::getTimeGap, nullptr);
    binding->addProperty("readyState", &JSWebSocket::getReadyState, nullptr);
    binding->addMethod("close", &JSWebSocket::close);
    binding->addMethod("send", &JSWebSocket::send);
    binding->getConstructors().add(new JSCConstructor1<JSWebSocket, const char*>());
    binding->finishImpl("BrennWebSocket");
    JSClassMgr::GetThreadInstance().push_back(&JSCClass<JSWebSocket>::reset);
    JSClassMgr::GetThreadInstance().push_back(&JSWebSocket::closeAll);
}

void JSWebSocket::closeAll() {
    std::unordered_set<JSWebSocket*> sockets;
    sockets.swap(tls_liveSockets);
    std::vector<std::unique_ptr<WebSocket>> closing;
    closing.swap(tls_closingSockets);
    for (JSWebSocket* socket : sockets) {
        socket->m_pSocket->clearDelegate();
        socket->m_pSocket->startClose(WebSocket::kCloseGoingAway);
    }
    // Every close still going on, the script's own and the finalised sockets' too, began
    // before this deadline and waits for its peer until it at the latest.
    const auto deadline = std::chrono::steady_clock::now() + WebSocket::kCloseWait;
    for (JSWebSocket* socket : sockets) socket->m_pSocket->finishClose(deadline);
    for (const std::unique_ptr<WebSocket>& socket : closing) socket->finishClose(deadline);
}

std::string JSWebSocket::getBinaryType() {
    switch (m_nBinaryType) {
        case BINARY_ARRAYBUFFER:
            return "arraybuffer";
        case BINARY_BLOB:
            return "blob";
        default:
            return std::string();
    }
}

void JSWebSocket::setBinaryType(JSValueRef value) {
    if (value == nullptr || !__TransferToCpp<char*>::is(value)) return;
    const char* text = JsCharToC(value);
    if (text == nullptr) return;
    if (std::strcmp(text, "blob") == 0) {
        m_nBinaryType = BINARY_BLOB;
    } else if (std::strcmp(text, "arraybuffer") == 0) {
        m_nBinaryType = BINARY_ARRAYBUFFER;
    }
}

int JSWebSocket::getTimeGap() {
    const int64_t closeTime = m_nCloseTime.load();
    if (closeTime == 0) return 0;
    return static_cast<int>(static_cast<int64_t>(tmGetCurms()) - closeTime);
}

void JSWebSocket::close() {
    LOGI("JSWebSocket::close this=%p deletgate=%p", static_cast<void*>(this), static_cast<void*>(m_pDelegate.get()));
    if (m_nReadyState.load() != kReady || !m_pSocket) return;
    m_nReadyState.store(kClosing);
    // Returns at once: the close frame and the wait for the peer's go on on the service
    // thread. The delegate's onClose, called here, posts the close delivery, which finds
    // state 2 and calls no handler.
    m_pSocket->close();
}

void JSWebSocket::send(JSValueRef value) {
    JSContextRef ctx = __TlsData::GetCurContext();
    if (value != nullptr && JSValueIsString(ctx, value)) {
        if (m_nReadyState.load() != kReady || !m_pSocket) return;
        JSStringHolder string(JSValueToStringCopy(ctx, value, nullptr));
        if (!string) return;
        JsStrBuffScope pool;
        size_t length = 0;
        const char* text = JsCharToC(string.get(), &length);
        m_pSocket->send(std::string(text != nullptr ? text : "", text != nullptr ? length : 0));
        return;
    }
    JsArrayBufferData bytes(!isSupportTypedArrayAPI());
    if (value != nullptr && extractJSAB(value, bytes)) {
        if (m_nReadyState.load() != kReady || !m_pSocket) return;
        m_pSocket->send(reinterpret_cast<const unsigned char*>(bytes.m_pBuffer),
                        static_cast<unsigned int>(bytes.m_nLen > 0 ? bytes.m_nLen : 0));
        return;
    }
    LOGW("JSWebSocket::JsSend send不支持的参数!");
}

// ---- Deliveries ----

void JSWebSocket::onSocketOpenCallJSFunction() { m_kOnOpenHandle.Call(""); }

void JSWebSocket::onSocketMessageCallJSFunction(std::string& bytes, bool binary) {
    if (binary) {
        JSObjectRef buffer = createJSAB(bytes.data(), static_cast<int>(bytes.size()));
        std::string().swap(bytes);
        m_kOnMessageHandle.Call(static_cast<JSValueRef>(buffer));
        return;
    }
    JSValueRef text = makeScriptString(bytes);
    std::string().swap(bytes);
    m_kOnMessageHandle.Call(text);
}

void JSWebSocket::onSocketCloseCallJSFunction(int64_t closeTime) {
    m_nCloseTime.store(closeTime);
    LOGI("JSWebSocket::onSocketCloseCallJSFunction this=%p", static_cast<void*>(this));
    if (m_nReadyState.load() == kReady) m_kOnCloseHandle.Call("error");
    m_nReadyState.store(kReady);
}

void JSWebSocket::onSocketErrorCallJSFunction() {
    if (m_nReadyState.load() == kReady) m_kOnErrorHandle.Call("error");
    m_nReadyState.store(kReady);
}

}  // namespace omsa
