/*
 * Checks the string and memory hashes against a value worked out by hand, where each step
 * multiplies the hash by 131 and adds the next byte.
 */
#include "common/util/JCBKDRHash.h"

#include <gtest/gtest.h>

namespace OMSA_UNITY_ID {

using omsa::JCBKDRHash;

TEST(JCBKDRHash, KnownValuesAndEdges) {
    const auto* abc = reinterpret_cast<const unsigned char*>("abc");
    // ((97 * 131) + 98) * 131 + 99
    EXPECT_EQ(JCBKDRHash::hashStr(abc), 97u * 131 * 131 + 98u * 131 + 99);
    EXPECT_EQ(JCBKDRHash::hashMem(abc, 3), JCBKDRHash::hashStr(abc));
    EXPECT_EQ(JCBKDRHash::hashStr(reinterpret_cast<const unsigned char*>("")), 0u);
    EXPECT_EQ(JCBKDRHash::hashMem(abc, 0), 0u);
    // A negative length counts as empty, like 0.
    EXPECT_EQ(JCBKDRHash::hashMem(abc, -1), 0u);
    // Long texts wrap in 32 bits and keep the top bit clear.
    const auto* longText = reinterpret_cast<const unsigned char*>("a fairly long text that overflows 32 bits many times");
    EXPECT_EQ(JCBKDRHash::hashStr(longText) & 0x80000000u, 0u);
}

}  // namespace OMSA_UNITY_ID
