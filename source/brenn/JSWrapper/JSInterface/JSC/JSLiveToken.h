#pragma once
// The liveness token of asynchronous script objects (images, audio, requests, sockets,
// parsers, edit boxes). The object owns the token from its construction; every closure
// that it posts to another thread, or that comes back to the script thread on its behalf,
// carries a weak reference with the raw object pointer and runs its work only while the
// token lives. When the object is gone first, the closure drops its work, and what it
// captured is freed with the closure.
#include <memory>
#include <utility>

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

// A closure that runs work only when token still locks (its object lives).
template <class Work>
auto whileAlive(std::weak_ptr<int> token, Work work) {
    return [token = std::move(token), work = std::move(work)]() mutable {
        std::shared_ptr<int> alive = token.lock();
        if (!alive) return;
        work();
    };
}

}  // namespace omsa
