#pragma once
// Records the engine's log lines for a test: installs a sink for as long as it lives and
// puts the previous one back afterwards. Lines still go on to the previous sink when one
// was installed (the platform's, which also shows alerts), so that what a test captures
// never changes what the engine does. Construct it after the host, which installs the
// platform's sink when it starts.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "common/util/Log.h"
#include "support/GiveUp.h"

namespace omsa_test {

class LogCapture {
public:
    struct Line {
        omsa::LogLevel level;
        std::string text;
        bool alert;
    };

    LogCapture() : m_pState(std::make_shared<State>()) {
        std::shared_ptr<State> state = m_pState;
        // Other threads may log through the new sink at once: it finds the previous sink
        // under the lock, which is held until that sink is known.
        std::lock_guard<std::mutex> lock(state->lock);
        m_kPrevious = omsa::setLogSink([state](omsa::LogLevel level, std::string_view text, bool alert) {
            omsa::LogSink next;
            {
                std::lock_guard<std::mutex> lock(state->lock);
                state->lines.push_back({level, std::string(text), alert});
                next = state->next;
            }
            state->changed.notify_all();
            if (next) next(level, text, alert);
        });
        state->next = m_kPrevious;
    }
    ~LogCapture() { omsa::setLogSink(m_kPrevious); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> lines() const {
        std::lock_guard<std::mutex> lock(m_pState->lock);
        return m_pState->lines;
    }
    // Every line so far, each followed by a newline, as standard error would show them.
    std::string text() const {
        std::string all;
        for (const Line& line : lines()) {
            all += line.text;
            if (all.empty() || all.back() != '\n') all += '\n';
        }
        return all;
    }
    // The number of lines holding the text.
    size_t count(std::string_view needle) const {
        const std::vector<Line> all = lines();
        return static_cast<size_t>(std::count_if(all.begin(), all.end(), [&](const Line& line) {
            return line.text.find(needle) != std::string::npos;
        }));
    }
    bool contains(std::string_view needle) const { return count(needle) > 0; }
    // Waits until a line holds the text; false when none did within the timeout.
    bool waitFor(std::string_view needle, std::chrono::milliseconds timeout = omsa_test::kGiveUp) const {
        std::unique_lock<std::mutex> lock(m_pState->lock);
        return m_pState->changed.wait_for(lock, timeout, [&] {
            return std::any_of(m_pState->lines.begin(), m_pState->lines.end(),
                               [&](const Line& line) { return line.text.find(needle) != std::string::npos; });
        });
    }
    void clear() {
        std::lock_guard<std::mutex> lock(m_pState->lock);
        m_pState->lines.clear();
    }

private:
    struct State {
        mutable std::mutex lock;
        std::condition_variable changed;
        std::vector<Line> lines;
        omsa::LogSink next;
    };
    std::shared_ptr<State> m_pState;
    omsa::LogSink m_kPrevious;
};

}  // namespace omsa_test
