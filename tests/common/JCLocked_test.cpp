// A value shared between threads and the copies readers keep of it.
#include "common/util/JCLocked.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

namespace OMSA_UNITY_ID {

struct LockedPair {
    int first = 0;
    int second = 0;
};

TEST(JCLocked, RefreshCopiesOnlyAfterAChange) {
    omsa::JCLocked<LockedPair> shared(LockedPair{1, 1});
    LockedPair copy;
    uint64_t version = 0;
    ASSERT_TRUE(shared.refresh(copy, version));  // no copy yet
    EXPECT_EQ(copy.first, 1);

    // Unchanged: the copy is left as it is, even one the reader has written over.
    copy.first = 99;
    EXPECT_FALSE(shared.refresh(copy, version));
    EXPECT_EQ(copy.first, 99);

    shared.set(LockedPair{2, 2});
    ASSERT_TRUE(shared.refresh(copy, version));
    EXPECT_EQ(copy.first, 2);
    EXPECT_FALSE(shared.refresh(copy, version));

    shared.update([](LockedPair& p) { p.second = 3; });
    ASSERT_TRUE(shared.refresh(copy, version));
    EXPECT_EQ(copy.second, 3);
}

TEST(JCLocked, RefreshNeverSeesHalfAChangeMadeOnAnotherThread) {
    constexpr int kLast = 2000;
    omsa::JCLocked<LockedPair> shared;
    std::thread writer([&] {
        for (int i = 1; i <= kLast; ++i) shared.set(LockedPair{i, i});
    });
    LockedPair copy;
    uint64_t version = 0;
    int seen = 0;
    bool whole = true;
    while (copy.first != kLast && whole) {
        if (!shared.refresh(copy, version)) continue;
        // Whole, and a later copy never of an older value.
        whole = copy.first == copy.second && copy.first >= seen;
        seen = copy.first;
    }
    writer.join();
    EXPECT_TRUE(whole) << copy.first << " " << copy.second << " after " << seen;
}

}  // namespace OMSA_UNITY_ID
