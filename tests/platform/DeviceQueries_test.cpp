// The bridge's device queries, answered from Linux sources.
#include <gtest/gtest.h>

#include "HostFixture.h"
#include "oskit/Device.h"
#include "oskit/Reachability.h"
#include "platform/CToObjectC.h"
#include "platform/brennConfig.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

TEST(DeviceQueries, MemoryComesFromProc) {
    const int64_t total = CToObjectCGetTotalMem();
    const int64_t used = CToObjectCGetUsedMem();
    const int64_t avail = CToObjectCGetAvalidMem();
    EXPECT_GT(total, 0);
    EXPECT_GT(used, 0);
    // The figures come from separate reads of changing system state, so only bounds are checked,
    // never that used and available add up to the total.
    EXPECT_LT(used, total);
    EXPECT_GT(avail, 0);
    EXPECT_LE(avail, total);
    EXPECT_EQ(getAppUsedMem(), 0);
    EXPECT_EQ(CToObjectCGetScreenInch(), 0);
    EXPECT_EQ(CToObjectCGetScreenOrientation(), 0);
}

TEST(DeviceQueries, NetworkTypeFollowsReachability) {
    struct Case {
        oskit::NetworkStatus network;
        int type;
        const char* log;
    } cases[] = {
        {oskit::NetworkStatus::ReachableViaWiFi, 1, ">>>>>>>checkNetworkState wifi\n"},
        {oskit::NetworkStatus::ReachableViaWWAN, 4, ">>>>>>>checkNetworkState 有网络\n"},
        {oskit::NetworkStatus::NotReachable, 0, ">>>>>>>checkNetworkState 没有网络\n"},
    };
    // The capture starts after the network is set and lives for one pass, so the exact comparison
    // also proves that one query logs its line once and nothing else.
    for (auto c : cases) {
        oskit::Reachability::setNetwork(c.network);
        omsa_test::LogCapture captured;
        EXPECT_EQ(CToObjectCGetNetworkType(), c.type);
        EXPECT_EQ(captured.text(), c.log);
    }
    // The simulated network is static and outlives this test, so WiFi is put back for whatever
    // runs next.
    oskit::Reachability::setNetwork(oskit::NetworkStatus::ReachableViaWiFi);
}

TEST(DeviceQueries, SystemVersionIsANumber) {
    EXPECT_FLOAT_EQ(CToObjectCGetDeviceSystemVersion(), 12.0f);
    oskit::Device::current().setSystemVersion("9.3");
    EXPECT_FLOAT_EQ(CToObjectCGetDeviceSystemVersion(), 9.3f);
    // The device is shared too: the device info test below expects "osversion" to be "12.0".
    oskit::Device::current().setSystemVersion("12.0");
}

// Adds nothing to the fixture but a suite name; the 1024 by 768 host it brings is where the
// expected resolution comes from.
class DeviceInfoTest : public HostTest {};

TEST_F(DeviceInfoTest, DeviceInfoIsPrettyJsonInPointsAndStopsAtAMissingIdentifier) {
    omsa_test::TempDir home;
    oskit::setHomeDirectory(home.path());
    const std::string guid = CToObjectCGetGUID();
    // 36 characters is the text form of a UUID: 32 hex digits and four hyphens.
    ASSERT_EQ(guid.size(), 36u);
    const auto& device = oskit::Device::current();
    // The host's resolution is in points, landscape for the default orientation mask.
    const std::string full = std::string("{\n") +
        "  \"resolution\" : \"1024*768\",\n"
        "  \"imei\" : \"imeixxx\",\n"
        "  \"imsi\" : \"imsixxx\",\n"
        "  \"os\" : \"ios\",\n"
        "  \"osversion\" : \"12.0\",\n"
        "  \"phonemodel\" : \"" + device.model() + "\",\n"
        "  \"devicename\" : \"" + device.machine() + "\",\n"
        "  \"localmodel\" : \"" + device.localizedModel() + "\",\n"
        "  \"guid\" : \"" + guid + "\",\n"
        "  \"retinavalue\" : \"1.000000\"\n}";
    // Compared byte for byte, so key order, the two-space indent and the spaces around each colon
    // all count.
    EXPECT_EQ(CToObjectCGetDeviceInfo(), full);
    EXPECT_EQ(CToObjectCGetDeviceModel(), full);

    // No vendor identifier: the object ends before "guid".
    oskit::setHomeDirectory("");
    // Cutting at the comma before "guid" drops "retinavalue" as well and leaves "localmodel" as
    // the last pair.
    const std::string cut = full.substr(0, full.find(",\n  \"guid\"")) + "\n}";
    EXPECT_EQ(CToObjectCGetDeviceInfo(), cut);
}

TEST_F(DeviceInfoTest, ResolutionFollowsTheAllowedOrientations) {
    struct Case {
        int mask;
        const char* resolution;
    } cases[] = {
        // The screen's own shape where the mask allows it; a landscape-only game on a
        // portrait screen gets the largest landscape size the screen shows whole.
        {2, "375*667"}, {6, "375*667"}, {24, "375*210"}, {30, "375*667"}, {0, "0*0"}, {1, "0*0"},
    };
    brennConfig* config = brennConfig::GetInstance();
    const int saved = config->m_nOrientationType;
    // Mask 24 is landscape only: a 667:375 shape fitted to a width of 375 is 375 * 375 / 667 =
    // 210.8 high, cut to 210. Masks 0 and 1 name no usable orientation and give 0*0.
    for (auto c : cases) {
        config->m_nOrientationType = c.mask;
        // Built after the mask is set, once per case. The fixture's host still exists, yet the
        // query answers from this newer one.
        brennRuntime host(nullptr, brennRuntime::Rect{0, 0, 375, 667}, 3);
        const std::string info = CToObjectCGetDeviceInfo();
        EXPECT_NE(info.find(std::string("\"resolution\" : \"") + c.resolution + "\""), std::string::npos)
            << "mask " << c.mask << "\n" << info;
    }
    config->m_nOrientationType = saved;
}

TEST(DeviceQueries, VersionsComeFromTheConfiguration) {
    brennConfig* config = brennConfig::GetInstance();
    EXPECT_EQ(CToObjectCGetAppVersion(), config->m_sAppVersion);
    EXPECT_EQ(CToObjectCGetAppLocalVersion(), config->m_sAppLocalVersion);
}

}  // namespace OMSA_UNITY_ID
