#pragma once
// An SDK test against the platform mock: a game (app id 101, game id 202, channel
// agent7), a logged-in user and advertising tracking on, and a way to send requests on
// the main thread and read back what their callbacks reported once the replies have
// been handled.
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <vector>

#include "SdkFixture.h"
#include "sdk/ZUGAMESDK/NetWorkManager/SDKHttp.h"
#include "servers/PlatformMock.h"
#include "support/GiveUp.h"

namespace omsa_test {

inline const std::string kAdvertisingId = "6F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9";

class ApiFixture : public SdkFixture {
public:
    // What a callback reported, as a JSON value of the test's choosing.
    using Report = std::function<void(nlohmann::json)>;

protected:
    void SetUp() override {
        ASSERT_TRUE(m_kMock.start());
        writeSettings({{"platformServer", m_kMock.server()}});
        writeTCPlist({{"TEVCMS_APPID", "101"}, {"TEVCMS_GAMEID", "202"}, {"TEVCMS_AGENT", "agent7"}});
        oskit::AdvertisingIdentifier::shared().enableTracking(kAdvertisingId);
        m_kMain.run([] {
            ShareVale& store = ShareVale::sharedInstance();
            store.setUserName("u1");
            store.setSubUserName("sub1");
            store.setIdfaStr("IDFA-STORED");
        });
    }
    void TearDown() override {
        EXPECT_TRUE(SDKHttp::shared().waitForIdle(omsa_test::kGiveUp));
        oskit::AdvertisingIdentifier::shared().disableTracking();
    }

    // Runs send on the main thread, waits until every reply has been handled there and
    // returns what the callbacks reported, in order.
    nlohmann::json reports(const std::function<void(Report)>& send) {
        auto seen = std::make_shared<nlohmann::json>(nlohmann::json::array());  // main thread only
        m_kMain.run([&send, seen] { send([seen](nlohmann::json r) { seen->push_back(std::move(r)); }); });
        EXPECT_TRUE(sdkIdle());
        return m_kMain.run([seen] { return *seen; });
    }
    // The fields of the last request the mock received.
    nlohmann::json lastFields() {
        const auto seen = m_kMock.requests();
        return seen.empty() ? nlohmann::json() : seen.back().fields;
    }

    PlatformMock m_kMock{kTestTable};
};

}  // namespace omsa_test
