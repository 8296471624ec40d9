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

// The count ends the message's text, before the line breaks it ends with: a message of
// several lines (a compiler's log) may end in more than one.
TEST(LogRateLimit, TheCountGoesBeforeTrailingLineBreaks) {
    struct Case {
        const char* text;
        const char* want;
    };
    const std::vector<Case> cases = {
        {"failed!\n", "failed! (1 more not logged)\n"},
        {"Could not compile shader VS:\n0:1(1): error: syntax error\n\n",
         "Could not compile shader VS:\n0:1(1): error: syntax error (1 more not logged)\n\n"},
    };
    for (const Case& c : cases) {
        JCLogRateLimit limit;
        const JCLogRateLimit::Clock::time_point start{std::chrono::hours(1)};
        omsa::logLimited(limit, start, omsa::LogLevel::Error, false, "%s", c.text);
        omsa::logLimited(limit, start, omsa::LogLevel::Error, false, "%s", c.text);
        omsa_test::LogCapture log;
        omsa::logLimited(limit, start + std::chrono::seconds(2), omsa::LogLevel::Error, false, "%s", c.text);
        ASSERT_EQ(log.lines().size(), 1u) << c.text;
        EXPECT_EQ(log.lines()[0].text, c.want);
    }
}

// A line longer than the bound is cut at the start of a character and says how much
// was left out; one of the bound's length goes whole.
TEST(LogLineBound, ALongerLineIsCutAtACharacterAndSaysHowMuchWasLeftOut) {
    constexpr size_t kMax = omsa::kMaxLogLineBytes;
    const std::string euro = "\xE2\x82\xAC";  // three bytes
    struct Case {
        std::string text;
        std::string want;
    };
    const std::vector<Case> cases = {
        {std::string(kMax, 'a'), std::string(kMax, 'a') + "\n"},
        {std::string(kMax + 10, 'a'), std::string(kMax, 'a') + " ... (10 more bytes not logged)\n"},
        // The euro sign would straddle the bound: it goes with the rest.
        {std::string(kMax - 1, 'a') + euro + "b", std::string(kMax - 1, 'a') + " ... (4 more bytes not logged)\n"},
    };
    for (const Case& c : cases) {
        omsa_test::LogCapture log;
        omsa::logText(omsa::LogLevel::Info, c.text);
        EXPECT_EQ(log.text(), c.want) << c.text.size();
    }
}

}  // namespace OMSA_UNITY_ID
