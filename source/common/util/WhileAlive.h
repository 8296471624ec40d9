#pragma once
// whileAlive: a callback that runs only while its owner lives. A callback that can outlive
// its owner (a button's action, a request's reply, a timer, work posted to another thread)
// holds the owner weakly; the closure locks it for the length of each call, so the owner
// cannot go away halfway, and calls work with the arguments it was called with. When the
// owner is gone it does nothing and returns a value-initialized result (nothing, false,
// null). What work captured is freed with the closure.
//
// It needs the standard library alone: every layer uses it, oskit too.
#include <memory>
#include <type_traits>
#include <utility>

namespace omsa {

template <class Owner, class Work>
auto whileAlive(std::weak_ptr<Owner> owner, Work work) {
    return [owner = std::move(owner), work = std::move(work)](auto&&... args) mutable {
        using Result = std::invoke_result_t<Work&, decltype(args)...>;
        const std::shared_ptr<Owner> alive = owner.lock();
        if (!alive) return Result();
        return work(std::forward<decltype(args)>(args)...);
    };
}

}  // namespace omsa
