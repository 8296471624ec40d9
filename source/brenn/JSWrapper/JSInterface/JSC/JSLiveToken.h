#pragma once
// The liveness token of asynchronous script objects (images, audio, requests, sockets,
// parsers, edit boxes). The object owns the token from its construction; every closure
// that it posts to another thread, or that comes back to the script thread on its behalf,
// carries a weak reference with the raw object pointer and runs its work only while the
// token lives (whileAlive). When the object is gone first, the closure drops its work, and what it
// captured is freed with the closure.
#include <memory>

#include "common/util/WhileAlive.h"

namespace omsa {

class JSLiveToken {
public:
    JSLiveToken() : m_pToken(std::make_shared<int>(1)) {}
    JSLiveToken(const JSLiveToken&) = delete;
    JSLiveToken& operator=(const JSLiveToken&) = delete;

    std::weak_ptr<int> weak() const { return m_pToken; }

private:
    std::shared_ptr<int> m_pToken;
};

}  // namespace omsa
