#pragma once
// Collects the navigations a web view ends, so that a test thread can wait for them.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

#include "oskit/WebView.h"
#include "support/GiveUp.h"
#include "support/MainThread.h"

namespace omsa_test {

class NavigationLog {
public:
    // Main thread: every navigation the view ends from now on is collected. The log must
    // outlive the view's use of it.
    void attach(oskit::WebView& view) {
        view.setNavigationHandler([this](const oskit::WebView::Navigation& nav) {
            {
                std::lock_guard<std::mutex> lock(m_kLock);
                m_vEnded.push_back(nav);
            }
            m_kCond.notify_all();
        });
    }

    // Any thread: waits (bounded) until count navigations have ended; the ones so far.
    std::vector<oskit::WebView::Navigation> waitFor(size_t count) {
        std::unique_lock<std::mutex> lock(m_kLock);
        EXPECT_TRUE(m_kCond.wait_for(lock, omsa_test::kGiveUp, [&] { return m_vEnded.size() >= count; }))
            << "only " << m_vEnded.size() << " of " << count << " navigations ended";
        return m_vEnded;
    }

private:
    std::mutex m_kLock;
    std::condition_variable m_kCond;
    std::vector<oskit::WebView::Navigation> m_vEnded;
};

// Waits (bounded) until the web engine owes the web views no answer: the start of every
// load asked for, every script's result, what taps and keys set off, the first drawing of
// each page that loaded (oskit::WebView::whenAnswered).
inline void waitForWebAnswers(MainThread& main) {
    auto answered = std::make_shared<std::promise<void>>();
    std::future<void> done = answered->get_future();
    main.run([answered] { oskit::WebView::whenAnswered([answered] { answered->set_value(); }); });
    EXPECT_EQ(done.wait_for(omsa_test::kGiveUp), std::future_status::ready) << "the web engine did not answer";
}

// Waits (bounded) for the frame of the view's page whose pixels ready accepts: each
// frame the engine draws is looked at as it comes. False when none came.
inline bool waitForPixels(MainThread& main, oskit::WebView& view,
                          const std::function<bool(const oskit::Image&)>& ready) {
    auto shown = std::make_shared<std::promise<void>>();
    std::future<void> done = shown->get_future();
    main.run([&view, ready, shown] {
        auto check = [&view, ready, shown, once = std::make_shared<bool>(false)] {
            const std::shared_ptr<const oskit::Image>& image = view.pageImage();
            if (*once || !image || !ready(*image)) return;
            *once = true;
            shown->set_value();
        };
        check();
        view.setPaintHandler(check);
    });
    const bool ok = done.wait_for(omsa_test::kGiveUp) == std::future_status::ready;
    main.run([&view] { view.setPaintHandler(nullptr); });
    return ok;
}

}  // namespace omsa_test
