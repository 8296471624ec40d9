#pragma once
// A fresh application for one SDK test: a home and a bundle in a temporary directory,
// the bundle's ZUGameSDK.json naming the platform server and the scramble table, a main
// thread for the SDK's callbacks (whose clock stands still but as the test moves it
// forward), and the settings store made anew.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>

#include "oskit/AdvertisingIdentifier.h"
#include "oskit/Home.h"
#include "sdk/ZUGAMESDK/NetWorkManager/SDKHttp.h"
#include "sdk/ZUGAMESDK/Tool/SDKSettings.h"
#include "sdk/ZUGAMESDK/Tool/ShareVale.h"
#include "support/GiveUp.h"
#include "support/MainThread.h"
#include "support/TempDir.h"

namespace omsa_test {

// A scramble table of the tests' own, so that nothing depends on the built-in one.
inline const std::string kTestTable = "Zq0Wx1Ec2Rv3Tb4Yn5Um6Il7Ok8Pj9Ah-Sg_Df.Fs~Gd!Ha*Jp(Ko)Li$Mu@Ny^%";

class SdkFixture : public ::testing::Test {
protected:
    SdkFixture() {
        // The main loop's time moves only as the test advances it, as in a --sim run:
        // a toast, a count-down or an animation lasts the same however loaded the machine.
        m_kMain.loop().clock().setHeld(true);
        std::filesystem::create_directories(bundle());
        std::filesystem::create_directories(home());
        oskit::setHomeDirectory(home());
        oskit::Bundle::main().setResourcePath(bundle());
        oskit::AdvertisingIdentifier::shared().disableTracking();
        writeSettings({});
    }
    ~SdkFixture() override {
        ShareVale::distroyInstance();
        oskit::Bundle::main().setResourcePath("");
        oskit::setHomeDirectory("");
        SDKSettings::shared().reload();
    }

    std::string home() const { return m_kDir / "home"; }
    std::string bundle() const { return m_kDir / "bundle"; }

    // Writes ZUGameSDK.json with the test table and the extra keys, and reads it anew.
    void writeSettings(nlohmann::json extra) {
        extra["scrambleTable"] = kTestTable;
        writeBundleFile("ZUGameSDK.json", extra.dump());
        SDKSettings::shared().reload();
    }
    void writeBundleFile(const std::string& name, const std::string& text) {
        const std::filesystem::path path = std::filesystem::path(bundle()) / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // A TC.plist with these string entries.
    void writeTCPlist(const std::vector<std::pair<std::string, std::string>>& entries) {
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
        for (const auto& [k, v] : entries) xml += "\t<key>" + k + "</key>\n\t<string>" + v + "</string>\n";
        writeBundleFile("TC.plist", xml + "</dict>\n</plist>\n");
    }

    // Waits (bounded) until the SDK is idle on the main thread, as the harness's "sdk
    // idle" does: every reply handled, and whatever that left due on the main loop run.
    bool sdkIdle() {
        auto settled = std::make_shared<std::promise<bool>>();
        std::future<bool> result = settled->get_future();
        m_kMain.loop().post([settled] {
            SDKHttp::shared().whenIdle([settled](bool ok) { settled->set_value(ok); }, omsa_test::kGiveUp);
        });
        return result.wait_for(MainThread::kBound) == std::future_status::ready && result.get();
    }

    TempDir m_kDir;
    MainThread m_kMain{std::make_shared<oskit::ShiftedClock>()};  // held: "advance" moves its time
};

// One callback's outcome, waited for with a bound.
template <class T>
class Outcome {
public:
    void set(T value) {
        if (!m_bSet) {
            m_bSet = true;
            m_kPromise.set_value(std::move(value));
        }
    }
    // The value, or fails the test when none came within the bound.
    T get(std::chrono::seconds bound = omsa_test::kGiveUp) {
        if (m_kFuture.wait_for(bound) != std::future_status::ready) {
            ADD_FAILURE() << "no callback came";
            return T();
        }
        return m_kFuture.get();
    }

private:
    bool m_bSet = false;  // main thread only
    std::promise<T> m_kPromise;
    std::future<T> m_kFuture = m_kPromise.get_future();
};

}  // namespace omsa_test
