#include "oskit/Device.h"

#include <gtest/gtest.h>

#include "oskit/Home.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

using oskit::Device;

TEST(Device, VendorIdentifierIsCreatedOnceAndKeptInTheHome) {
    omsa_test::TempDir home;
    oskit::setHomeDirectory(home.path());
    const std::string id = Device::current().identifierForVendor();
    ASSERT_EQ(id.size(), 36u);
    EXPECT_EQ(id[14], '4');  // a random (version 4) UUID
    EXPECT_EQ(Device::current().identifierForVendor(), id);
    EXPECT_EQ(omsa_test::readFile(Device::vendorIdPath(home.path())), id + "\n");

    // Another home is another device.
    omsa_test::TempDir other;
    oskit::setHomeDirectory(other.path());
    EXPECT_NE(Device::current().identifierForVendor(), id);

    // A home that cannot hold the file gives no identifier rather than a new one per call.
    omsa_test::TempDir blocked;
    omsa_test::writeFile(blocked / "Library", "x");
    oskit::setHomeDirectory(blocked.path());
    EXPECT_EQ(Device::current().identifierForVendor(), "");
    oskit::setHomeDirectory("");
    EXPECT_EQ(Device::current().identifierForVendor(), "");
}

TEST(Device, SystemVersionIs12Point0UntilTold) {
    EXPECT_EQ(Device::current().systemVersion(), "12.0");
    Device::current().setSystemVersion("9.3");
    EXPECT_EQ(Device::current().systemVersion(), "9.3");
    Device::current().setSystemVersion("12.0");
    EXPECT_FALSE(Device::current().model().empty());
    EXPECT_FALSE(Device::current().machine().empty());
}

}  // namespace OMSA_UNITY_ID
