// "history" on a whole engine: its length, pushes, and moves that end the script and
// start it again at another entry (brenn.presetUrl), held within the history.
#include <gtest/gtest.h>

#include <string>

#include "EngineFixture.h"

namespace OMSA_UNITY_ID {

class HistoryTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        startEngine("files");
    }
    // Runs the move and waits for the script thread it starts.
    void move(const std::string& call) {
        const int before = generations();
        eval(call + "; 0");
        waitForGeneration(before);
    }
};

TEST_F(HistoryTest, APushOfTheSameUrlTwiceKeepsOneEntry) {
    EXPECT_EQ(eval("String(history.length)"), "0");
    EXPECT_EQ(eval("history._push('a'); history._push('a'); String(history.length)"), "1");
    EXPECT_EQ(eval("history._push('b'); history._push('a'); String(history.length)"), "3");
}

TEST_F(HistoryTest, WithOneEntryBackAndForwardReloadThatEntry) {
    eval("history._push('only.html'); 0");
    move("history.back()");
    EXPECT_EQ(eval("brenn.presetUrl + '|' + history.length"), "only.html|1");
    move("history.forward()");
    EXPECT_EQ(eval("brenn.presetUrl + '|' + history.length"), "only.html|1");
}

TEST_F(HistoryTest, MovesStayWithinTheHistory) {
    eval("history._push('one'); history._push('two'); history._push('three'); 0");
    move("history.go(-1)");
    EXPECT_EQ(eval("brenn.presetUrl"), "two");
    move("history.go(-10)");
    EXPECT_EQ(eval("brenn.presetUrl"), "one");
    move("history.go(10)");
    EXPECT_EQ(eval("brenn.presetUrl"), "three");
    // A push after going back drops the entries ahead.
    move("history.back()");
    EXPECT_EQ(eval("history._push('four'); history.length"), "3");
    move("history.forward()");
    EXPECT_EQ(eval("brenn.presetUrl"), "four");
}

TEST_F(HistoryTest, TheThreeGlobalsCannotBeConstructed) {
    for (const char* name : {"history", "_console", "brennNotify"}) {
        EXPECT_EQ(eval(std::string("try { new ") + name + "(); 'made' } catch (e) { e }"), "can't new a global object")
            << name;
    }
}

}  // namespace OMSA_UNITY_ID
