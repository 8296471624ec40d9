#pragma once
// The delegate of a script WebSocket's connection. It runs on the connection's service
// thread and posts every event to the script thread, where it is delivered only while the
// script object's liveness token lives. On the service thread it reads only the object's
// ready state and writes its close time, both atomic.
#include <memory>

#include "brenn/webSocket/WebSocket.h"

namespace omsa {

class IBrennThreadCmdMgr;
class JSWebSocket;

class JSWebSocketDelegate : public WebSocket::Delegate {
public:
    JSWebSocketDelegate(JSWebSocket* owner, std::weak_ptr<int> liveness, IBrennThreadCmdMgr* poster);
    ~JSWebSocketDelegate() override = default;

    void onOpen(WebSocket* ws) override;
    void onMessage(WebSocket* ws, WebSocket::Data& data) override;
    void onClose(WebSocket* ws) override;
    void onError(WebSocket* ws, const WebSocket::ErrorCode& error) override;

private:
    template <class Work>
    void post(Work work);

    JSWebSocket* m_pOwner;
    std::weak_ptr<int> m_pLiveness;
    IBrennThreadCmdMgr* m_pPoster;
};

}  // namespace omsa
