#pragma once
// Collects the navigations a web view ends, so that a test thread can wait for them.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "oskit/WebView.h"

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
        EXPECT_TRUE(m_kCond.wait_for(lock, std::chrono::seconds(30), [&] { return m_vEnded.size() >= count; }))
            << "only " << m_vEnded.size() << " of " << count << " navigations ended";
        return m_vEnded;
    }

private:
    std::mutex m_kLock;
    std::condition_variable m_kCond;
    std::vector<oskit::WebView::Navigation> m_vEnded;
};

}  // namespace omsa_test
