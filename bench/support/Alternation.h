#pragma once
// One round of a ratio benchmark that times two sides in turn: which side goes first
// alternates from round to round, so neither always meets the state the other leaves.
#include <chrono>
#include <utility>

namespace omsa_bench {

class Alternation {
public:
    // Runs first and second once each and returns their times in microseconds, in that
    // order, whichever ran first.
    template <typename First, typename Second>
    std::pair<double, double> round(First&& first, Second&& second) {
        double a = 0, b = 0;
        if (m_bFirstLeads) {
            a = timed(first);
            b = timed(second);
        } else {
            b = timed(second);
            a = timed(first);
        }
        m_bFirstLeads = !m_bFirstLeads;
        return {a, b};
    }

private:
    template <typename F>
    static double timed(F& fn) {
        const auto t0 = std::chrono::steady_clock::now();
        fn();
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    }
    bool m_bFirstLeads = true;
};

}  // namespace omsa_bench
