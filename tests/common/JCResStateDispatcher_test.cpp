#include "common/JCResStateDispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OMSA_UNITY_ID {

using omsa::JCResStateDispatcher;

// A resource that records its restores and lets tests drive its state.
class Res : public JCResStateDispatcher {
public:
    int restoreRes() override {
        ++restores;
        return 1;
    }
    void fail(int code) {
        m_nErrorCode = code;
        setState(STATE_ERROR);
    }
    int restores = 0;
};

TEST(JCResStateDispatcher, ReadyRunsReadyCallbacksInOrderAndDropsErrorCallbacks) {
    Res r;
    std::vector<std::string> log;
    r.setOnReadyCB([&](JCResStateDispatcher* d) { log.push_back(d == &r ? "ready1" : "?"); });
    r.setOnErrorCB([&](JCResStateDispatcher*, int) { log.push_back("error"); });
    r.setOnReadyCB([&](JCResStateDispatcher*) { log.push_back("ready2"); });
    r.setState(JCResStateDispatcher::STATE_READY);
    EXPECT_EQ(log, (std::vector<std::string>{"ready1", "ready2"}));
    // Nothing is left queued: a later error runs nothing.
    log.clear();
    r.fail(5);
    EXPECT_TRUE(log.empty());
}

TEST(JCResStateDispatcher, ErrorRunsErrorCallbacksWithCodeAndDropsReadyCallbacks) {
    Res r;
    std::vector<int> codes;
    int readies = 0;
    r.setOnReadyCB([&](JCResStateDispatcher*) { ++readies; });
    r.setOnErrorCB([&](JCResStateDispatcher*, int code) { codes.push_back(code); });
    r.fail(404);
    EXPECT_EQ(codes, std::vector<int>{404});
    EXPECT_EQ(r.getState(), JCResStateDispatcher::STATE_ERROR);
    r.setState(JCResStateDispatcher::STATE_READY);
    EXPECT_EQ(readies, 0);
}

TEST(JCResStateDispatcher, FreeRunsFreeCallbacksOnce) {
    Res r;
    int frees = 0;
    r.setOnFreeCB([&](JCResStateDispatcher*) { ++frees; });
    r.setState(JCResStateDispatcher::STATE_READY);
    r.setState(JCResStateDispatcher::STATE_FREED);
    r.setState(JCResStateDispatcher::STATE_FREED);
    EXPECT_EQ(frees, 1);
}

// Registering each kind of callback in each state: whether it runs at once, whether it
// is kept for later, the state afterwards and whether the resource restores itself.
struct RegisterCase {
    const char* name;
    char kind;  // 'r' ready, 'e' error, 'f' free
    JCResStateDispatcher::ResState from;
    bool runsNow;
    bool queued;
    JCResStateDispatcher::ResState after;
    int restores;
};

class Register : public testing::TestWithParam<RegisterCase> {};

TEST_P(Register, InEachState) {
    using S = JCResStateDispatcher;
    const RegisterCase& c = GetParam();
    Res r;
    if (c.from == S::STATE_ERROR)
        r.fail(7);
    else
        r.setState(c.from);
    int calls = 0;
    switch (c.kind) {
        case 'r': r.setOnReadyCB([&](S*) { ++calls; }); break;
        case 'e': r.setOnErrorCB([&](S*, int) { ++calls; }); break;
        case 'f': r.setOnFreeCB([&](S*) { ++calls; }); break;
    }
    EXPECT_EQ(calls, c.runsNow ? 1 : 0);
    EXPECT_EQ(r.getState(), c.after);
    EXPECT_EQ(r.restores, c.restores);
    // Moving to the callback's own state shows whether it was kept.
    calls = 0;
    switch (c.kind) {
        case 'r': r.setState(S::STATE_READY); break;
        case 'e': r.fail(1); break;
        case 'f': r.setState(S::STATE_FREED); break;
    }
    EXPECT_EQ(calls, c.queued ? 1 : 0);
}

using S = JCResStateDispatcher;
INSTANTIATE_TEST_SUITE_P(JCResStateDispatcher, Register,
                         testing::Values(RegisterCase{"ReadyOnNone", 'r', S::STATE_NONE, false, true, S::STATE_NONE, 0},
                                         RegisterCase{"ReadyOnReady", 'r', S::STATE_READY, true, false, S::STATE_READY, 0},
                                         RegisterCase{"ReadyOnFreed", 'r', S::STATE_FREED, false, true, S::STATE_NONE, 1},
                                         RegisterCase{"ReadyOnError", 'r', S::STATE_ERROR, false, true, S::STATE_NONE, 1},
                                         RegisterCase{"ErrorOnNone", 'e', S::STATE_NONE, false, true, S::STATE_NONE, 0},
                                         RegisterCase{"ErrorOnReady", 'e', S::STATE_READY, false, false, S::STATE_READY, 0},
                                         RegisterCase{"ErrorOnFreed", 'e', S::STATE_FREED, false, false, S::STATE_FREED, 0},
                                         RegisterCase{"ErrorOnError", 'e', S::STATE_ERROR, false, true, S::STATE_NONE, 1},
                                         RegisterCase{"FreeOnNone", 'f', S::STATE_NONE, false, true, S::STATE_NONE, 0},
                                         RegisterCase{"FreeOnReady", 'f', S::STATE_READY, false, true, S::STATE_READY, 0},
                                         RegisterCase{"FreeOnFreed", 'f', S::STATE_FREED, true, false, S::STATE_FREED, 0},
                                         RegisterCase{"FreeOnError", 'f', S::STATE_ERROR, false, true, S::STATE_NONE, 0}),
                         [](const testing::TestParamInfo<RegisterCase>& i) { return std::string(i.param.name); });

TEST(JCResStateDispatcher, CallbackRegisteredDuringDeliveryWaitsForTheNextChange) {
    Res r;
    int inner = 0;
    r.setOnReadyCB([&](JCResStateDispatcher* d) {
        // While the taken list runs the state is already ready, so this one runs at once.
        d->setOnReadyCB([&](JCResStateDispatcher*) { ++inner; });
    });
    r.setState(JCResStateDispatcher::STATE_READY);
    EXPECT_EQ(inner, 1);

    Res e;
    int freed = 0;
    e.setOnErrorCB([&](JCResStateDispatcher* d, int) {
        // In state error a free callback puts the resource back to none and waits.
        d->setOnFreeCB([&](JCResStateDispatcher*) { ++freed; });
    });
    e.fail(2);
    EXPECT_EQ(freed, 0);
    EXPECT_EQ(e.getState(), JCResStateDispatcher::STATE_NONE);
    e.setState(JCResStateDispatcher::STATE_FREED);
    EXPECT_EQ(freed, 1);
}

}  // namespace OMSA_UNITY_ID
