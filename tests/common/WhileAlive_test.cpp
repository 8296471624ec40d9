// Callbacks that run only while their owner lives.
#include "common/util/WhileAlive.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace OMSA_UNITY_ID {

TEST(WhileAlive, PassesArgumentsAndResultsOnlyWhileTheOwnerLives) {
    auto owner = std::make_shared<std::string>("owner");
    std::string seen;
    std::function<bool(const std::string&, int)> call =
        omsa::whileAlive(std::weak_ptr<std::string>(owner), [&seen, raw = owner.get()](const std::string& a, int b) {
            seen = *raw + ":" + a + std::to_string(b);
            return true;
        });
    EXPECT_TRUE(call("x", 7));
    EXPECT_EQ(seen, "owner:x7");
    owner.reset();
    seen.clear();
    EXPECT_FALSE(call("y", 8));  // gone: nothing runs, the result is the default one
    EXPECT_TRUE(seen.empty());
}

TEST(WhileAlive, KeepsTheOwnerForTheLengthOfTheCall) {
    auto owner = std::make_shared<int>(1);
    std::weak_ptr<int> watch = owner;
    bool aliveInside = false;
    auto call = omsa::whileAlive(watch, [&] {
        owner.reset();  // the last outside holder lets go during the call
        aliveInside = !watch.expired();
    });
    call();
    EXPECT_TRUE(aliveInside);
    EXPECT_TRUE(watch.expired());
}

}  // namespace OMSA_UNITY_ID
