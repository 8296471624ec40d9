#pragma once
// A main thread for tests: a run loop named as the program's main loop, run on a thread
// of its own. The test hands it work with run(), which waits (bounded) for the result,
// as the program's own main thread would run posted work.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <type_traits>

#include "oskit/RunLoop.h"
#include "support/GiveUp.h"

namespace omsa_test {

class MainThread {
public:
    static constexpr std::chrono::seconds kBound = kGiveUp;

    // The loop runs on the clock given; a ShiftedClock lets the test move it forward.
    explicit MainThread(std::shared_ptr<oskit::Clock> clock = oskit::Clock::steady())
        : m_pLoop(oskit::RunLoop::create(std::move(clock))) {
        oskit::RunLoop::setMain(m_pLoop);
        m_kThread = std::thread([loop = m_pLoop] { loop->run(); });
    }
    ~MainThread() {
        m_pLoop->stop();
        m_kThread.join();
        oskit::RunLoop::setMain(nullptr);
    }
    MainThread(const MainThread&) = delete;
    MainThread& operator=(const MainThread&) = delete;

    // Runs fn on the main thread after everything posted there before, and waits for it.
    template <class Fn>
    auto run(Fn fn) -> decltype(fn()) {
        using R = decltype(fn());
        auto done = std::make_shared<std::promise<R>>();
        std::future<R> result = done->get_future();
        m_pLoop->post([fn = std::move(fn), done]() mutable {
            if constexpr (std::is_void_v<R>) {
                fn();
                done->set_value();
            } else {
                done->set_value(fn());
            }
        });
        if (result.wait_for(kBound) != std::future_status::ready) {
            ADD_FAILURE() << "the main thread did not run the task";
            std::abort();  // fn may still use the caller's locals: nothing safe is left to do
        }
        return result.get();
    }

    oskit::RunLoop& loop() { return *m_pLoop; }

private:
    std::shared_ptr<oskit::RunLoop> m_pLoop;
    std::thread m_kThread;
};

}  // namespace omsa_test
