// The latest values of a series in a ring of fixed capacity.
#include "common/util/JCRing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <vector>

namespace OMSA_UNITY_ID {

// Pushes that go round the ring more than once, with capacity changes between them,
// against the newest values kept in a plain queue.
TEST(JCRing, KeepsTheNewestValuesOldestFirst) {
    for (uint32_t capacity : {0u, 1u, 2u, 5u}) {
        omsa::JCRing<int> ring(capacity);
        std::deque<int> newest;
        uint32_t limit = capacity;
        int next = 0;
        auto check = [&] {
            ASSERT_EQ(ring.values(), std::vector<int>(newest.begin(), newest.end()))
                << "capacity " << limit << " after " << next;
            for (uint32_t k = 0; k < ring.size(); ++k) ASSERT_EQ(ring[k], newest[k]);
        };
        for (uint32_t newLimit : {capacity, capacity + 2, 1u, capacity}) {
            ring.setCapacity(newLimit);
            limit = newLimit;
            while (newest.size() > limit) newest.pop_front();
            check();
            for (uint32_t i = 0; i < 2 * limit + 3; ++i) {
                ring.push(next);
                newest.push_back(next++);
                if (newest.size() > limit) newest.pop_front();
                check();
            }
        }
    }
}

}  // namespace OMSA_UNITY_ID
