/*
 * Checks that isPvrV3 wants the bytes 50 56 52 03 in that order and at least 52 bytes of data, and
 * that it refuses a null pointer.
 */
#include "common/util/ImageSignature.h"

#include <gtest/gtest.h>

#include <string>

namespace OMSA_UNITY_ID {

TEST(ImageSignature, IsPvrV3NeedsTheVersionWordAndAFullHeader) {
    std::string pvr(52, '\0');
    pvr[0] = 0x50, pvr[1] = 0x56, pvr[2] = 0x52, pvr[3] = 0x03;
    EXPECT_TRUE(omsa::isPvrV3(pvr.data(), 52));
    EXPECT_FALSE(omsa::isPvrV3(pvr.data(), 51));
    std::string bigEndian = pvr;
    bigEndian[0] = 0x03, bigEndian[3] = 0x50;
    EXPECT_FALSE(omsa::isPvrV3(bigEndian.data(), 52));
    EXPECT_FALSE(omsa::isPvrV3(nullptr, 60));
}

}  // namespace OMSA_UNITY_ID
