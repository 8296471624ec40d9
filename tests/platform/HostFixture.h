#pragma once
// A runtime host over no GL view, with a main run loop of its own, for bridge tests. When
// the test has ended, no host and no thread of it is left.
#include <gtest/gtest.h>

#include <memory>

#include "oskit/Home.h"
#include "oskit/RunLoop.h"
#include "platform/brennRuntime.h"
#include "support/NothingLeftBehind.h"

class HostTest : public testing::Test {
protected:
    void SetUp() override {
        oskit::RunLoop::setMain(m_main);
        m_host = std::make_unique<brennRuntime>(nullptr, brennRuntime::Rect{0, 0, 1024, 768}, 3);
    }
    void TearDown() override {
        m_host.reset();
        oskit::RunLoop::setMain(nullptr);
    }
    // Runs the main loop until everything posted to it so far from this thread has run.
    void drainMain() {
        m_main->post([this] { m_main->stop(); });
        m_main->run();
    }

    // First: it counts the threads before anything starts and checks after everything,
    // the members of derived fixtures included, has gone.
    omsa_test::NothingLeftBehind m_kNothingLeftBehind;
    std::shared_ptr<oskit::RunLoop> m_main = oskit::RunLoop::create();
    std::unique_ptr<brennRuntime> m_host;
};
