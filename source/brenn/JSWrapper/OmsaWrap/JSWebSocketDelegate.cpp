/*
 * Carries a connection's events over to the script thread. Each handler packs the owner pointer
 * and the event's values into a closure, and post wraps it with the liveness token, so that the
 * owner's matching delivery method runs only while the script object lives. Only the owner's
 * atomic members are touched directly here.
 */
#include "brenn/JSWrapper/OmsaWrap/JSWebSocketDelegate.h"

#include <cstdint>
#include <string>
#include <utility>

#include "brenn/JSWrapper/JSInterface/JSC/JSLiveToken.h"
#include "brenn/JSWrapper/OmsaWrap/JSWebSocket.h"
#include "common/IBrennThreadCmdMgr.h"
#include "common/util/JCTime.h"
#include "common/util/Log.h"

namespace omsa {

JSWebSocketDelegate::JSWebSocketDelegate(JSWebSocket* owner, std::weak_ptr<int> liveness, IBrennThreadCmdMgr* poster)
    : m_pOwner(owner), m_pLiveness(std::move(liveness)), m_pPoster(poster) {}

template <class Work>
void JSWebSocketDelegate::post(Work work) {
    // With no poster the event is dropped.
    if (m_pPoster == nullptr) return;
    m_pPoster->postToJS(whileAlive(m_pLiveness, std::move(work)));
}

void JSWebSocketDelegate::onOpen(WebSocket* ws) {
    LOGI("JSWebSocketDelegate::onOpen() this=%p ws=%p", static_cast<void*>(this), static_cast<void*>(ws));
    // Stored before posting, so the script's time gap reads 0 even before the open delivery runs.
    m_pOwner->m_nCloseTime.store(0);
    JSWebSocket* owner = m_pOwner;
    post([owner] { owner->onSocketOpenCallJSFunction(); });
}

void JSWebSocketDelegate::onMessage(WebSocket*, WebSocket::Data& data) {
    // The closure must be copyable; the bytes move once into a shared block.
    // The message counts as waiting until the closure, run or dropped, goes.
    auto bytes = std::make_shared<std::string>(std::move(data.bytes));
    const bool binary = data.isBinary;
    JSWebSocket* owner = m_pOwner;
    post([owner, bytes, binary, waiting = std::move(data.waiting)] {
        owner->onSocketMessageCallJSFunction(*bytes, binary);
    });
}

void JSWebSocketDelegate::onClose(WebSocket* ws) {
    LOGI("JSWebSocketDelegate::onClose()this=%p ws=%p", static_cast<void*>(this), static_cast<void*>(ws));
    // Taken now, so queueing time counts: closed at 1000, delivered at 1040 and read at 1100, the
    // gap is 100.
    const auto closeTime = static_cast<int64_t>(tmGetCurms());
    JSWebSocket* owner = m_pOwner;
    post([owner, closeTime] { owner->onSocketCloseCallJSFunction(closeTime); });
}

void JSWebSocketDelegate::onError(WebSocket* ws, const WebSocket::ErrorCode& error) {
    const int code = static_cast<int>(error);
    LOGW("JSWebSocketDelegate::onError( code=%d )this=%p ws=%p", code, static_cast<void*>(this), static_cast<void*>(ws));
    // An error delivery sets the state back to 1. Posted during a close() in state 2, it would
    // make the later close delivery call onclose.
    if (m_pOwner->m_nReadyState.load() != 1) return;
    LOGW("JSWebSocketDelegate::onError123( code=%d )this=%p ws=%p", code, static_cast<void*>(this),
         static_cast<void*>(ws));
    JSWebSocket* owner = m_pOwner;
    post([owner] { owner->onSocketErrorCallJSFunction(); });
}

}  // namespace omsa
