#include "common/util/JCLogRateLimit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

using omsa::JCLogRateLimit;
using std::chrono::milliseconds;

// Lines logged at the given times (milliseconds after a start) and what each writes:
// "" when it is held back, else the text with the count of those left out before it.
TEST(LogRateLimit, WritesAtMostOneLineASecondWithTheCountLeftOut) {
    struct Step {
        int at;
        const char* want;
    };
    const std::vector<Step> steps = {
        {0, "bad id 0"},                           // the first line is written
        {1, ""},           {500, ""}, {999, ""},   // within the second: counted
        {1000, "bad id 1000 (3 more not logged)"},  // a second after the last written one
        {1500, ""},
        {5000, "bad id 5000 (1 more not logged)"},
        {9000, "bad id 9000"},                     // nothing held back: no count
    };
    JCLogRateLimit limit;
    const JCLogRateLimit::Clock::time_point start{std::chrono::hours(1)};
    for (const Step& s : steps) {
        omsa_test::LogCapture log;
        omsa::logLimited(limit, start + milliseconds(s.at), omsa::LogLevel::Error, false, "bad id %d", s.at);
        const std::string want = *s.want ? std::string(s.want) + "\n" : "";
        EXPECT_EQ(log.text(), want) << "at " << s.at;
    }
}

TEST(LogRateLimit, TheCountGoesBeforeATrailingNewline) {
    JCLogRateLimit limit;
    const JCLogRateLimit::Clock::time_point start{std::chrono::hours(1)};
    omsa::logLimited(limit, start, omsa::LogLevel::Error, false, "failed!\n");
    omsa::logLimited(limit, start, omsa::LogLevel::Error, false, "failed!\n");
    omsa_test::LogCapture log;
    omsa::logLimited(limit, start + std::chrono::seconds(2), omsa::LogLevel::Error, false, "failed!\n");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "failed! (1 more not logged)\n");
}

}  // namespace OMSA_UNITY_ID
